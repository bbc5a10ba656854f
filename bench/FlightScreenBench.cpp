// A whole frame of the game's own flight scene ("Launch": solar system, launch base, loader,
// flight bodies, clock, engines, flight screen, cameras, map objects) with the example rocket
// and with a 300-part rocket on the pad, engines firing, with and without drawing (llvmpipe here).
#include "assembly/PartCatalogue.h"
#include "craft/CraftFiles.h"
#include "craft/GameFolders.h"
#include "craft/SavedRocket.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"
#include "flightui/TelemetryRecorder.h"
#include "scenes/Scenes.h"
#include "shell/CallScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace zelvar;
using namespace ZelvarG;

namespace {

/// The example rocket, or it with a tower of `extra` fuel tanks added under the pod's stack
/// (each linked to the one below, so the whole is one craft).
SavedRocket design(int extra) {
    SavedRocket r;
    std::string error;
    CraftFiles::loadFile(GameFolders::contentFolder / "example" / "Example.build", r, error);
    if (extra <= 0 || r.Parts.empty()) return r;
    int top = 0;
    float y = 0;
    for (const Parts& p : r.Parts)
        if (p.pos.y > y) {
            y = p.pos.y;
            top = p.id;
        }
    int nextId = 1000;
    Parts tank;
    for (const Parts& p : r.Parts)
        if (p.name == "C Fuel Tank") tank = p;
    for (int i = 0; i < extra; ++i) {
        Parts t = tank;
        t.id = nextId++;
        t.pos = {4.0f * float(i % 10) - 18.0f, 1.0f, 4.0f * float(i / 10) + 6.0f};
        t.id_connected = {i == 0 ? top : t.id - 1};
        t.piping.clear();
        r.Parts.push_back(t);
    }
    return r;
}

struct LaunchScene {
    std::filesystem::path folder;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;

    LaunchScene(int extraParts, bool draw) {
        folder = std::filesystem::temp_directory_path() / ("zelvar-flightbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "Rockets" / "Persistent");
        DataFolder::set(folder);
        std::string error;
        CraftFiles::saveFile(folder / "Rockets" / "Persistent" / "Persistent.build", design(extraParts), error);
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        Time::resetStatics();
        Input::resetStatics();
        RocketManagement::resetStatics();
        LoadRocket::resetStatics();
        TelemetryRecorder::resetStatics();
        Time::forcedFrameTime = 1.0f / 60.0f;
        PartCatalogue::shared();
        registerScenes();
        if (draw) {
            QualitySettings::setLevel(0);
            WindowOptions o;
            o.headless = true;
            o.width = 1280;
            o.height = 720;
            window = Window::create(o, &error);
            if (window) {
                renderer = std::make_unique<Renderer>(true);
                FrameLoop::addHook(renderer.get());
                Screen::width = 1280;
                Screen::height = 720;
            }
        }
        CallScene::LoadVABRocket = true;
        SceneManager::loadScene("Launch");
        for (int i = 0; i < 90; ++i) FrameLoop::runFrame(0.0f); // past the fade-in
        // Full throttle and the first stage, as the player does.
        LoadRocket* lr = SceneManager::activeScene()->find("Spacecrafts")->getComponent<LoadRocket>();
        LoadRocket::ThrottlePower = 0.1f;
        if (lr) lr->StageRocket();
        for (int i = 0; i < 10; ++i) FrameLoop::runFrame(0.0f);
    }
    ~LaunchScene() {
        if (renderer) FrameLoop::removeHook(renderer.get());
        SceneManager::resetStatics();
        renderer.reset();
        window.reset();
        DataFolder::reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_LaunchFrame(benchmark::State& state) {
    const bool draw = state.range(1) != 0;
    LaunchScene s(int(state.range(0)), draw);
    if (draw && !s.renderer) {
        state.SkipWithError("no GL here");
        return;
    }
    for (auto _ : state) FrameLoop::runFrame(0.0f);
    SceneObject* craft = RocketManagement::RocketFocused.get();
    state.counters["parts"] = craft ? double(craft->childCount()) : 0.0;
    state.SetLabel(draw ? "drawn (llvmpipe)" : "no drawing");
}
// (extra parts, draw): the example rocket has 11 parts; +289 makes 300.
BENCHMARK(BM_LaunchFrame)->Args({0, 0})->Args({289, 0})->Args({0, 1})->Args({289, 1})->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace
