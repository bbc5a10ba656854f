// zelvar: the game.
#include "assembly/PartCatalogue.h"
#include "craft/GameFolders.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/App.h"
#include "flightui/TelemetryRecorder.h"
#include "scenes/Scenes.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
const char* const kGameFlags = "       [--telemetry FILE]  the flight's telemetry CSV goes to FILE\n";
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    // The game's own flag, taken out before the engine reads the rest.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--telemetry") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            std::fprintf(stderr, "zelvar: --telemetry needs a file name\n%s%s", zelvar::AppOptions::usage(), kGameFlags);
            return 2;
        }
        ZelvarG::TelemetryRecorder::outputOverride = std::filesystem::absolute(args[i + 1]);
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        break;
    }
    auto options = zelvar::AppOptions::parse(args, error);
    if (!options) {
        if (error == "help") {
            std::fputs(zelvar::AppOptions::usage(), stdout);
            std::fputs(kGameFlags, stdout);
            return 0;
        }
        std::fprintf(stderr, "zelvar: %s\n%s%s", error.c_str(), zelvar::AppOptions::usage(), kGameFlags);
        return 2;
    }
    // The catalogue is loaded once, before any scene: a damaged one stops the game here, naming
    // the part, instead of leaving holes in the palette.
    if (!ZelvarG::PartCatalogue::shared(&error)) {
        std::fprintf(stderr, "zelvar: the part catalogue cannot be loaded: %s\n", error.c_str());
        return 1;
    }
    ZelvarG::registerScenes();
    // The first-run folder set-up belongs to the start of the application, once per run.
    if (!options->dataDir.empty()) zelvar::DataFolder::set(options->dataDir);
    ZelvarG::GameFolders::setUpOncePerRun();
    // Until the menu exists the game opens on the most complete scene it has.
    if (options->scene.empty())
        for (const char* name : {"Menu", "PartGallery", "RenderDemo", "Empty"})
            if (zelvar::SceneManager::hasScene(name)) {
                options->scene = name;
                break;
            }
    return zelvar::App::run(*options);
}
