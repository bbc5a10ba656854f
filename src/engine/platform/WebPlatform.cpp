#include "engine/platform/WebPlatform.h"

#ifdef __EMSCRIPTEN__
#include "engine/core/Log.h"
#include "engine/platform/App.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>

namespace zelvar {

namespace {

struct FrameLoopState {
    std::function<bool()> frame;
    std::function<void()> finish;
    int swapInterval = 0;
    // With ?finish=1 every frame waits for its drawing, so the frame statistics include the
    // rendering, which a browser otherwise does after the frame's code has returned.
    bool finishFrames = false;
};

std::unique_ptr<FrameLoopState>& loopState() {
    static std::unique_ptr<FrameLoopState> state;
    return state;
}

// Follows the settings' frame rate: the display's own rate for 60, every second refresh for 30.
void applyTiming(FrameLoopState& s) {
    const int fps = App::targetFrameRate();
    const int interval = fps > 0 && fps <= 40 ? 2 : 1;
    if (interval == s.swapInterval) return;
    s.swapInterval = interval;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
}

void runOneFrame() {
    FrameLoopState* s = loopState().get();
    if (!s) return;
    applyTiming(*s);
    const double start = emscripten_get_now();
    const bool more = s->frame();
    if (s->finishFrames) glFinish();
    const double work = emscripten_get_now() - start;
    // The page and the browser test read these: frames drawn, time spent in them [ms].
    EM_ASM({
        var f = Module.zelvarFrames || (Module.zelvarFrames = {count: 0, workMs: 0, firstAt: 0});
        if (f.count === 0) f.firstAt = performance.now();
        f.count++;
        f.workMs += $0;
    }, work);
    if (more) return;
    emscripten_cancel_main_loop();
    auto finish = std::move(s->finish);
    loopState().reset();
    if (finish) finish();
}

int lifecycleWatch(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT) {
        if (e->window.event == SDL_WINDOWEVENT_HIDDEN) App::notifyLifecycle(App::Lifecycle::EnterBackground);
        else if (e->window.event == SDL_WINDOWEVENT_SHOWN) App::notifyLifecycle(App::Lifecycle::EnterForeground);
    } else if (e->type == SDL_APP_TERMINATING) {
        // The tab is closing or reloading: this is the last chance to write anything.
        App::notifyLifecycle(App::Lifecycle::EnterBackground);
    }
    return 0;
}

} // namespace

void WebPlatform::startFrameLoop(std::function<bool()> frame, std::function<void()> finish) {
    loopState() = std::make_unique<FrameLoopState>(FrameLoopState{std::move(frame), std::move(finish)});
    // No simulated infinite loop: the caller returns normally and the runtime stays alive.
    loopState()->finishFrames = EM_ASM_INT({ return Module.zelvarFinishFrames ? 1 : 0; }) != 0;
    emscripten_set_main_loop(runOneFrame, 0, 0);
    applyTiming(*loopState());
}

void WebPlatform::watchPageLifecycle() {
    static bool added = false;
    if (added) return;
    added = true;
    SDL_AddEventWatch(lifecycleWatch, nullptr);
}

void WebPlatform::notifyEnded(int exitCode) {
    Log::info("the game ended (exit code ", exitCode, ")");
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, exitCode);
}

} // namespace zelvar

#else

namespace zelvar {
void WebPlatform::startFrameLoop(std::function<bool()>, std::function<void()>) {}
void WebPlatform::watchPageLifecycle() {}
void WebPlatform::notifyEnded(int) {}
} // namespace zelvar

#endif
