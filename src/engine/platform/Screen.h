#pragma once

namespace zelvar {

/// The drawable area of the game's window. Written by the App (tests may set it); read by
/// cameras, the renderer and the interface. Sizes are in pixels (high-DPI aware).
class Screen {
public:
    static inline int width = 1280;
    static inline int height = 720;
    /// Drawable pixels per window unit (2 on a typical high-DPI display).
    static inline float pixelScale = 1.0f;
    /// Dots per inch of the display, when known.
    static inline float dpi = 96.0f;
    static inline bool fullScreen = false;

    static void resetStatics() {
        width = 1280;
        height = 720;
        pixelScale = 1.0f;
        dpi = 96.0f;
        fullScreen = false;
    }
};

} // namespace zelvar
