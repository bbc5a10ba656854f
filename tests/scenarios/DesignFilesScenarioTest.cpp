// A design saved, emptied away, reopened from the browser, renamed and deleted, played by touch
// and by mouse; and names a player might type that must never write outside the saves folder.
#include "craft/CraftFiles.h"
#include "craft/SavedRocket.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/InputField.h"
#include "partbehaviours/pipeManager.h"
#include "scenarios/BuildingScenario.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace zelvar;
namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes, since binary mode keeps line endings untranslated. A file that
// can't be opened yields an empty string, so the failure shows up in the caller's parse.
std::string readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drives the design panel and the file browser through the pointer, then checks the result from
// two sides: the files on disk, and the parts in the scene.
class DesignFiles : public BuildingPlayer {
protected:
    fs::path saves() const { return data / "Rockets" / "Saves"; }
    fs::path thumbs() const { return data / "Rockets" / "Thumbs"; }

    /// Saves under `name` with the design panel, drawing the frames after it for the thumbnail.
    void saveAs(const std::string& name) {
        typeInto("RocketName", name);
        // The hook goes on before the tap because the tap itself runs frames. Without startDrawing
        // the renderer is null, and the save runs undrawn.
        if (renderer) FrameLoop::addHook(renderer.get());
        tap("SaveButton");
        frames(3);
        if (renderer) FrameLoop::removeHook(renderer.get());
        hold(1.0f);
    }
    /// Every record of the file stands for a part in the construction, and the other way round.
    ::testing::AssertionResult fileMatchesScene(const fs::path& file) const {
        ZelvarG::SavedRocket rocket;
        std::string error;
        if (!ZelvarG::CraftFiles::read(readWhole(file), rocket, error)) return ::testing::AssertionFailure() << error;
        const auto live = parts();
        // Equal counts plus a part found for each record make the match hold both ways, given that
        // ids are unique.
        if (rocket.Parts.size() != live.size())
            return ::testing::AssertionFailure() << rocket.Parts.size() << " records for " << live.size() << " parts";
        const SceneObject* root = scene->find("Construction");
        for (const auto& r : rocket.Parts) {
            SceneObject* p = nullptr;
            for (SceneObject* q : live)
                if (vab(q)->id == r.id) p = q;
            if (!p) return ::testing::AssertionFailure() << "no part with id " << r.id;
            if (p->name != r.name) return ::testing::AssertionFailure() << r.id << ": " << r.name << " vs " << p->name;
            // Records hold positions relative to the Construction object, so the part's world
            // position is brought into that frame before comparing.
            if ((root->inverseTransformPoint(p->position()) - r.pos).magnitude() > 1e-3f)
                return ::testing::AssertionFailure() << r.name << " is not where its record puts it";
            if (r.id_connected != vab(p)->id_connected) return ::testing::AssertionFailure() << r.name << ": other links";
            // Only parts with TankColor set need this record. The size is tested first, so pctm[0]
            // is never read from an empty list; width and height must come back exactly, without a
            // tolerance.
            if (vab(p)->TankColor && (r.pctm.size() != 1 || r.pctm[0].PaintStyle != vab(p)->TankPaint ||
                                      r.pctm[0].Width != vab(p)->Width || r.pctm[0].Height != vab(p)->Height))
                return ::testing::AssertionFailure() << r.name << ": size or paint differ";
            if (auto* c = p->getComponent<ZelvarG::pipeManager>();
                c && (r.piping.size() != 1 || r.piping[0].originPipeEnd_id != c->originPipeEnd_id ||
                      r.piping[0].endPipeOrigin_id != c->endPipeOrigin_id))
                return ::testing::AssertionFailure() << r.name << ": pipes differ";
        }
        return ::testing::AssertionSuccess();
    }
    // Identity of a design without its layout: the multiset counts two parts of the same name
    // twice, and the ids must survive a reload too. Positions and links are left to
    // fileMatchesScene.
    struct Summary {
        std::multiset<std::string> names;
        std::set<int> ids;
        bool operator==(const Summary&) const = default;
    };
    Summary summary() const {
        Summary s;
        for (SceneObject* p : parts()) {
            s.names.insert(p->name);
            s.ids.insert(vab(p)->id);
        }
        return s;
    }
    SceneObject* entry(const std::string& file) const {
        SceneObject* strip = scene->find("LoadCraftsButtons");
        SceneObject* e = strip ? strip->find(file) : nullptr;
        // An entry that is inactive or already marked for destruction counts as gone, so callers
        // can ask soon after a delete.
        return e && e->activeInHierarchy() && !e->destroyPending() ? e : nullptr;
    }
    void tapEntry(const std::string& file) {
        SceneObject* e = entry(file);
        // A failed ASSERT leaves only this helper, before the null entry is used; the calling test
        // carries on.
        ASSERT_TRUE(e) << "no browser entry " << file;
        tap(e->getComponent<ui::RectTransform>()->screenRect().center());
    }
};

