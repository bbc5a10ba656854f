#pragma once
#include "shell/CallSceneFixture.h"

#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/TestFolder.h"
#include "engine/ui/UiFixture.h"
#include "scenes/Scenes.h"

/// The game's own scenes, as the game registers them, on a fresh data folder at a fixed 0.02 s
/// frame.
class GameScenesTest : public CallSceneTest {
protected:
    void SetUp() override {
        CallSceneTest::SetUp();
        resetInterfaceState();
        zelvar::DataFolder::set(data.path());
        zelvar::SceneManager::resetStatics();
        zelvar::Time::forcedFrameTime = 0.02f;
        ZelvarG::registerScenes();
    }
    void TearDown() override {
        CallSceneTest::TearDown();
        zelvar::DataFolder::reset();
        zelvar::App::resetStatics();
        ZelvarG::SplashScreen::resetStatics();
        resetInterfaceState();
    }
    zelvar::test::TestFolder data;
};
