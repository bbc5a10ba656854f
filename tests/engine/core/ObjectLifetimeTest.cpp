// Objects that die during static destruction, after main has returned.
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
