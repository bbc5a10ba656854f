// zelvar: the game.
#include "assembly/PartCatalogue.h"
#include "craft/GameFolders.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/App.h"
#include "flightui/TelemetryRecorder.h"
#include "scenes/Scenes.h"
#include "world/SoakRun.h"
#include "world/SoakWorld.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
const char* const kGameFlags =
    "       [--telemetry FILE]  the flight's telemetry CSV goes to FILE\n"
    "       [--soak MINUTES [--soak-check N]]  flies 100 crafts at 1000x warp for MINUTES of real time (or\n"
    "                           --frames N frames), checking every N frames (default 100); see README\n";

constexpr int kSoakCrafts = 100;

int usageError(const std::string& message) {
    std::fprintf(stderr, "zelvar: %s\n%s%s", message.c_str(), zelvar::AppOptions::usage(), kGameFlags);
    return 2;
}

/// Takes `flag VALUE` out of `args`; false when the flag is there without a value.
bool takeFlag(std::vector<std::string>& args, const char* flag, std::string& value, bool& found) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != flag) continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) return false;
        value = args[i + 1];
        found = true;
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        return true;
    }
    return true;
}

template <class T> bool number(const std::string& s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    // The game's own flags, taken out before the engine reads the rest.
    std::string telemetry, soakMinutes, soakCheck;
    bool hasTelemetry = false, soak = false, hasSoakCheck = false;
    if (!takeFlag(args, "--telemetry", telemetry, hasTelemetry)) return usageError("--telemetry needs a file name");
    if (!takeFlag(args, "--soak", soakMinutes, soak)) return usageError("--soak needs a number of minutes");
    if (!takeFlag(args, "--soak-check", soakCheck, hasSoakCheck)) return usageError("--soak-check needs a number of frames");
    if (hasTelemetry) ZelvarG::TelemetryRecorder::outputOverride = std::filesystem::absolute(telemetry);
    ZelvarG::SoakRun::Settings soakSettings;
    if (soak && (!number(soakMinutes, soakSettings.minutes) || !std::isfinite(soakSettings.minutes) ||
                 soakSettings.minutes <= 0.0))
        return usageError("--soak needs a number of minutes above 0");
    if (hasSoakCheck && (!soak || !number(soakCheck, soakSettings.checkEvery) || soakSettings.checkEvery < 1))
        return usageError("--soak-check needs --soak and a whole number of frames >= 1");

    auto options = zelvar::AppOptions::parse(args, error);
    if (!options) {
        if (error == "help") {
            std::fputs(zelvar::AppOptions::usage(), stdout);
            std::fputs(kGameFlags, stdout);
            return 0;
        }
        return usageError(error);
    }
    // The catalogue is loaded once, before any scene: a damaged one stops the game here, naming
    // the part, instead of leaving holes in the palette.
    if (!ZelvarG::PartCatalogue::shared(&error)) {
        std::fprintf(stderr, "zelvar: the part catalogue cannot be loaded: %s\n", error.c_str());
        return 1;
    }
    ZelvarG::registerScenes();
    std::unique_ptr<ZelvarG::SoakRun> soakRun;
    if (soak) {
        // Never in the player's folder: the soak writes a world of its own.
        if (options->dataDir.empty()) {
            char folder[] = "/tmp/zelvar-soak-XXXXXX";
            if (!mkdtemp(folder)) {
                std::fprintf(stderr, "zelvar: --soak: no temporary data folder\n");
                return 1;
            }
            options->dataDir = folder;
        }
        if (!options->scene.empty() && options->scene != "Launch") return usageError("--soak flies in the scene Launch");
        // A first scene before the flight, so that it opens the world rather than launching.
        options->scene = "Empty";
        if (options->frames >= 0) soakSettings.warmupFrames = std::max<int64_t>(100, options->frames / 10);
    }
    // The first-run folder set-up belongs to the start of the application, once per run.
    if (!options->dataDir.empty()) zelvar::DataFolder::set(options->dataDir);
    ZelvarG::GameFolders::setUpOncePerRun();
    if (soak) {
        if (!ZelvarG::SoakWorld::Write(kSoakCrafts, error)) {
            std::fprintf(stderr, "zelvar: --soak: %s\n", error.c_str());
            return 1;
        }
        std::printf("soak: data folder %s, %d crafts\n", options->dataDir.c_str(), kSoakCrafts);
        soakRun = std::make_unique<ZelvarG::SoakRun>(soakSettings);
        zelvar::FrameLoop::addHook(soakRun.get());
    }
    // A replay starts where its run started.
    if (options->scene.empty() && !options->scriptFile.empty()) {
        std::string ignored; // App::run reports a bad script
        if (auto script = zelvar::ScriptedInputBackend::load(options->scriptFile, ignored))
            options->scene = script->header().scene;
    }
    // Until the menu exists the game opens on the most complete scene it has.
    if (options->scene.empty())
        for (const char* name : {"Menu", "PartGallery", "RenderDemo", "Empty"})
            if (zelvar::SceneManager::hasScene(name)) {
                options->scene = name;
                break;
            }
    const int code = zelvar::App::run(*options);
    if (!soakRun) return code;
    zelvar::FrameLoop::removeHook(soakRun.get());
    const int verdict = soakRun->finish(stdout);
    return code != 0 ? code : verdict;
}
