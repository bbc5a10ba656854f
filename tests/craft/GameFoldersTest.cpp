/*
 * Checks how an application start lays out the player's data folder: the directories, the
 * translation tables, the example rocket and the first-start flag that decides whether the welcome
 * window shows. Each test gets a temporary data folder and a temporary content folder, which SetUp
 * fills with two tables, one stray file and an example build. A start is played by building a
 * scene with its lifecycle off, loading the shipped content and then switching the lifecycle on.
 * The flag, the content folder and the data folder are static state shared by all scenes, so SetUp
 * and TearDown reset them, and tests clear the flag by hand to stand for a new process.
 */
#include "craft/GameFolders.h"

#include "craft/CraftFiles.h"
#include "craft/CraftTestSupport.h"
#include "craft/FirstTimePopup.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <memory>

using ZelvarG::GameFolders;
using craft_test::readFile;
using craft_test::writeFile;
namespace fs = std::filesystem;

namespace {

// Has to be a build that CraftFiles can parse, since FreshInstallation loads the written copy as
// well as comparing its text.
const char* kExample = "{\n  \"name\": \"Example\",\n  \"Parts\": []\n}\n";
// The tables are compared as whole text, never parsed, so only their exact bytes matter here.
const char* kPortuguese = "{\"Build\": \"Construir\"}";
const char* kSpanish = "{\"Build\": \"Construir (es)\"}";

// Relative to the data folder. Nested entries are listed one by one, so a failure names the exact
// level that was not made.
const char* kLayout[] = {
    "Rockets", "Rockets/Saves", "Rockets/Templates", "Rockets/Persistent", "Rockets/Thumbs",
    "Worlds", "Worlds/DefaultWorld", "Worlds/DefaultWorld/SpaceCrafts", "Translations", "GameSettings",
};

class GameFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test left in the statics. It must come before contentFolder is
        // set below, or the reset could undo that setting.
        GameFolders::resetStatics();
        zelvar::DataFolder::set(data.path());
        GameFolders::contentFolder = content.path();
        writeFile(content.path() / "translations" / "portuguese.txt", kPortuguese);
        writeFile(content.path() / "translations" / "spanish.txt", kSpanish);
        // Sits beside the tables with another extension, to show that only the .txt files are
        // taken as translations.
        writeFile(content.path() / "translations" / "notes.md", "not a table");
        writeFile(content.path() / "example" / "Example.build", kExample);
    }
    void TearDown() override {
        // Some tests install a sink that writes into a local vector. It goes first, so nothing
        // logged by the resets below can reach a vector that no longer exists.
        zelvar::Log::setSink({});
        zelvar::DataFolder::reset();
        GameFolders::resetStatics();
    }

    /// One application start: a scene whose folder component and welcome window come to life
    /// together, as a scene load does it.
    struct Start {
        // Owns both objects pointed to below, so they are valid only as long as this Start is
        // kept. A test that calls start() and drops the result destroys that scene at once, which
        // is how an earlier run is played.
        std::unique_ptr<zelvar::Scene> scene;
        zelvar::SceneObject* welcome = nullptr;
        GameFolders* folders = nullptr;
    };
    // Plays one start and returns its scene. With folderNames null the component keeps its own
    // folder list; otherwise the list is replaced before the component wakes.
    Start start(const std::vector<std::string>* folderNames = nullptr) {
        Start s;
        s.scene = std::make_unique<zelvar::Scene>("Menu");
        // With the lifecycle off, adding the component does not wake it yet. The welcome
        // reference, the folder list and the shipped content must all be in place before it is
        // switched on below.
        s.scene->setLifecycleEnabled(false);
        s.welcome = s.scene->createObject("Welcome");
        // Starts hidden, so an active window afterwards can only mean that the folder component
        // opened it.
        s.welcome->setActive(false);
        s.folders = s.scene->createObject("GameFolders")->addComponent<GameFolders>();
        s.folders->Welcome = s.welcome->ref();
        if (folderNames) s.folders->Folders = *folderNames;
        s.folders->loadShippedContent();
        s.scene->setLifecycleEnabled(true);
        return s;
    }

    // Turns a path with forward slashes, relative to the data folder, into a full path. It does
    // not create or check anything.
    fs::path at(const std::string& relative) const { return data.path() / relative; }

    // Both directories are members, so they outlive TearDown, which takes them out of the statics
    // before they are destroyed.
    craft_test::TempFolder data;
    craft_test::TempFolder content;
};

} // namespace

