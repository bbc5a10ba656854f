#pragma once
#include <cstdint>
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

/// The program's frame loop around the active scene.
class App {
public:
    /// Runs the game until quit or the frame limit; returns the process exit code.
    static int run(const AppOptions& options);
    /// Asks the loop to end after the current frame.
    static void quit(int exitCode = 0);
    static bool quitRequested() { return quit_; }
    static void resetStatics() { quit_ = false; exitCode_ = 0; }

private:
    static int runHeadless(const AppOptions& options);
    static inline bool quit_ = false;
    static inline int exitCode_ = 0;
};

} // namespace zelvar
