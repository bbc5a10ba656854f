#pragma once
#include "craft/GameFolders.h"
#include "engine/audio/AudioFixture.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PointerOverInterface.h"
#include "shell/CallScene.h"
#include "shell/SettingsManager.h"
#include "shell/UITouched.h"

/// A scene with input, audio and the shell's shared state fresh for each test.
class ShellTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        zelvar::Input::resetStatics();
        zelvar::FrameLoop::addHook(&input);
        zelvar::PointerOverInterface::resetStatics();
        ZelvarG::CallScene::resetStatics();
        ZelvarG::SettingsManager::resetStatics();
        ZelvarG::UITouched::resetStatics();
        ZelvarG::GameFolders::resetStatics(); // a fresh run: the start's folder set-up is due
        zelvar::Random::seed(7);
    }
    void TearDown() override {
        AudioTest::TearDown();
        zelvar::Input::resetStatics();
        zelvar::PointerOverInterface::resetStatics();
    }
    zelvar::InputSystem input;
};
