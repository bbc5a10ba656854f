#pragma once
#include <functional>

namespace zelvar {

/// The browser's side of the platform (Emscripten builds only; elsewhere every call does nothing).
/// The page owns the frame loop, so the program hands it one frame at a time instead of looping.
/// The data folder lives in IndexedDB (IDBFS, mounted and loaded by the page before main); every
/// rename or removal in it, which is how atomic writes end, starts a sync (see web/pre.js).
class WebPlatform {
public:
    /// True in the browser build.
    static constexpr bool active() {
#ifdef __EMSCRIPTEN__
        return true;
#else
        return false;
#endif
    }
    /// Lets the browser call `frame` once per display refresh (every second one at 30 fps) until it
    /// returns false; then calls `finish` once. Returns at once: the caller's stack is gone before
    /// the first frame, so everything both need must live on the heap.
    static void startFrameLoop(std::function<bool()> frame, std::function<void()> finish);
    /// Forwards the page going hidden, shown or closed to the app's lifecycle handlers at the
    /// moment it happens: a hidden tab gets no more frames, so waiting for one would be too late.
    static void watchPageLifecycle();
    /// Tells the page the game has ended (it shows so instead of a frozen picture).
    static void notifyEnded(int exitCode);
};

} // namespace zelvar
