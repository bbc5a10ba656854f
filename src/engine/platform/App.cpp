/*
 * Turns command-line arguments into run options, then carries one run from start to finish:
 * settings and replay header, window and renderer, input and audio, scene, frame loop, teardown.
 * The static state here is shared by the event pump, the quit call, the lifecycle handlers and the
 * loop, and the loop ends by seeing the quit flag rather than by being interrupted. In a browser
 * the page calls the frames after run has returned; elsewhere run loops itself and returns the
 * exit code. The window is made before the renderer and outlives it, because the GL resources
 * depend on its context.
 */
#include "engine/platform/App.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WebPlatform.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace zelvar {

namespace {
// True only if the whole string is one number: "12x" stops at the x and fails, as do an empty
// string, a leading space or plus sign, and a value too large for 64 bits. After a failure out may
// still have changed ("12x" leaves 12), so callers give up at once.
bool parseInt(const std::string& s, int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// Same whole-string rule as parseInt. It also accepts "nan" and "inf", so the caller has to check
// the range.
bool parseFloat(const std::string& s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
} // namespace

const char* AppOptions::usage() {
    return "usage: zelvar [--data-dir DIR] [--scene NAME] [--headless] [--script FILE] [--frames N]\n"
           "              [--fixed-dt S] [--screenshot FILE[@FRAME]] [--seed N] [--log-level LEVEL]\n";
}

// Walks the arguments once, so a repeated flag takes its last value. On failure the result is
// empty and error holds the reason.
std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even one that starts with dashes, and moves i past
        // it so the loop doesn't read it as a flag. The reference a was bound before the move, so
        // the message still names the flag.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return std::nullopt;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, o.frames) || o.frames < 0) { error = "--frames needs a whole number >= 0"; return std::nullopt; }
        } else if (a == "--fixed-dt") {
            if (!value(v)) return std::nullopt;
            // Written as !(x > 0) rather than x <= 0 so that NaN is refused too; infinity falls to
            // the upper bound.
            if (!parseFloat(v, o.fixedDt) || !(o.fixedDt > 0.0f) || o.fixedDt > 1.0f) {
                error = "--fixed-dt needs seconds in (0, 1]";
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            auto at = v.rfind('@');
            if (at != std::string::npos) {
                if (!parseInt(v.substr(at + 1), o.screenshotFrame) || o.screenshotFrame < 0) {
                    error = "--screenshot FILE@FRAME needs a frame number";
                    return std::nullopt;
                }
                v = v.substr(0, at);
            }
            if (v.empty()) { error = "--screenshot needs a file name"; return std::nullopt; }
            o.screenshotFile = v;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            int64_t s = 0;
            if (!parseInt(v, s)) { error = "--seed needs a whole number"; return std::nullopt; }
            // Negative seeds wrap: -1 becomes 2^64 - 1, and the cast back to int64_t in run's
            // replay header gives -1 again.
            o.seed = uint64_t(s);
            o.seedGiven = true;
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return std::nullopt;
            // Parsed here just to reject a bad name early; the text is what is kept, and run
            // parses it again.
            LogLevel l;
            if (!Log::parseLevel(o.logLevel, l)) { error = "unknown log level '" + o.logLevel + "'"; return std::nullopt; }
        } else if (a == "--help" || a == "-h") {
            // Asking for help comes back as a failed parse with the error text "help", which tells
            // it apart from a real mistake.
            error = "help";
            return std::nullopt;
        } else {
            error = "unknown flag '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

// Doesn't stop anything at once: the loops test quit_ between steps. A second call replaces the
// exit code but sends no second Quit event.
void App::quit(int exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
    if (!quitNotified_) {
        // Set before notifying, so a handler that itself calls quit doesn't start the notification
        // again.
        quitNotified_ = true;
        notifyLifecycle(Lifecycle::Quit);
    }
}

// Ids come from the counter that event handlers use too, so the two kinds never share a number.
int App::addLifecycleHandler(LifecycleHandler handler) {
    int id = nextHandlerId_++;
    lifecycleHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void App::removeLifecycleHandler(int id) {
    std::erase_if(lifecycleHandlers_, [&](const auto& h) { return h.first == id; });
}

void App::notifyLifecycle(Lifecycle event) {
    // Iterates over a copy, so handlers may add or remove handlers. One removed during the round
    // is still called in it; one added waits for the next event.
    auto handlers = lifecycleHandlers_;
    for (auto& [id, h] : handlers) h(event);
}

void App::setQualityLevel(int level) {
    QualitySettings::setLevel(level);
    // Headless runs keep vsync off whatever the quality level asks for.
    if (window_) window_->setVSync(QualitySettings::current().vSync && !headless_);
    Log::debug("quality level ", QualitySettings::current().level, " (", QualitySettings::current().name, ")");
}

int App::qualityLevel() { return QualitySettings::current().level; }

const QualitySettings& App::quality() { return QualitySettings::current(); }

void App::setFullscreen(bool on) {
    if (window_) window_->setFullscreen(on);
}

bool App::fullscreen() { return window_ && window_->fullscreen(); }

int App::addEventHandler(EventHandler handler) {
    int id = nextHandlerId_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
}

void App::removeEventHandler(int id) {
    std::erase_if(handlers_, [&](const auto& h) { return h.first == id; });
}

// The id counter is left alone, so an id handed out before the reset can't remove a handler added
// after it.
void App::resetStatics() {
    quit_ = false;
    exitCode_ = 0;
    targetFrameRate_ = 60;
    handlers_.clear();
    lifecycleHandlers_.clear();
    quitNotified_ = false;
}

void App::pumpEvents() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit(0);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            notifyLifecycle(Lifecycle::EnterBackground);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            notifyLifecycle(Lifecycle::EnterForeground);
            break;
        case SDL_WINDOWEVENT:
            // Done before the handlers below run, because the input handler set up in run copies
            // the Screen size on a size change.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                window_->updateScreen();
            // On the desktop, minimising is the nearest thing to being sent to the background.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) notifyLifecycle(Lifecycle::EnterBackground);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) notifyLifecycle(Lifecycle::EnterForeground);
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                quit(0);
            break;
        case SDL_KEYDOWN:
            // Holding the key down sends repeats, which would flip the mode back and forth.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                  (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
                window_->setFullscreen(!window_->fullscreen());
            break;
        default:
            break;
        }
        // A handler may add or remove handlers.
        auto handlers = handlers_;
        // Handlers also get the events already dealt with above, including quit and the fullscreen
        // keys.
        for (auto& [id, h] : handlers) h(&e);
    }
}

// Reads the frame back from the renderer, so it has to be called after drawing and while renderer_
// is set. Returns false if there is nothing to read or the file can't be saved.
bool App::takeScreenshot(const std::string& file) {
    Image img;
    if (!renderer_ || !renderer_->readScreen(img)) {
        Log::error("screenshot '", file, "' not written: no GL frame to read");
        return false;
    }
    if (!img.savePng(file)) return false;
    Log::info("screenshot ", file, " (", img.width(), "x", img.height(), ", frame ", Time::frameCount, ")");
    return true;
}

// Returns 1 if the script or the scene can't be loaded, or if a wanted screenshot failed and no
// other exit code was set.
int App::run(const AppOptions& options) {
    if (!options.logLevel.empty()) {
        LogLevel l;
        if (Log::parseLevel(options.logLevel, l)) Log::setLevel(l);
    }
    quit_ = false;
    quitNotified_ = false;
    exitCode_ = 0;
    std::unique_ptr<ScriptedInputBackend> script;
    if (!options.scriptFile.empty()) {
        std::string scriptError;
        script = ScriptedInputBackend::load(options.scriptFile, scriptError);
        if (!script) {
            Log::error(scriptError);
            return 1;
        }
    }
    // A replay says how its run was started; the command line has the last word.
    const ScriptedInputBackend::Header header = script ? script->header() : ScriptedInputBackend::Header{};
    // The shift keeps a clock seed below 2^63, so it is written to the header as a positive
    // number.
    const uint64_t seed = options.seedGiven ? options.seed
                          : header.seed    ? *header.seed
                                           : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) >> 1;
    // Zero or less means the run follows the real clock; that test decides pacing, frame skipping
    // and recorded frame lengths below.
    const float fixedDt = options.fixedDt > 0.0f ? options.fixedDt : header.fixedDt;
    if (!options.seedGiven && header.seed) Log::info("seed ", seed, " from the replay");
    if (options.fixedDt <= 0.0f && header.fixedDt > 0.0f) Log::info("frame time ", fixedDt, " s from the replay");
    Random::seed(seed);
    Time::forcedFrameTime = fixedDt;
    // Every run keeps its input, so that what it did can be replayed (see TelemetryRecorder).
    InputRecorder::start();
    // A run on the clock keeps its frames' lengths, so that its replay can have them too.
    InputRecorder::keepFrameTimes(fixedDt <= 0.0f);
    InputRecorder::setHeader("game", std::string_view("zelvar"));
    InputRecorder::setHeader("seed", int64_t(seed)); // as --seed reads it back
    InputRecorder::setHeader("fixedDt", double(fixedDt));
    InputRecorder::setHeader("scene", std::string_view(options.scene));
    if (!options.dataDir.empty()) DataFolder::set(options.dataDir);
    Log::info("data folder: ", DataFolder::path().string());
    // A writer killed mid-save leaves its temporary behind; nothing else ever removes it.
    if (const auto folder = DataFolder::path(); !folder.empty()) Files::removeStaleTemporaries(folder);