// Names and texts are parallel lists: entry i of one belongs to entry i of the other. The name is
// the file name without .txt, and the expected order is alphabetical.
TEST_F(GameFoldersTest, ShippedContentIsTakenFromTheContentFolder) {
    GameFolders folders;
    folders.loadShippedContent();
    EXPECT_EQ(folders.TranslationsNames, (std::vector<std::string>{"portuguese", "spanish"}));
    EXPECT_EQ(folders.Translations, (std::vector<std::string>{kPortuguese, kSpanish}));
    EXPECT_EQ(folders.ExampleRocket, kExample);

    // The same component loads again from a folder that does not exist. The tables from the first
    // load must be gone, not left over beside an empty source.
    GameFolders::contentFolder = content.path() / "missing";
    folders.loadShippedContent();
    EXPECT_TRUE(folders.Translations.empty());
    EXPECT_TRUE(folders.TranslationsNames.empty());
}

TEST_F(GameFoldersTest, FreshInstallation) {
    Start s = start();
    for (const char* folder : kLayout) EXPECT_TRUE(fs::is_directory(at(folder))) << folder;
    EXPECT_EQ(readFile(at("Translations/portuguese.txt")), kPortuguese);
    EXPECT_EQ(readFile(at("Translations/spanish.txt")), kSpanish);
    // This is the name notes.md would get if it were taken as a table and .txt were added to its
    // full file name.
    EXPECT_FALSE(fs::exists(at("Translations/notes.md.txt")));
    EXPECT_TRUE(s.welcome->activeSelf());
    // Neither the settings profile nor a persistent build exists at this point. Later tests remove
    // one of the two to show which one decides.
    EXPECT_TRUE(GameFolders::firstTimeInGame);
    EXPECT_EQ(readFile(at("Rockets/Persistent/Persistent.build")), kExample);
    ZelvarG::SavedRocket example;
    std::string error;
    EXPECT_TRUE(ZelvarG::CraftFiles::loadFile(at("Rockets/Persistent/Persistent.build"), example, error)) << error;
    EXPECT_FALSE(fs::exists(at("GameSettings/SettingsProfile.txt"))); // the settings manager writes it
}

// Translation tables are overwritten at every start, while all other files of the player stay byte
// for byte the same.
TEST_F(GameFoldersTest, LaterStartRewritesTablesAndKeepsThePlayersFiles) {
    start();
    writeFile(at("GameSettings/SettingsProfile.txt"), "{}");
    writeFile(at("Translations/portuguese.txt"), "changed by the player");
    writeFile(at("Rockets/Persistent/Persistent.build"), "{\"name\":\"Mine\",\"Parts\":[]}");
    writeFile(at("Rockets/Saves/Mine.build"), "saved");
    writeFile(at("Worlds/DefaultWorld/World.info"), "world");
    // Lists every path with its content, so an added, removed or changed file shows up. The
    // Portuguese table is left out because it is the one file expected to change; the Spanish one
    // stays in, as rewriting it gives the same text. Sorting is needed because directory iteration
    // has no fixed order.
    const auto listing = [&] {
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(data.path()))
            if (e.path().filename() != "portuguese.txt") all.push_back(e.path().string() + "=" + (e.is_regular_file() ? readFile(e.path()) : "dir"));
        std::sort(all.begin(), all.end());
        return all;
    };
    // Taken after the player's files are written and before the second start, so any difference
    // comes from that start alone.
    const auto before = listing();

    GameFolders::firstTimeInGame = false; // a new process
    Start s = start();
    EXPECT_EQ(readFile(at("Translations/portuguese.txt")), kPortuguese);
    EXPECT_EQ(listing(), before);
    EXPECT_FALSE(s.welcome->activeSelf());
    EXPECT_FALSE(GameFolders::firstTimeInGame);
}

