#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvar {

/// What the programs' command lines say.
struct AppOptions {
    std::string dataDir;
    std::string scene;
    bool headless = false;
    std::string scriptFile;
    int64_t frames = -1;          ///< stop after this many frames; -1 runs until quit
    float fixedDt = 0.0f;         ///< every frame lasts exactly this long when positive [s]
    std::string screenshotFile;
    int64_t screenshotFrame = -1; ///< -1: at the end
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string logLevel;

    /// Parses the flags of `zelvar`; on a bad flag returns nullopt and sets `error`.
    static std::optional<AppOptions> parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};

class Renderer;
class Window;
struct QualitySettings;

/// The program's frame loop around the active scene: a window (or SDL's offscreen driver when
/// headless or without a display) with a GL context, the renderer, SDL events, frame pacing and
/// screenshots. Without any usable GL the game still runs, on the null renderer.
class App {
public:
    /// Runs the game until quit or the frame limit; returns the process exit code.
    static int run(const AppOptions& options);
    /// Asks the loop to end after the current frame.
    static void quit(int exitCode = 0);
    static bool quitRequested() { return quit_; }

    /// Frames per second the loop paces itself to (30 or 60 from the settings); 0 or less: as fast as possible.
    static void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    static int targetFrameRate() { return targetFrameRate_; }
    /// Graphics quality 0..5 (clamped); see QualitySettings for what each level turns on.
    static void setQualityLevel(int level);
    static int qualityLevel();
    static const QualitySettings& quality();
    static void setFullscreen(bool on);
    static bool fullscreen();

    /// Receives every SDL event (as a const SDL_Event*) before the frame that follows it;
    /// the input backend registers here. Returns an id for removeEventHandler.
    using EventHandler = std::function<void(const void* sdlEvent)>;
    static int addEventHandler(EventHandler handler);
    static void removeEventHandler(int id);

    /// What the platform says about the program's life, so state can be saved in time.
    enum class Lifecycle { EnterBackground, EnterForeground, Quit };
    using LifecycleHandler = std::function<void(Lifecycle)>;
    /// Hears the application go to the background (or be minimised), come back, and quit (once
    /// per run, before the scene is unloaded). Returns an id for removeLifecycleHandler.
    static int addLifecycleHandler(LifecycleHandler handler);
    static void removeLifecycleHandler(int id);
    /// Tells every lifecycle handler; the event pump and quit() call it.
    static void notifyLifecycle(Lifecycle event);

    /// The running window and renderer (nullptr outside run()).
    static Window* window() { return window_; }
    static Renderer* renderer() { return renderer_; }
    static bool headless() { return headless_; }

    static void resetStatics();

private:
    static void pumpEvents();
    static bool takeScreenshot(const std::string& file);
    static inline bool quit_ = false;
    static inline int exitCode_ = 0;
    static inline int targetFrameRate_ = 60;
    static inline bool headless_ = false;
    static inline Window* window_ = nullptr;
    static inline Renderer* renderer_ = nullptr;
    static inline std::vector<std::pair<int, EventHandler>> handlers_;
    static inline int nextHandlerId_ = 1;
    static inline std::vector<std::pair<int, LifecycleHandler>> lifecycleHandlers_;
    static inline bool quitNotified_ = false;
};

} // namespace zelvar
