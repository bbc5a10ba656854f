#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace zelvar {

struct WindowOptions {
    std::string title = "Zelvar";
    int width = 1280;  ///< [window units]
    int height = 720;  ///< [window units]
    /// SDL's offscreen video driver (real GL through EGL, no display needed).
    bool headless = false;
    bool resizable = true;
    bool highDpi = true;
    bool vSync = true;
    bool fullscreen = false;
    /// An OpenGL ES 3.0 context instead of GL 3.3 core (tests of the ES path).
    bool gles = false;
};

/// The SDL window with its GL context; the context is current while the window lives.
/// One window at a time.
class Window {
public:
    /// nullptr (and `error`) when SDL video or every GL context we can use fails.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// In window units.
    int width() const;
    int height() const;
    /// In pixels (larger than the window size on high-DPI displays).
    int drawableWidth() const;
    int drawableHeight() const;
    bool headless() const { return headless_; }
    bool gles() const { return gles_; }
    /// "4.5 (Core Profile) Mesa ... / llvmpipe ..."
    std::string glDescription() const;

    void setVSync(bool on);
    bool vSync() const { return vSync_; }
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    /// [window units]; a headless window keeps the size it was made with.
    void setSize(int width, int height);
    void setTitle(const std::string& title);

    void swap();
    /// Copies the drawable size and scale into Screen.
    void updateScreen() const;
    /// The SDL_Window*, for the input backend (relative mouse, text input).
    void* sdlWindow() const { return window_; }
    uint32_t sdlWindowId() const;

private:
    Window() = default;
    void* window_ = nullptr;  // SDL_Window*
    void* context_ = nullptr; // SDL_GLContext
    bool headless_ = false;
    bool gles_ = false;
    bool vSync_ = false;
    bool fullscreen_ = false;
};

} // namespace zelvar