// The flag describes the whole run and the welcome only one start. Once the profile exists, the
// second scene keeps its window hidden although the flag from the first scene is still true.
TEST_F(GameFoldersTest, FirstStartFlagStaysSetWhileTheApplicationRuns) {
    start();
    writeFile(at("GameSettings/SettingsProfile.txt"), "{}");
    Start next = start(); // the next scene of the same run
    EXPECT_FALSE(next.welcome->activeSelf());
    EXPECT_TRUE(GameFolders::firstTimeInGame);
}

// The persistent build alone does not make a first start: with the profile present, the example is
// put back but the flag stays false and the window hidden.
TEST_F(GameFoldersTest, DeletedPersistentBuildBringsTheExampleBackWithoutTheWelcome) {
    start();
    writeFile(at("GameSettings/SettingsProfile.txt"), "{}");
    fs::remove(at("Rockets/Persistent/Persistent.build"));
    GameFolders::firstTimeInGame = false;
    Start s = start();
    EXPECT_EQ(readFile(at("Rockets/Persistent/Persistent.build")), kExample);
    EXPECT_FALSE(s.welcome->activeSelf());
    EXPECT_FALSE(GameFolders::firstTimeInGame);
}

// The reverse of the test above: the build is there and the profile is not. That counts as a first
// start, yet the player's own build must not be replaced by the example.
TEST_F(GameFoldersTest, MissingSettingsProfileAloneCountsAsFirstStart) {
    start();
    writeFile(at("Rockets/Persistent/Persistent.build"), "{\"name\":\"Mine\",\"Parts\":[]}");
    GameFolders::firstTimeInGame = false;
    Start s = start();
    EXPECT_TRUE(s.welcome->activeSelf());
    EXPECT_TRUE(GameFolders::firstTimeInGame);
    EXPECT_EQ(readFile(at("Rockets/Persistent/Persistent.build")), "{\"name\":\"Mine\",\"Parts\":[]}");
}

TEST_F(GameFoldersTest, FailuresAreLoggedWithThePathAndTheRestGoesOn) {
    std::vector<std::string> errors;
    // Warnings are collected too, because the checks below look for the text of a message and not
    // for its level.
    zelvar::Log::setSink([&](zelvar::LogLevel level, std::string_view line) {
        if (level >= zelvar::LogLevel::Warning) errors.emplace_back(line);
    });
    // A regular file named Rockets makes it impossible to create that directory and everything
    // below it, including the place for the persistent build.
    writeFile(at("Rockets"), "a file where a folder belongs");
    // The refused and the blocked entry come first, so the folders after them prove that a failure
    // does not end the loop.
    const std::vector<std::string> names{"../Outside", "Rockets", "Worlds", "Translations", "GameSettings", "Mods"};
    Start s = start(&names);
    // Leaves two tables against three names, so the direct prepare() call has to report the
    // mismatch as well as the folder failures.
    s.folders->TranslationsNames.push_back("x");
    EXPECT_FALSE(s.folders->prepare());

    EXPECT_TRUE(fs::is_directory(at("Worlds/DefaultWorld/SpaceCrafts")));
    EXPECT_TRUE(fs::is_directory(at("Mods")));
    // "../Outside" would land beside the temporary data folder, so that is where its absence is
    // checked.
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "Outside"));
    EXPECT_TRUE(GameFolders::firstTimeInGame);
    // Looks for a piece of text in any collected line, so the wording around the path may change
    // without breaking the test.
    const auto logged = [&](const std::string& text) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("../Outside"));
    EXPECT_TRUE(logged(at("Rockets").string()));
    EXPECT_TRUE(logged("Persistent.build"));
    EXPECT_TRUE(logged("2 translation tables but 3 names"));
}

