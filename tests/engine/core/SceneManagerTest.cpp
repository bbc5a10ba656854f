/*
 * Registers scenes with builder functions, loads them directly or in steps, and checks when the
 * new scene replaces the old. Marker components log awake and onDestroy to a list shared by the
 * whole class, so the log survives the scenes it describes. Each test must clear that list first.
 */
#include "CoreFixture.h"

using namespace zelvar;

namespace {
struct Marker : Component {
    static inline std::vector<std::string> events;
    std::string name;
    void awake() override { events.push_back(name + ".awake"); }
    void onDestroy() override { events.push_back(name + ".onDestroy"); }
};
} // namespace

TEST_F(CoreTest, SceneChangesSwapAtTheEndOfTheFrameAndKeepClassState) {
    Marker::events.clear();
    // The name is assigned after the component is added, yet awake logs it: objects awake only
    // once the builder has returned.
    SceneManager::registerScene("One", [](Scene& s) { s.createObject("a")->addComponent<Marker>()->name = "one"; });
    SceneManager::registerScene("Two", [](Scene& s) { s.createObject("b")->addComponent<Marker>()->name = "two"; });
    SceneManager::loadScene("One");
    EXPECT_EQ(Marker::events, (std::vector<std::string>{"one.awake"}));
    struct Switcher : Component {
        // Called during a frame, the load is held until the frame ends, whereas the call above,
        // made between frames, took effect immediately.
        void update() override { SceneManager::loadScene("Two"); }
    };
    SceneManager::activeScene()->createObject("s")->addComponent<Switcher>();
    frames(1);
    EXPECT_EQ(SceneManager::activeScene()->name(), "Two");
    EXPECT_EQ(Marker::events, (std::vector<std::string>{"one.awake", "one.onDestroy", "two.awake"}));
    EXPECT_FALSE(SceneManager::loadScene("Missing"));
    EXPECT_EQ(SceneManager::activeScene()->name(), "Two");
}

TEST_F(CoreTest, AsyncLoadReportsProgressAndWaitsForActivation) {
    Marker::events.clear();
    SceneManager::registerScene("Big", [](Scene& s) { s.createObject("b")->addComponent<Marker>()->name = "big"; });
    auto load = SceneManager::loadSceneAsync("Big");
    // This must be set before any frame runs, or the load could activate by itself. Progress then
    // stops at 0.9 until activation is allowed.
    load->allowSceneActivation = false;
    float last = load->progress;
    for (int i = 0; i < 5; ++i) {
        frames(1);
        EXPECT_GE(load->progress, last);
        last = load->progress;
    }
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->isDone);
    EXPECT_TRUE(Marker::events.empty()) << "nothing awakes before activation";
    EXPECT_EQ(SceneManager::activeScene()->name(), "Test");
    load->allowSceneActivation = true;
    frames(1);
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_EQ(SceneManager::activeScene()->name(), "Big");
    EXPECT_EQ(Marker::events, (std::vector<std::string>{"big.awake"}));

    auto bad = SceneManager::loadSceneAsync("Nope");
    EXPECT_TRUE(bad->failed);
}
