/*
 * Gives each planet test a fresh scene and steps it by hand, with the engine and flight statics
 * reset around it. A frame moves the clock first and then runs the passes in a fixed order, so
 * components read the new time. No fixed update is part of it; a test that needs one has to run it
 * itself.
 */
#pragma once
// A scene stepped frame by frame as the frame loop does, for the planet components.
#include "engine/core/FrameLoop.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/QualitySettings.h"
#include "flight/RocketManagement.h"
#include "planet/PlanetMaps.h"

#include <gtest/gtest.h>

#include <memory>

namespace ZelvarG::test {

class PlanetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zelvar::Time::resetStatics();
        zelvar::SceneManager::resetStatics();
        zelvar::FrameLoop::resetStatics();
        zelvar::QualitySettings::resetStatics();
        RocketManagement::resetStatics();
        scene = std::make_unique<zelvar::Scene>("PlanetTest");
    }
    void TearDown() override {
        // The scene goes first, so that objects being torn down cannot write into statics that
        // were already reset.
        scene.reset();
        RocketManagement::resetStatics();
        zelvar::SceneManager::resetStatics();
        zelvar::FrameLoop::resetStatics();
        zelvar::Time::resetStatics();
    }
    /// One frame: updates, late updates, delayed calls and tasks, destruction.
    void frame(float dt = 1.0f / 60.0f) {
        ++zelvar::Time::frameCount;
        zelvar::Time::deltaTime = dt;
        zelvar::Time::time += dt;
        scene->runUpdate();
        scene->runLateUpdate();
        scene->runDelayed();
        // Destruction comes last, so an object marked during the frame stays in memory until all
        // passes are through.
        scene->flushDestroyed();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    std::unique_ptr<zelvar::Scene> scene;
};

} // namespace ZelvarG::test
