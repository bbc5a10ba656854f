#pragma once
#include "engine/core/FrameLoop.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// A fresh active scene driven by the real frame loop at a fixed 0.02 s frame.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        zelvar::SceneManager::resetStatics();
        zelvar::FrameLoop::resetStatics();
        if (!keepPrefabs) zelvar::PrefabLibrary::resetStatics();
        zelvar::Time::resetStatics();
        zelvar::Time::forcedFrameTime = 0.02f;
        zelvar::SceneManager::registerScene("Test", [](zelvar::Scene&) {});
        zelvar::SceneManager::loadScene("Test");
        scene = zelvar::SceneManager::activeScene();
    }
    void TearDown() override {
        zelvar::SceneManager::resetStatics();
        if (!keepPrefabs) zelvar::PrefabLibrary::resetStatics();
        zelvar::FrameLoop::resetStatics();
        zelvar::Time::resetStatics();
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) zelvar::FrameLoop::runFrame(0.0f);
    }
    /// Set by fixtures whose templates (in the prefab library) are made once per suite.
    bool keepPrefabs = false;
    zelvar::Scene* scene = nullptr;
    std::vector<std::string> events; // outlives the scene, which logs into it while torn down
};

/// Records every lifecycle call as "<name>.<hook>".
struct Recorder : zelvar::Component {
    std::string label;
    std::vector<std::string>* log = nullptr;
    Recorder() = default;
    Recorder(std::string l, std::vector<std::string>* out) : label(std::move(l)), log(out) {}
    void note(const char* hook) {
        if (log) log->push_back(label + "." + hook);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
};
