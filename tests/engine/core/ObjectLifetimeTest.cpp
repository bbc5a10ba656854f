#include "engine/core/PrefabLibrary.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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



#include <cstdlib>

namespace {
constexpr const char* kChildVariable = "ZELVAR_OBJECT_LIFETIME_CHILD";
}

// Run only in a fresh process, where nothing has made an object yet: the scene manager's state
// then exists before the object table, so it is torn down after it.
TEST(ObjectLifetime, ChildKeepsASceneInTheSceneManager) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs in the child process of the test below";
    zelvar::SceneManager::registerScene("Held", [](zelvar::Scene& scene) {
        scene.createObject("Root")->addComponent<zelvar::Component>();
    });
    ASSERT_TRUE(zelvar::SceneManager::loadScene("Held"));
    ASSERT_NE(zelvar::SceneManager::activeScene()->find("Root"), nullptr);
}

TEST(ObjectLifetime, SceneHeldByTheSceneManagerIsDestroyedCleanlyAtExit) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    const std::string command = std::string(kChildVariable) + "=1 '" + self +
                                "' --gtest_filter=ObjectLifetime.ChildKeepsASceneInTheSceneManager 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
