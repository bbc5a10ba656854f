#pragma once
// The assembly building opened as the game opens it, headless, in a fresh data folder of its
// own: the frame benches of the building share this set-up and its clean-up.
#include "assembly/RAUCore.h"
#include "craft/RocketSave.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/Scenes.h"
#include "shell/CallScene.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_support {

class BenchBuilding {
public:
    /// Resets the game's statics and makes the data folder; ok() tells whether it could.
    explicit BenchBuilding(float frameTime) {
        using namespace zelvar;
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        Input::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        ZelvarG::CallScene::resetStatics();
        Time::resetStatics();
        Time::forcedFrameTime = frameTime;
        folder_ = (std::filesystem::temp_directory_path() / "zelvar-bench-XXXXXX").string();
        ok_ = ::mkdtemp(folder_.data()) != nullptr;
        if (ok_) DataFolder::set(folder_);
        FrameLoop::addHook(&input_);
    }
    BenchBuilding(const BenchBuilding&) = delete;
    BenchBuilding& operator=(const BenchBuilding&) = delete;
    ~BenchBuilding() {
        using namespace zelvar;
        Input::resetStatics();
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        ZelvarG::pipeManager::resetStatics();
        ZelvarG::RocketSave::resetStatics();
        Time::resetStatics();
        DataFolder::reset();
        if (ok_) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }

    bool ok() const { return ok_; }
    const std::string& folder() const { return folder_; }

    /// Loads the building and runs its first frame.
    zelvar::Scene& open() {
        ZelvarG::registerScenes();
        zelvar::SceneManager::loadScene("RocketAssembly");
        zelvar::Scene& scene = *zelvar::SceneManager::activeScene();
        zelvar::FrameLoop::runFrame(0.0f);
        return scene;
    }

private:
    zelvar::InputSystem input_;
    std::string folder_;
    bool ok_ = false;
};

} // namespace bench_support