    headless_ = options.headless;
#ifdef __EMSCRIPTEN__
    const bool display = true; // the page's canvas
#else
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
#endif
    if (!headless_ && !display) {
        Log::info("no display found: running headless");
        headless_ = true;
    }
    // llvmpipe starts a rasteriser thread per core; past a few they add more waking and handing
    // over than drawing. A value the player set stands.
    setenv("LP_NUM_THREADS", std::to_string(std::clamp(int(std::thread::hardware_concurrency()), 1, 4)).c_str(), 0);
    WindowOptions wo;
    wo.headless = headless_;
    wo.vSync = QualitySettings::current().vSync && !headless_;
    std::string error;
    std::unique_ptr<Window> window = Window::create(wo, &error);
    // A missing window isn't fatal: the run goes on undrawn, with the Screen size taken from the
    // options because no window will supply it.
    if (!window) {
        Log::warning("no GL (", error, "): running with the null renderer, nothing is drawn");
        Screen::width = wo.width;
        Screen::height = wo.height;
    }
    auto renderer = std::make_unique<Renderer>(window != nullptr);
    window_ = window.get();
    renderer_ = renderer.get();
    Device::setScreenSize(Screen::width, Screen::height);

    // Input advances in the frame's input stage; a script replaces the player.
    static InputSystem inputSystem;
    // The input system is static because the hook is kept by address, and in a browser it stays in
    // use after run has returned.
    FrameLoop::addHook(&inputSystem);
    int inputHandler = 0;
    if (script) {
        Input::setBackend(std::move(script));
    } else if (window_) {
        auto sdl = std::make_unique<SdlInputBackend>();
        SdlInputBackend* backend = sdl.get();
        Window* w = window_;
        // Window and drawable sizes are both passed as they differ on high-density displays. Set
        // once here, since the handler below acts only on later changes.
        backend->setWindowSize(w->width(), w->height(), w->drawableWidth(), w->drawableHeight());
        Input::setBackend(std::move(sdl));
        // Captures plain pointers to the backend and window, so it must be removed before either
        // is destroyed.
        inputHandler = addEventHandler([backend, w](const void* e) {
            const auto& event = *static_cast<const SDL_Event*>(e);
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                backend->setWindowSize(w->width(), w->height(), w->drawableWidth(), w->drawableHeight());
                Device::setScreenSize(Screen::width, Screen::height);
            }
            backend->handleEvent(event);
        });
    }
    AudioSystem::init(headless_ ? AudioBackend::Null : AudioBackend::Auto);
    FrameLoop::addHook(&AudioSystem::frameHook());
    FrameLoop::addHook(renderer_);

    auto cleanup = [&]() {
        // The scene goes first, while the GL context its resources were made in still exists.
        SceneManager::unloadActive();
        FrameLoop::removeHook(renderer_);
        FrameLoop::removeHook(&AudioSystem::frameHook());
        FrameLoop::removeHook(&inputSystem);
        AudioSystem::shutdown();
        // Goes before the backend is dropped, as the handler points into it.
        if (inputHandler) removeEventHandler(inputHandler);
        Input::setBackend(nullptr); // before SDL goes away with the window
        renderer_ = nullptr;
        window_ = nullptr;
        // Renderer before window, so its GL objects are freed while the context exists.
        renderer.reset();
        window.reset();
    };
    if (!SceneManager::loadScene(options.scene)) {
        cleanup();
        return 1;
    }

    using Clock = std::chrono::steady_clock;