// One design goes through all stages in order, each relying on the file and browser state the last
// one left.
TEST_P(DesignFiles, SaveEmptyReopenRenameDelete) {
    // Must come before the building opens. Where no window can be made, only the thumbnail checks
    // are skipped.
    const bool drawing = startDrawing();
    openBuilding();
    closeWindows();
    // The example rocket the first start put in the building, with a pipe-free stack of parts.
    ASSERT_GT(parts().size(), 3u);
    const Summary built = summary();

    saveAs("Moon Hopper");
    const fs::path file = saves() / "Moon Hopper.build";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(fileMatchesScene(file));
    EXPECT_TRUE(scene->findObjectsOfType<ZelvarG::TemplateWindow>().empty()) << "no error window";
    if (drawing) {
        auto png = Image::loadPng((thumbs() / "Moon Hopper.png").string());
        ASSERT_TRUE(png) << "no thumbnail";
        EXPECT_EQ(png->width(), 256);
        EXPECT_EQ(png->height(), 256);
        std::set<uint32_t> shades;
        for (int y = 0; y < 256; y += 2)
            for (int x = 0; x < 256; x += 2) {
                const uint8_t* px = png->pixel(x, y);
                // Each channel keeps its top 5 bits, packed into a 15-bit key: (200, 100, 50)
                // gives 25, 12, 6 and so 25990. A red of 203 also gives 25, so slight noise adds
                // few shades to a flat picture.
                shades.insert(uint32_t(px[0] >> 3) << 10 | uint32_t(px[1] >> 3) << 5 | uint32_t(px[2] >> 3));
            }
        EXPECT_GT(shades.size(), 20u) << "the thumbnail is blank";
    }

    newDesign();
    EXPECT_TRUE(parts().empty());

    // Reopened from the browser.
    tap("LoadButton");
    hold(0.6f);
    ASSERT_TRUE(object("LoadCrafts"));
    tapEntry("Moon Hopper.build");
    tap("Load");
    hold(0.5f);
    // Ids are compared as well as names, so loading has to restore the saved ids instead of
    // handing out new ones.
    EXPECT_EQ(summary(), built) << "the same parts came back";
    EXPECT_TRUE(fileMatchesScene(file));
    EXPECT_FALSE(scene->find("LoadCrafts")) << "loading closes the browser";
    EXPECT_EQ(scene->find("RocketName")->getComponent<ui::InputField>()->text(), "Moon Hopper");

    // Renamed: the file, its thumbnail and the name inside go with it.
    tap("LoadButton");
    hold(0.6f);
    // The entry is tapped first to choose which file the new name and the Rename button apply to.
    tapEntry("Moon Hopper.build");
    typeInto("InputName", "Sky Lark");
    tap("Rename");
    frames(2);
    EXPECT_FALSE(fs::exists(file));
    const fs::path renamed = saves() / "Sky Lark.build";
    ASSERT_TRUE(fs::exists(renamed));
    ZelvarG::SavedRocket record;
    std::string error;
    ASSERT_TRUE(ZelvarG::CraftFiles::read(readWhole(renamed), record, error)) << error;
    // The name is also stored inside the file, so moving the file alone would not pass.
    EXPECT_EQ(record.name, "Sky Lark");
    if (drawing) {
        EXPECT_TRUE(fs::exists(thumbs() / "Sky Lark.png"));
        EXPECT_FALSE(fs::exists(thumbs() / "Moon Hopper.png"));
    }
    EXPECT_TRUE(entry("Sky Lark.build"));

    // Deleted, after the confirmation.
    tap("Delete");
    hold(0.5f);
    auto windows = scene->findObjectsOfType<ZelvarG::TemplateWindow>();
    ASSERT_EQ(windows.size(), 1u);
    // Function 3 marks the delete question, where newDesign expects 2, so the tap below confirms
    // the right window.
    EXPECT_EQ(windows[0]->windowFunction, 3);
    tap(mainButton(windows[0]));
    frames(2);
    EXPECT_FALSE(fs::exists(renamed));
    EXPECT_FALSE(fs::exists(thumbs() / "Sky Lark.png"));
    EXPECT_FALSE(entry("Sky Lark.build"));
    EXPECT_EQ(summary(), built) << "deleting the file leaves the construction alone";
}

TEST_P(DesignFiles, HostileNamesNeverWriteOutsideTheSavesFolder) {
    openBuilding();
    closeWindows();
    ASSERT_FALSE(parts().empty());
    // Lists regular files only, relative to the data folder, so the paths compare directly with
    // Rockets/Saves.
    auto filesNow = [&] {
        std::set<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(data.path()))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), data.path()));
        return out;
    };
    // Taken once, ahead of the loop, so a stray file from one name is still reported under the
    // names after it.
    const std::set<fs::path> before = filesNow();
    // Among these are steps to the parent folder with either slash, a subfolder, a device name
    // reserved on Windows, and a name longer than the 255 characters common file systems allow.
    const std::string hostile[] = {"../x", "a/b", "", "CON", std::string(300, 'n'), "..", "x\\..\\y"};
    for (const std::string& name : hostile) {
        SCOPED_TRACE("name \"" + name.substr(0, 20) + "\"");
        saveAs(name);
        closeWindows(); // a refused name says so in a window
        for (const fs::path& f : filesNow()) {
            if (before.count(f)) continue;
            // Only build files straight in the saves folder (and thumbnails beside theirs).
            EXPECT_EQ(f.parent_path(), fs::path("Rockets") / "Saves") << f;
            EXPECT_EQ(f.extension(), ".build") << f;
        }
        // This spot lies outside the data folder, where filesNow doesn't look, so it needs its own
        // check.
        EXPECT_FALSE(fs::exists(data.path().parent_path() / "x.build"));
        EXPECT_FALSE(fs::exists(data / "Rockets" / "x.build"));
        // An empty folder made for "a/b" would not appear in filesNow, which skips directories.
        EXPECT_FALSE(fs::exists(saves() / "a"));
    }
    EXPECT_FALSE(parts().empty()) << "the design survived every refusal";
}

// Runs each test twice, with the suffix Touch or Mouse from pointerName.
INSTANTIATE_TEST_SUITE_P(Pointers, DesignFiles, ::testing::Values(PointerKind::Finger, PointerKind::Mouse), pointerName);

} // namespace
