// A build file that cannot be read is never destroyed by the saves that follow: it is moved
// aside, and what did load can be saved.
#include "craft/RocketSaveFixture.h"

using namespace zelvar;
using ZelvarG::CraftFiles;
using ZelvarG::SavedRocket;
namespace fs = std::filesystem;

namespace {

/// The files of `folder` that were kept aside from `stem`, with their content.
std::vector<std::string> keptAside(const fs::path& folder, const std::string& stem) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(stem + ".damaged-") && name.ends_with(".build"))
            out.push_back(craft_test::readFile(e.path()));
    }
    return out;
}

} // namespace

TEST_F(RocketSaveTest, AnUnreadablePersistentBuildIsKeptAsideBeforeAnySaveReplacesOrDeletesIt) {
    buildRocket();
    ASSERT_TRUE(save->SaveFile(true));
    const std::string good = craft_test::readFile(persistent());
    clearConstruction();
    const fs::path folder = persistent().parent_path();
    struct Case {
        const char* what;
        std::string text;
    };
    for (const Case& c : {Case{"not JSON", "{\"name\": \"x\", \"Parts\": ["}, Case{"NUL and garbage", good + '\0' + "zz"},
                          Case{"absurd moles", [&] {
                                   SavedRocket r = readBuild(persistent());
                                   r.Parts[1].fluid[0].moles[0] = 3.4e38f;
                                   return CraftFiles::write(r);
                               }()}}) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
        craft_test::writeFile(persistent(), c.text);
        LogCapture log;
        EXPECT_FALSE(save->LoadFile("Persistent", true));
        EXPECT_EQ(keptAside(folder, "Persistent"), std::vector<std::string>{c.text});
        EXPECT_EQ(log.count("kept the damaged file"), 1) << "the new name is in the log";
        ASSERT_EQ(save->KeptAside.size(), 1u);
        EXPECT_TRUE(fs::exists(save->KeptAside.back()));
        save->KeptAside.clear();
        // The empty construction's save on leaving would delete it; the copy stays.
        EXPECT_FALSE(save->SaveFile(true));
        EXPECT_EQ(keptAside(folder, "Persistent"), std::vector<std::string>{c.text});
    }
}

TEST_F(RocketSaveTest, AfterALoadThatStoppedHalfWayThePartsOnScreenCanBeSaved) {
    buildRocket();
    ASSERT_TRUE(save->SaveFile(true));
    SavedRocket r = readBuild(persistent());
    clearConstruction();
    r.Parts[1].pctm[0].PaintStyle = 99; // the tank fails after the engine and the tank are made
    const std::string damaged = CraftFiles::write(r);
    craft_test::writeFile(persistent(), damaged);

    EXPECT_FALSE(save->LoadFile("Persistent", true));
    ASSERT_EQ(construction->childCount(), 2u);
    EXPECT_EQ(keptAside(persistent().parent_path(), "Persistent"), std::vector<std::string>{damaged});
    LogCapture log;
    ASSERT_TRUE(save->SaveFile(true)) << "the tank's link to the pump that was never made is dropped";
    EXPECT_EQ(log.count(std::string("RocketSave: ") + ZelvarG::RocketSave::kSaveErrorTitle), 0);
    const SavedRocket saved = readBuild(persistent());
    ASSERT_EQ(saved.Parts.size(), 2u);
    EXPECT_EQ(saved.Parts[1].id_connected, std::vector<int>{1});
}

TEST_F(RocketSaveTest, ADesignThatCannotBeReadIsKeptAsideWhenASaveWouldReplaceIt) {
    buildRocket();
    name->setText("Good");
    ASSERT_TRUE(save->SaveFile(false));
    SavedRocket r = readBuild(saves() / "Good.build");
    r.Parts[1].pctm[0].PaintStyle = 99;
    const std::string partly = CraftFiles::write(r);
    craft_test::writeFile(saves() / "Good.build", partly);
    craft_test::writeFile(saves() / "Other.build", "garbage");
    clearConstruction();

    // Half loaded: the design stays where it is until the player saves over it.
    EXPECT_FALSE(save->LoadFile("Good.build", false));
    EXPECT_EQ(craft_test::readFile(saves() / "Good.build"), partly);
    EXPECT_TRUE(keptAside(saves(), "Good").empty());
    EXPECT_EQ(name->text(), "Good");
    ASSERT_TRUE(save->SaveFile(false));
    EXPECT_EQ(keptAside(saves(), "Good"), std::vector<std::string>{partly});
    EXPECT_EQ(readBuild(saves() / "Good.build").Parts.size(), 2u);
    // Saved again: the file is the player's own now, nothing more is kept.
    ASSERT_TRUE(save->SaveFile(false));
    EXPECT_EQ(keptAside(saves(), "Good").size(), 1u);

    // Unreadable from the start.
    name->setText("Other");
    ASSERT_TRUE(save->SaveFile(false));
    EXPECT_EQ(keptAside(saves(), "Other"), std::vector<std::string>{"garbage"});
}