#ifdef __EMSCRIPTEN__
    // The page owns the loop. What the frames need moves to the heap: this stack is gone before
    // the first of them. Screenshots and frame limits are for native test runs only.
    struct BrowserRun {
        std::unique_ptr<Window> window;
        std::unique_ptr<Renderer> renderer;
        int inputHandler = 0;
        Clock::time_point last;
    };
    auto browser = std::make_shared<BrowserRun>();
    // Moving the owners leaves the objects where they are, so window_ and renderer_ stay valid.
    browser->window = std::move(window);
    browser->renderer = std::move(renderer);
    browser->inputHandler = inputHandler;
    browser->last = Clock::now();
    WebPlatform::watchPageLifecycle();
    WebPlatform::startFrameLoop(
        [browser] {
            pumpEvents();
            // Tested before the frame, so a quit event runs no further frame, and again after it
            // for a quit made by the scene.
            if (quit_) return false;
            const auto now = Clock::now();
            const float real = std::chrono::duration<float>(now - browser->last).count();
            browser->last = now;
            FrameLoop::runFrame(real);
            return !quit_;
        },
        [browser] {
            // Repeats the order of cleanup, which can't be used here because it refers to run's
            // own locals.
            SceneManager::unloadActive();
            FrameLoop::removeHook(renderer_);
            FrameLoop::removeHook(&AudioSystem::frameHook());
            FrameLoop::removeHook(&inputSystem);
            AudioSystem::shutdown();
            if (browser->inputHandler) removeEventHandler(browser->inputHandler);
            Input::setBackend(nullptr);
            renderer_ = nullptr;
            window_ = nullptr;
            browser->renderer.reset();
            browser->window.reset();
            WebPlatform::notifyEnded(exitCode_);
        });
    // Means only that the loop was started; the real exit code goes out through notifyEnded.
    return 0;