// Names and tables pair up by index, and refusing an entry must not shift the rest: "russian" is
// third and still gets the third text, "c". From Translations, "../../escape" would climb one
// level above the data folder.
TEST_F(GameFoldersTest, UnsafeTableNamesAreNotWritten) {
    std::vector<std::string> errors;
    zelvar::Log::setSink([&](zelvar::LogLevel level, std::string_view line) {
        if (level >= zelvar::LogLevel::Error) errors.emplace_back(line);
    });
    GameFolders folders;
    folders.Translations = {"a", "b", "c"};
    folders.TranslationsNames = {"../../escape", "", "russian"};
    EXPECT_FALSE(folders.prepare());
    EXPECT_EQ(readFile(at("Translations/russian.txt")), "c");
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "escape.txt"));
    EXPECT_FALSE(fs::exists(at("Translations/.txt")));
    // Three entries with two refused names give exactly two messages of level Error.
    EXPECT_EQ(errors.size(), 2u);
}

// Without shipped content there is no example text. The persistent file must then be absent, not
// empty, since an empty file would be no readable build; the folders are made all the same.
TEST_F(GameFoldersTest, NoExampleRocketLeavesNoEmptyPersistentBuild) {
    GameFolders::contentFolder = content.path() / "missing";
    start();
    EXPECT_FALSE(fs::exists(at("Rockets/Persistent/Persistent.build")));
    EXPECT_TRUE(fs::is_directory(at("Translations")));
}

// A valid name may hold spaces and letters outside ASCII. The refused ones are empty, climb out,
// contain a separator, match a reserved Windows device name in lower case, begin with a space or
// hold a control character.
TEST_F(GameFoldersTest, NamedFileRefusesUnsafeNames) {
    std::string error;
    auto ok = GameFolders::namedFile(GameFolders::kSavesFolder, "Mk 2 Ракета", ".build", &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(*ok, at("Rockets/Saves/Mk 2 Ракета.build"));
    for (const char* bad : {"", "..", "a/b", "con", " lead", "x\n"}) {
        // Cleared in every round, so a message left by the previous name cannot pass for this one.
        error.clear();
        EXPECT_FALSE(GameFolders::namedFile(GameFolders::kThumbsFolder, bad, ".png", &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(GameFoldersTest, FirstTimePopupGoesBeforeTheFirstFrameUnlessFirstStart) {
    for (bool firstStart : {false, true}) {
        SCOPED_TRACE(firstStart);
        GameFolders::firstTimeInGame = firstStart;
        zelvar::Scene scene;
        zelvar::SceneObject* popup = scene.createObject("Popup");
        popup->addComponent<ZelvarG::FirstTimePopup>();
        // Unlike the raw pointer, this reference can be asked after the object is gone, when it
        // turns false.
        auto ref = popup->ref();
        scene.runUpdate(); // starts run before the first update
        // Without a first start the pop-up is already inactive here, but it is only destroyed by
        // the flush below, so the raw pointer may still be read.
        EXPECT_EQ(popup->activeSelf(), firstStart);
        scene.flushDestroyed();
        EXPECT_EQ(static_cast<bool>(ref), firstStart);
    }
}

TEST_F(GameFoldersTest, PopupSeesTheFlagSetByTheSameScenesFolderComponent) {
    // The pop-up's object is made first, so its component would awake first; it must still see
    // the first start that the folder component detects.
    auto scene = std::make_unique<zelvar::Scene>("Menu");
    // Keeps either component from waking until both exist. Otherwise the pop-up would wake before
    // there is a folder component to set the flag.
    scene->setLifecycleEnabled(false);
    auto popup = scene->createObject("Popup");
    popup->addComponent<ZelvarG::FirstTimePopup>();
    scene->createObject("GameFolders")->addComponent<GameFolders>()->loadShippedContent();
    scene->setLifecycleEnabled(true);
    scene->runUpdate();
    scene->flushDestroyed();
    EXPECT_TRUE(GameFolders::firstTimeInGame);
    EXPECT_TRUE(popup->activeSelf());
}
