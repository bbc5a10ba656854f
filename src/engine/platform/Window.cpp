/*
 * Opens the SDL window with its GL context and publishes its size, scale and display density
 * through the static Screen values. Creation starts SDL video, tries the context kinds in turn,
 * and only then marks the window open, sets vsync and fills Screen. Later changes of size or
 * fullscreen mode go to SDL first and then refresh Screen through updateScreen. The file-wide
 * windowOpen flag enforces a single window, and the destructor clears it so that another can be
 * made.
 */
#include "engine/platform/Window.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/gl/GlContext.h"

#include <SDL.h>

#include <algorithm>

#ifdef __linux__
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstring>

namespace zelvar {

namespace {
// Set once creation has succeeded and cleared by the destructor. It is a plain bool with no
// locking.
bool windowOpen = false;

#ifdef __linux__
// Keeps the GL driver libraries loaded once a context has been made. SDL unloads them when its
// video system stops; the driver's one-time allocations then look like leaks to the sanitizer,
// and a later window (tests open many) would load the whole driver again.
int pinGlLibrary(struct dl_phdr_info* info, size_t, void*) {
    const char* n = info->dlpi_name;
    // The main program is listed with an empty name; there is nothing to pin for it.
    if (!n || !*n) return 0;
    for (const char* part : {"EGL", "libGL", "dri", "gallium", "glapi", "LLVM", "gbm"})
        if (std::strstr(n, part)) {
            // RTLD_NOLOAD finds only libraries that are already in memory, and RTLD_NODELETE then
            // marks them to stay there, so this call loads nothing new.
            dlopen(n, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    // Any other value would end the walk of dl_iterate_phdr before the remaining libraries were
    // seen.
    return 0;
}
#endif
} // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& o, std::string* error) {
    // Stores the message if the caller asked for one and yields the null pointer that create
    // returns on failure.
    auto fail = [&](std::string e) {
        if (error) *error = e;
        return std::unique_ptr<Window>();
    };
    // Tested before any SDL call, so a refused second window leaves the first one and its Screen
    // values untouched.
    if (windowOpen) return fail("a window is already open");
    // An explicit SDL_VIDEODRIVER in the environment still wins over this hint.
    if (o.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL video: ") + SDL_GetError());

    std::unique_ptr<Window> w(new Window());
    w->headless_ = o.headless;
    // A headless window is hidden and ignores the resizable, highDpi and fullscreen options.
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (o.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    std::string lastError;
    // GL 3.3 core first; GLES 3.0 (the same shaders) when that is all the driver has.
    for (int attempt = o.gles ? 1 : 0; attempt < 2 && !w->context_; ++attempt) {
        const bool es = attempt == 1;
        // Clears what the previous attempt asked for. The attributes below must be set before
        // SDL_CreateWindow, because SDL uses them when it makes the window; this is why each
        // attempt builds a new one.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        // With major version 3 this asks for ES 3.0 or core 3.3.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // A width or height of zero or less is raised to 1.
        SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           std::max(1, o.width), std::max(1, o.height), flags);
        if (!win) {
            lastError = SDL_GetError();
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(win);
        if (!ctx) {
            // The text is copied before the window is destroyed, as later SDL calls may replace
            // it. If both attempts fail, the caller sees the error of the last one.
            lastError = SDL_GetError();
            SDL_DestroyWindow(win);
            continue;
        }
        w->window_ = win;
        w->context_ = ctx;
        w->gles_ = es;
    }
    if (!w->context_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no GL 3.3 or GLES 3.0 context: " + lastError);
    }
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(w->window_), w->context_);
#ifdef __linux__
    dl_iterate_phdr(pinGlLibrary, nullptr);
#endif
    windowOpen = true;
    GlContext::created();
    // Must be set before updateScreen, which copies it into Screen::fullScreen.
    w->fullscreen_ = o.fullscreen && !o.headless;
    w->setVSync(o.vSync && !o.headless);
    w->updateScreen();
    Log::info("window: ", SDL_GetCurrentVideoDriver(), " driver, ", w->drawableWidth(), "x", w->drawableHeight(), " px, GL ",
              GlContext::versionString());
    return w;
}

Window::~Window() {
    // Called first, while the context still exists; the context then goes before the window it was
    // made for.
    GlContext::destroyed();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    windowOpen = false;
}

// The four size getters ask SDL on every call and cache nothing, so they may already differ from
// Screen until updateScreen runs again.
int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return h;
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return h;
}

std::string Window::glDescription() const { return GlContext::versionString(); }

void Window::setVSync(bool on) {
    // The swap interval belongs to the current context, so one must exist by now. If the driver
    // refuses vsync, vSync_ ends up false and vSync() does not claim otherwise.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) {
        Log::debug("vsync not available: ", SDL_GetError());
        on = false;
    }
    vSync_ = on;
}

void Window::setFullscreen(bool on) {
    if (headless_) return;
    // Desktop fullscreen keeps the display's current mode. On failure fullscreen_ and Screen keep
    // their old values.
    if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warning("fullscreen switch failed: ", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    updateScreen();
}

void Window::setSize(int width, int height) {
    // The offscreen driver's surface keeps the size it was made with.
    if (headless_) return;
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), std::max(1, width), std::max(1, height));
    updateScreen();
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

void Window::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

uint32_t Window::sdlWindowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window_)); }

void Window::updateScreen() const {
    const int w = width(), dw = drawableWidth(), dh = drawableHeight();
    Screen::width = dw;
    Screen::height = dh;
    // A window 1280 units wide with 2560 pixels gives 2; a reported width of 0 gives 1 instead of
    // a division by zero.
    Screen::pixelScale = w > 0 ? float(dw) / float(w) : 1.0f;
    Screen::fullScreen = fullscreen_;
    float ddpi = 0, hdpi = 0, vdpi = 0;
    int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window_));
    // Without a usable figure from SDL the density is estimated from the scale: 96 at scale 1, 192
    // at scale 2.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0 && ddpi > 0) Screen::dpi = ddpi;
    else Screen::dpi = 96.0f * Screen::pixelScale;
}

} // namespace zelvar
