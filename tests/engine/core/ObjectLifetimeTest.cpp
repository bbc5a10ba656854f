#include "engine/core/PrefabLibrary.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zelvar;

namespace {

// A program may end with a scene still active (and templates in the library): their objects are
// destroyed among the static destructors at exit and must still find their identity table.
// Under the sanitizers a use after free here aborts the child.
TEST(ObjectLifetimeDeathTest, ObjectsHeldByStaticsOutliveTheEndOfTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SceneManager::resetStatics();
            SceneManager::registerScene("left open", [](Scene& s) {
                for (int i = 0; i < 50; ++i) s.createObject("o")->addComponent<Component>();
            });
            SceneManager::loadScene("left open");
            PrefabLibrary::createTemplate("kept")->addComponent<Component>();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SceneManagerUnloadTest, UnloadingEndsTheActiveSceneButKeepsTheBuilders) {
    SceneManager::resetStatics();
    int destroyed = 0;
    struct Counter : Component {
        int* n = nullptr;
        void onDestroy() override { ++*n; }
    };
    SceneManager::registerScene("s", [&](Scene& s) { s.createObject("c")->addComponent<Counter>()->n = &destroyed; });
    ASSERT_TRUE(SceneManager::loadScene("s"));
    SceneManager::unloadActive();
    EXPECT_EQ(SceneManager::activeScene(), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(SceneManager::hasScene("s"));
    SceneManager::resetStatics();
}

} // namespace