#endif
    auto last = Clock::now();
    auto deadline = last;
    // With no file asked for, the shot counts as already taken.
    bool shotTaken = options.screenshotFile.empty();
    bool shotFailed = false;
    // A paused or still scene costs almost nothing: frames that would show the same picture are
    // not drawn. Runs with a forced frame time (tests, recordings) draw every frame.
    renderer_->skipUnchangedFrames = fixedDt <= 0.0f;
    // A negative limit means no limit, while 0 runs no frame at all and goes straight to the code
    // after the loop.
    for (int64_t frame = 0; !quit_ && (options.frames < 0 || frame < options.frames); ++frame) {
        pumpEvents();
        if (quit_) break;
        auto now = Clock::now();
        float real = std::chrono::duration<float>(now - last).count();
        // Past the end of the recorded lengths, the measured time is used again.
        last = now;
        // A replay of a run on the clock takes the frames' lengths from the recording.
        if (fixedDt <= 0.0f && std::size_t(frame) < header.frameTimes.size()) real = header.frameTimes[std::size_t(frame)];
        FrameLoop::runFrame(real);

        // With a limit of 10, frame 9 is the last. A quit made inside runFrame also makes this the
        // last.
        const bool lastFrame = quit_ || (options.frames >= 0 && frame + 1 >= options.frames);
        // Without a frame number the shot is due on the last frame. With --frames 100 and frame
        // 500 asked for it never falls due, so the last frame is taken instead, with a warning.
        const bool due = options.screenshotFrame >= 0 ? Time::frameCount == options.screenshotFrame : lastFrame;
        if (!shotTaken && (due || (lastFrame && options.screenshotFrame >= 0))) {
            if (options.screenshotFrame >= 0 && !due)
                Log::warning("the run ended before frame ", options.screenshotFrame, "; screenshot of the last frame");
            shotTaken = true;
            // A skipped frame drew nothing to read back, so it is drawn now. The shot comes before
            // the swap, after which the back buffer's contents are undefined.
            if (renderer_->frameSkipped())
                if (Scene* sc = SceneManager::activeScene()) {
                    renderer_->invalidate();
                    renderer_->render(*sc);
                }
            shotFailed = !takeScreenshot(options.screenshotFile);
        }
        if (window_ && !renderer_->frameSkipped()) window_->swap();

        // Pace to the target rate unless the run forces its frame time (then it runs flat out).
        if (fixedDt <= 0.0f && targetFrameRate_ > 0) {
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate_));
            // Advancing by a fixed period, not from now, keeps small oversleeps from adding up. At
            // 60 a second the period is about 16.7 ms: a frame 10 ms late is made up by shorter
            // sleeps, but one 50 ms late restarts the schedule from now instead of rushing several
            // frames.
            deadline += period;
            now = Clock::now();
            if (deadline > now) std::this_thread::sleep_until(deadline);
            else if (now - deadline > period) deadline = now;
        }
    }
    // Ended by a window close: draw the last state once more to capture it.
    if (!shotTaken) {
        // Also reached when the frame limit is 0. The forced redraw is needed because the last
        // frame has usually been swapped away already.
        if (Scene* s = SceneManager::activeScene(); s && renderer_) {
            renderer_->invalidate();
            renderer_->render(*s);
        }
        shotFailed = !takeScreenshot(options.screenshotFile);
    }
    // Has to follow the screenshot, since it clears renderer_.
    cleanup();
    // A failed screenshot turns success into 1 but doesn't hide a code given to quit.
    if (shotFailed && exitCode_ == 0) return 1;
    return exitCode_;
}

} // namespace zelvar
