/*
 * Checks which folder is chosen for game data and how game paths are mapped into it. The choice is
 * state shared by the whole process, as are the environment and the log sink, so the fixture
 * resets the folder around each test and a scope guard puts variables back. Tests either set a
 * folder or arrange the environment, then ask for the path or resolve game paths against it. The
 * folders they expect lie under the fixture's own test folder.
 */
#include "engine/platform/DataFolder.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace zelvar;
using zelvar::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// Sets a variable, or removes it when given no value, and restores the earlier state on
// destruction. An empty string is still a set variable, which is why the value is optional. The
// name is kept as a bare pointer and must outlive the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copies the text, because the pointer from getenv may become invalid once the variable is
        // changed.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override { DataFolder::reset(); }
    void TearDown() override {
        DataFolder::reset();
        // A test's sink may capture its local variables by reference, so it must not stay
        // installed after the test body ends.
        Log::setSink({});
    }
    TestFolder root_;
};

} // namespace

TEST_F(DataFolderTest, ResolutionOrder) {
    // SDL builds the preference folder from XDG_DATA_HOME, so the fallback stays inside the test.
    ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").string());
    const fs::path explicitFolder = root_ / "explicit";
    const fs::path envFolder = root_ / "env";

    struct Case {
        bool setExplicit;
        bool setEnv;
        fs::path expected;
    };
    const Case cases[] = {
        {true, true, explicitFolder},
        {true, false, explicitFolder},
        {false, true, envFolder},
        {false, false, root_ / "xdg" / "Zelvar"},
    };
    for (const auto& c : cases) {
        // Without this reset the explicit folder of the first two rows would still be in force in
        // the third, which expects the one from the environment.
        DataFolder::reset();
        ScopedEnv env(DataFolder::kEnvironmentVariable,
                      c.setEnv ? std::optional<std::string>(envFolder.string()) : std::nullopt);
        if (c.setExplicit) DataFolder::set(explicitFolder);
        const fs::path folder = DataFolder::path();
        EXPECT_EQ(folder, c.expected);
        EXPECT_TRUE(fs::is_directory(folder)) << "the folder is created";
    }
    ScopedEnv emptyEnv(DataFolder::kEnvironmentVariable, "");
    DataFolder::reset();
    EXPECT_EQ(DataFolder::path(), root_ / "xdg" / "Zelvar") << "an empty variable counts as unset";
    // There is no reset before the next call, so a folder that was already resolved must still be
    // created again when it has gone missing.
    fs::remove_all(root_ / "xdg");
    EXPECT_TRUE(fs::is_directory(DataFolder::path())) << "a deleted folder is made again";
}

TEST_F(DataFolderTest, RelativeFolderBecomesAbsolute) {
    const fs::path previous = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the checks. The
    // path is asked for while the change is still in effect.
    fs::current_path(root_.path());
    DataFolder::set("some/relative/data");
    const fs::path folder = DataFolder::path();
    fs::current_path(previous);
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_EQ(folder, root_ / "some/relative/data");
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(DataFolderTest, ResolveMapsGamePathsInsideTheFolder) {
    DataFolder::set(root_.path());
    // "..hidden" only begins with two dots and is an ordinary name, so parent references have to
    // be recognised as whole components.
    const std::pair<std::string, fs::path> cases[] = {
        {"/Rockets/Saves/a.build", root_ / "Rockets" / "Saves" / "a.build"},
        {"/GameSettings/SettingsProfile.txt", root_ / "GameSettings" / "SettingsProfile.txt"},
        {"/", root_.path()},
        {"/Rockets//Saves/./b.build", root_ / "Rockets" / "Saves" / "b.build"},
        {"/Rockets/Saves/", root_ / "Rockets" / "Saves"},
        {"/..hidden/x", root_ / "..hidden" / "x"},
        {"/Rockets/Saves/Ракета.build", root_ / "Rockets" / "Saves" / "Ракета.build"},
    };
    for (const auto& [gamePath, expected] : cases) EXPECT_EQ(DataFolder::resolve(gamePath), expected) << gamePath;
}

TEST_F(DataFolderTest, ResolveRefusesEscapes) {
    DataFolder::set(root_.path());
    std::vector<std::string> logged;
    Log::setSink([&](LogLevel, std::string_view message) { logged.emplace_back(message); });

    // "/a/.." would lead back to the root without leaving it, yet it is refused too. The last
    // entry passes its length of 8 because the string would otherwise end at the embedded null and
    // become the valid path "/a".
    const std::string cases[] = {
        "/../x", "/Rockets/../../etc/passwd", "/a/..", "/..", "Rockets/Saves/a.build", "", "/a\\..\\..\\b",
        std::string("/a\0/../b", 8),
    };
    for (const auto& gamePath : cases) {
        std::string error;
        EXPECT_EQ(DataFolder::resolve(gamePath, &error), std::nullopt) << gamePath;
        EXPECT_FALSE(error.empty()) << gamePath;
    }
    // Equality also catches a refusal that is logged twice.
    EXPECT_EQ(logged.size(), std::size(cases)) << "every refusal is logged";
}
