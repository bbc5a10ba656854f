// The saved-build browser in a small assembly building made with the game's builders: the scene
// shell, "FileSystem" and the "LoadCrafts" window, over a data folder with a few designs.
#include "assembly/PartCatalogue.h"
#include "craft/ButtonLoadSystem.h"
#include "craft/CraftFiles.h"
#include "craft/CraftTestSupport.h"
#include "craft/LoadButtonScroll.h"
#include "craft/RocketSave.h"
#include "engine/LogCapture.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "scenes/BrowserUi.h"
#include "scenes/ShellUi.h"
#include "shell/ShellFixture.h"
#include "shell/TemplateWindow.h"

#include <filesystem>

using namespace zelvar;
using ZelvarG::LoadButtonScroll;
using ZelvarG::RocketSave;
namespace fs = std::filesystem;

namespace {

// Runs the saved-build browser against real files in a temporary data folder and checks the strip
// of entries, the files and the message windows together. SetUp writes the designs first, then
// registers and loads a small RocketAssembly scene and opens the browser, so the listing finds the
// files in place. Tests act through queued pointer events, direct button presses or calls on
// RocketSave, and run frames where an effect is not immediate. The helpers skip objects waiting to
// be destroyed, so a list can be read in the same frame as a change. Because the data folder and
// several registries are static, the teardown functions reset them.
class BrowserTest : public ShellTest {
protected:
    // Runs once after the last test of the suite, so the catalogue and the prefabs stay loaded
    // from one test to the next.
    static void TearDownTestSuite() {
        ZelvarG::PartCatalogue::resetStatics();
        PrefabLibrary::resetStatics();
    }

    void SetUp() override {
        ShellTest::SetUp();
        RocketSave::resetStatics();
        DataFolder::set(data.path());
        for (const char* f : {"Saves", "Thumbs", "Persistent"}) fs::create_directories(data.path() / "Rockets" / f);
        // The names differ in case on purpose: "Mk" occurs in the first two but not in "mk3",
        // which the search and the sort order rely on.
        for (const char* design : {"Mk2", "RocketMk", "mk3"}) writeDesign(design);
        // This file has the right extension but no readable content, so it must still get an
        // entry. The next one has the wrong extension and must get none.
        craft_test::writeFile(saves() / "broken.build", "{ not a build");
        craft_test::writeFile(saves() / "notes.txt", "not listed");
        Image picture(256, 256, Rgba(1, 0.5f, 0, 1));
        const auto png = picture.encodePng();
        // RocketMk is the one design with a picture, so the listing test sees entries with and
        // without a thumbnail side by side.
        craft_test::writeFile(thumbs() / "RocketMk.png", std::string(png.begin(), png.end()));

        SceneManager::registerScene("RocketAssembly", [](Scene& s) {
            SceneObject* rig = s.createObject("CameraRig");
            SceneObject* cam = s.createObject("Main Camera", rig);
            cam->tag = "MainCamera";
            cam->addComponent<Camera>();
            s.createObject("Construction");
            SceneObject* canvas = ui::DefaultControls::canvas(s);
            ZelvarG::buildSceneShell(s, canvas, "RocketAssembly");
            ui::DefaultControls::inputField(canvas, "RocketName", "Design name");
            ZelvarG::buildFileSystem(s);
            ZelvarG::buildSavedBuildBrowser(s, canvas);
        });
        ASSERT_TRUE(SceneManager::loadScene("RocketAssembly"));
        scene = SceneManager::activeScene();
        frames(1);
        // The scene's find passes over inactive objects, so a null result here shows that the
        // window is closed. The lookup is repeated once the browser is open.
        strip = scene->find("LoadCrafts/LoadCraftsView/LoadCraftsButtons");
        ASSERT_EQ(strip, nullptr) << "the browser starts closed";
        ZelvarG::openSavedBuildBrowser(*scene);
        strip = scene->find("LoadCraftsButtons");
        ASSERT_TRUE(strip);
        scroll = strip->getComponent<LoadButtonScroll>();
        save = scene->find("FileSystem")->getComponent<RocketSave>();
        frames(1);
    }
    void TearDown() override {
        ShellTest::TearDown();
        RocketSave::resetStatics();
        App::resetStatics();
        DataFolder::reset();
    }

    fs::path saves() const { return data.path() / "Rockets" / "Saves"; }
    fs::path thumbs() const { return data.path() / "Rockets" / "Thumbs"; }

    /// A one-part design: a command pod a little above the floor.
    void writeDesign(const std::string& name) {
        ZelvarG::SavedRocket r;
        r.name = name;
        ZelvarG::Parts p;
        p.name = "Command Pod";
        p.id = 1;
        // The height of 1 comes back in the loading test as the height of the camera pivot.
        p.pos = {0, 1, 0};
        p.pctm.push_back({0.5f, 0.5f, 0});
        r.Parts.push_back(p);
        craft_test::writeFile(saves() / (name + ".build"), ZelvarG::CraftFiles::write(r));
    }

    /// The strip's entries that are still there, in order.
    std::vector<SceneObject*> entries() const {
        // A destroyed entry remains a child of the strip until its destruction is carried out, so
        // pending ones are left out.
        std::vector<SceneObject*> out;
        for (SceneObject* e : strip->children())
            if (!e->destroyPending()) out.push_back(e);
        return out;
    }
    // Entries that a search has filtered out are still in the strip but inactive, which is why
    // this list can be shorter than entries().
    std::vector<std::string> shownNames() const {
        std::vector<std::string> out;
        for (SceneObject* e : entries())
            if (e->activeSelf()) out.push_back(nameOf(e));
        return out;
    }
    // An entry's children are addressed by position: 0 takes the selection marker, 1 is the
    // picture and 2 the name. The text can be read even while selection has hidden the name
    // object.
    static std::string nameOf(SceneObject* entry) { return entry->child(2)->getComponent<ui::Text>()->text; }
    // Matches the file name with its extension, such as "Mk2.build", and gives null when there is
    // no such entry.
    SceneObject* entry(const std::string& file) const {
        for (SceneObject* e : entries())
            if (e->name == file) return e;
        return nullptr;
    }
    /// An object of the browser window ("LoadCrafts/..."), open or not, or the named one.
    SceneObject* at(const std::string& path) const {
        // The prefix is cut off because the window is looked up separately: "LoadCrafts/Search"
        // finds the window, open or closed, and then "Search" inside it. A path such as
        // "RocketName" goes straight to the scene, which finds active objects only.
        const std::string window = "LoadCrafts/";
        if (path.rfind(window, 0) != 0) return scene->find(path);
        SceneObject* root = ZelvarG::findObjectIncludingInactive(*scene, "LoadCrafts");
        return root ? root->find(path.substr(window.size())) : nullptr;
    }
    // Reports a missing object with EXPECT, since ASSERT cannot be used in a function that returns
    // a value. The caller then gets null.
    ui::InputField* field(const std::string& path) const {
        SceneObject* o = at(path);
        EXPECT_TRUE(o) << path;
        return o ? o->getComponent<ui::InputField>() : nullptr;
    }
    ui::Button* control(const std::string& path) const {
        SceneObject* o = at(path);
        EXPECT_TRUE(o) << path;
        return o ? o->getComponent<ui::Button>() : nullptr;
    }
    std::vector<SceneObject*> windows() const {
        std::vector<SceneObject*> out;
        for (SceneObject* w : scene->find("Center")->children())
            if (!w->destroyPending()) out.push_back(w);
        return out;
    }
    // Follows child positions downwards: {0, 1} means the second child of the first child. A null
    // object or a missing text gives "<no text>", so the comparison fails with a readable message.
    static std::string textAt(SceneObject* o, std::initializer_list<size_t> path) {
        for (size_t i : path) o = o ? o->child(i) : nullptr;
        auto* t = o ? o->getComponent<ui::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }

    // Runs a frame after each event, so successive moves reach the strip as separate steps of a
    // drag and not as one jump.
    void pointer(InputEvent::Type type, float x, float y = 360) {
        InputEvent e;
        e.type = type;
        e.position = {x, y};
        Input::queueEvent(e);
        frames(1);
    }
    /// Taps the entry as the player would: press, a little movement, the tap itself.
    void tap(SceneObject* e, float pressX, float tapX) {
        // The button is pressed between the last move and the release, so the browser judges tap
        // or drag by the distance from pressX to tapX while the pointer is still down.
        pointer(InputEvent::Type::MouseDown, pressX);
        pointer(InputEvent::Type::MouseMove, tapX);
        e->getComponent<ui::Button>()->press();
        pointer(InputEvent::Type::MouseUp, tapX);
    }
    /// Runs frames for this much game time [s] at the fixed 0.02 s frame.
    void run(double seconds) { frames(int(seconds / 0.02 + 0.5)); }
    float stripX() const { return strip->localPosition().x; }

    craft_test::TempFolder data;
    SceneObject* strip = nullptr;
    LoadButtonScroll* scroll = nullptr;
    RocketSave* save = nullptr;
};

} // namespace

TEST_F(BrowserTest, ListsEverySavedDesignWithItsNameAndThumbnail) {
    std::vector<std::string> files;
    for (SceneObject* e : entries()) files.push_back(e->name);
    // Names sort by character code, capitals before small letters, which puts "broken" and "mk3"
    // after "RocketMk". The text file is absent.
    EXPECT_EQ(files, (std::vector<std::string>{"Mk2.build", "RocketMk.build", "broken.build", "mk3.build"}));
    // A file that cannot be read keeps the template's text and gets no picture.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Mk2", "RocketMk", "Unreadable build", "mk3"}));
    for (SceneObject* e : entries()) {
        SCOPED_TRACE(e->name);
        const auto* shown = e->child(1)->getComponent<ui::Image>();
        const auto& texture = shown->texture;
        // Compares two truth values, so it fails both for a missing picture and for a picture on
        // the wrong entry.
        ASSERT_EQ(texture != nullptr, e->name == "RocketMk.build");
        EXPECT_EQ(shown->color.a, texture ? 1.0f : 0.0f) << "an empty picture area shows nothing";
        if (!texture) continue;
        EXPECT_EQ(texture->width(), 256);
        EXPECT_EQ(texture->height(), 256);
        // The half green written in SetUp is stored in the PNG as the byte 128, hence 128/255 and
        // not exactly 0.5.
        EXPECT_EQ(texture->getPixel(10, 10).g, 128.0f / 255.0f);
    }
    // Laid out left to right, so the strip may scroll until the last one reaches its start.
    EXPECT_EQ(entry("mk3.build")->localPosition().x, 3 * ZelvarG::kBrowserEntrySpacing);
    run(0.6);
    // The limit is negative because the strip moves left to show later entries: four entries leave
    // three spacings to scroll.
    EXPECT_EQ(scroll->limitX, -3 * int(ZelvarG::kBrowserEntrySpacing));

    // Listing again replaces the entries: a design deleted meanwhile is gone, none is doubled.
    fs::remove(saves() / "Mk2.build");
    save->SearchFiles();
    frames(1);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"RocketMk", "Unreadable build", "mk3"}));
    // A saves folder that cannot be listed leaves the list empty.
    fs::remove_all(saves());
    save->SearchFiles();
    frames(1);
    EXPECT_TRUE(entries().empty());
}

TEST_F(BrowserTest, SearchShowsOnlyTheDesignsWhoseNameContainsTheText) {
    ui::InputField* search = field("LoadCrafts/Search");
    ASSERT_TRUE(search);
    struct Case {
        const char* text;
        std::vector<std::string> shown;
        int limit;
    };
    // The limit follows the number of entries shown: two give one spacing, four give three. One
    // match or none gives 0, so an empty result must not turn the limit positive.
    const float step = ZelvarG::kBrowserEntrySpacing;
    for (const Case& c : {Case{"Mk", {"Mk2", "RocketMk"}, -int(step)}, Case{"mk", {"mk3"}, 0},
                          Case{"zzz", {}, 0}, Case{"", {"Mk2", "RocketMk", "Unreadable build", "mk3"}, -3 * int(step)},
                          Case{"Rocket", {"RocketMk"}, 0}}) {
        SCOPED_TRACE(std::string("search \"") + c.text + "\"");
        // The expectations are read without a frame in between, so changing the text has to filter
        // the entries and set the limit at once.
        search->setText(c.text);
        EXPECT_EQ(shownNames(), c.shown);
        EXPECT_EQ(scroll->limitX, c.limit);
    }
}

TEST_F(BrowserTest, DraggingScrollsTheStripWhichCoastsAndIsPulledBackPastItsEnds) {
    const float start = stripX();
    pointer(InputEvent::Type::MouseDown, 700);
    pointer(InputEvent::Type::MouseMove, 650);
    pointer(InputEvent::Type::MouseMove, 600);
    // Read while the pointer is still down: 700 to 600 is 100 pixels to the left, before any
    // coasting adds to it.
    const float held = stripX();
    EXPECT_NEAR(held, start - 100, 1.0f) << "the strip follows the pointer";
    pointer(InputEvent::Type::MouseUp, 600);
    run(1.0);
    EXPECT_LT(stripX(), held - 1) << "released, it coasts on";
    const float resting = stripX();
    run(1.0);
    EXPECT_NEAR(stripX(), resting, 0.5f) << "and comes to rest";

    // Dragged far to the right it springs back to within 300 of its highest place.
    pointer(InputEvent::Type::MouseDown, 100);
    for (float x = 200; x <= 1200; x += 100) pointer(InputEvent::Type::MouseMove, x);
    // Checked before the release, to prove that the drag of 1100 pixels really went past the
    // margin. Otherwise the spring-back check below could pass without any spring-back.
    EXPECT_GT(stripX(), float(scroll->minimX) + 300);
    pointer(InputEvent::Type::MouseUp, 1200);
    run(3.0);
    EXPECT_LE(stripX(), float(scroll->minimX) + 300);
    // The pull must not overshoot past the opposite end either.
    EXPECT_GT(stripX(), float(scroll->limitX) - 300);

    // And dragged far to the left, past the last entry, likewise.
    for (int stroke = 0; stroke < 2; ++stroke) {
        // Each stroke covers 1200 pixels, from 1270 to 70. The first is released so that the
        // pointer can start again at the right, while the second stays held until the overshoot
        // has been read.
        pointer(InputEvent::Type::MouseDown, 1270);
        for (float x = 1170; x > 0; x -= 100) pointer(InputEvent::Type::MouseMove, x);
        if (stroke == 0) pointer(InputEvent::Type::MouseUp, 70);
    }
    EXPECT_LT(stripX(), float(scroll->limitX) - 300);
    pointer(InputEvent::Type::MouseUp, 70);
    run(3.0);
    EXPECT_GE(stripX(), float(scroll->limitX) - 300);
}

TEST_F(BrowserTest, ATapSelectsAnEntryAndADragDoesNot) {
    SceneObject* mk2 = entry("Mk2.build");
    SceneObject* mk3 = entry("mk3.build");
    // The options are still inactive here, so they are looked up through the window object, whose
    // own find reaches inactive children.
    SceneObject* options = scene->find("LoadCrafts")->find("SelectedCraftOptions");
    SceneObject* marker = scroll->Select.get();
    ASSERT_TRUE(options && marker);
    EXPECT_FALSE(options->activeSelf());

    tap(mk2, 400, 411); // 11 pixels: a drag
    EXPECT_FALSE(scroll->SelectedCraft);
    // Ten pixels still count as a tap and eleven do not, so the two calls pin down the limit from
    // both sides.
    tap(mk2, 400, 410);
    EXPECT_EQ(scroll->SelectedCraft.get(), mk2);
    EXPECT_FALSE(mk2->child(2)->activeSelf()) << "the name moves into the rename field";
    EXPECT_EQ(field("LoadCrafts/SelectedCraftOptions/InputName")->text(), "Mk2");
    // The selection and the name change at once, but the options and the marker are checked after
    // a frame has run.
    frames(1);
    EXPECT_TRUE(options->activeSelf());
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_EQ(marker->parent(), mk2->child(0));

    // Five pixels to the left, so movement in the other direction is tolerated as well. Selecting
    // a second entry must also give the first its name back.
    tap(mk3, 300, 295);
    EXPECT_EQ(scroll->SelectedCraft.get(), mk3);
    EXPECT_TRUE(mk2->child(2)->activeSelf());
    EXPECT_FALSE(mk3->child(2)->activeSelf());
    EXPECT_EQ(field("LoadCrafts/SelectedCraftOptions/InputName")->text(), "mk3");
    frames(1);
    EXPECT_EQ(marker->parent(), mk3->child(0));

    scroll->Unselect();
    EXPECT_TRUE(mk3->child(2)->activeSelf());
    EXPECT_FALSE(marker->activeSelf());
}

TEST_F(BrowserTest, WhileOpenItTakesThePointerEverywhereOnTheScreen) {
    // Round the window too, so a click beside it never reaches the parts or the tools behind.
    auto* canvas = scene->find("Canvas")->getComponent<ui::Canvas>();
    // Two opposite corners and a point near one edge of the screen, all beside the window. The
    // same points must hit nothing once the browser is closed, or the building behind would stay
    // blocked.
    const Vec2 beside[] = {{20, 20}, {1270, 710}, {640, 700}};
    for (Vec2 p : beside) EXPECT_TRUE(canvas->raycast(p)) << p.x << ", " << p.y;
    control("LoadCrafts/Close")->press();
    frames(1);
    for (Vec2 p : beside) EXPECT_FALSE(canvas->raycast(p)) << p.x << ", " << p.y;
}

TEST_F(BrowserTest, LoadingReplacesTheConstructionAndClosesTheBrowser) {
    SceneObject* construction = scene->find("Construction");
    // Puts a part into the construction first, so that the test can tell replacing from adding.
    save->InstantiatePart("Fuel Pump", 7, {}, {3, 0, 0}, {});
    ASSERT_EQ(construction->childCount(), 1u);
    SceneObject* old = construction->child(0);
    tap(entry("RocketMk.build"), 500, 500);
    control("LoadCrafts/SelectedCraftOptions/Load")->press();
    EXPECT_FALSE(old->activeSelf()) << "the old parts are out of every search at once";
    EXPECT_FALSE(scene->find("LoadCrafts"));
    EXPECT_TRUE(scene->find("LoadingText"));
    // The old part is inactive straight away but still a child, so the count is taken after a
    // frame has removed it.
    frames(1);
    ASSERT_EQ(construction->childCount(), 1u);
    EXPECT_EQ(construction->child(0)->name, "Command Pod");
    EXPECT_EQ(field("RocketName")->text(), "RocketMk");
    // The camera pivot stands ten units behind the design's centre.
    const Vec3 pivot = scene->find("CameraRig")->position();
    EXPECT_NEAR(pivot.y, 1.0f, 1e-4f);
    EXPECT_NEAR(pivot.z, -10.0f, 1e-4f);
}

TEST_F(BrowserTest, DeletingAsksFirstThenRemovesTheDesignAndItsEntry) {
    // The button is pressed directly although its panel is hidden, which checks that the handler
    // itself copes with having no selection.
    control("LoadCrafts/SelectedCraftOptions/Delete")->press();
    EXPECT_TRUE(windows().empty()) << "nothing to delete without a selection";

    SceneObject* doomed = entry("RocketMk.build");
    tap(doomed, 500, 500);
    frames(1);
    control("LoadCrafts/SelectedCraftOptions/Delete")->press();
    ASSERT_EQ(windows().size(), 1u);
    SceneObject* window = windows()[0];
    EXPECT_EQ(textAt(window, {0, 1}), "Delete build?");
    EXPECT_TRUE(fs::exists(saves() / "RocketMk.build")) << "only the confirmation deletes";

    // Stands for the player's confirmation. The design and its thumbnail must both go, while other
    // designs stay.
    window->getComponent<ZelvarG::TemplateWindow>()->ButtonClick();
    EXPECT_FALSE(fs::exists(saves() / "RocketMk.build"));
    EXPECT_FALSE(fs::exists(thumbs() / "RocketMk.png"));
    EXPECT_TRUE(fs::exists(saves() / "Mk2.build"));
    EXPECT_FALSE(scroll->SelectedCraft);
    // The entry is hidden at once, ahead of the frame in which the list is read again.
    EXPECT_FALSE(doomed->activeSelf());
    frames(1);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Mk2", "Unreadable build", "mk3"}));
    EXPECT_FALSE(scene->find("LoadCrafts")->find("SelectedCraftOptions")->activeSelf());
    EXPECT_TRUE(windows().empty());
}

TEST_F(BrowserTest, RenamingMovesTheDesignButNeverOntoAnotherOrOutOfTheFolder) {
    ui::InputField* newName = field("LoadCrafts/SelectedCraftOptions/InputName");
    ui::Button* rename = control("LoadCrafts/SelectedCraftOptions/Rename");
    SceneObject* e = entry("RocketMk.build");
    // One tap serves the whole test: the entry has to stay selected through successful and refused
    // renames alike.
    tap(e, 500, 500);

    newName->setText("Heavy Lifter");
    rename->press();
    EXPECT_EQ(e->name, "Heavy Lifter.build");
    EXPECT_EQ(nameOf(e), "Heavy Lifter");
    EXPECT_FALSE(fs::exists(saves() / "RocketMk.build"));
    // The file is read back because the design's name is also stored inside it. File name, stored
    // name and thumbnail have to change together.
    ZelvarG::SavedRocket moved;
    std::string error;
    ASSERT_TRUE(ZelvarG::CraftFiles::loadFile(saves() / "Heavy Lifter.build", moved, error)) << error;
    EXPECT_EQ(moved.name, "Heavy Lifter");
    EXPECT_TRUE(fs::exists(thumbs() / "Heavy Lifter.png"));

    // Onto a design that exists: both files stay as they were, and so does the entry, which
    // still stands for its own file.
    const std::string mk2 = craft_test::readFile(saves() / "Mk2.build");
    newName->setText("Mk2");
    rename->press();
    EXPECT_EQ(craft_test::readFile(saves() / "Mk2.build"), mk2);
    EXPECT_TRUE(fs::exists(saves() / "Heavy Lifter.build"));
    EXPECT_EQ(e->name, "Heavy Lifter.build");
    EXPECT_EQ(nameOf(e), "Heavy Lifter");

    // A name that is no file name is refused with the save-error window; the entry keeps its name.
    for (const char* hostile : {"../Escaped", "a/b", "CON", ""}) {
        SCOPED_TRACE(hostile);
        newName->setText(hostile);
        rename->press();
        EXPECT_EQ(e->name, "Heavy Lifter.build");
        ASSERT_FALSE(windows().empty());
        // Takes the last window, as earlier ones may still be open.
        EXPECT_EQ(textAt(windows().back(), {0, 1}), RocketSave::kSaveErrorTitle);
    }
    // "../Escaped" taken from Rockets/Saves would end up here, one folder higher.
    EXPECT_FALSE(fs::exists(data.path() / "Rockets" / "Escaped.build"));
}

TEST_F(BrowserTest, FileErrorsOpenTheErrorWindow) {
    struct Case {
        const char* what;
        std::function<bool()> attempt;
        const char* title;
        const char* text;
    };
    SceneObject* construction = scene->find("Construction");
    // Gives the construction one part, so the count at the end shows that neither failed load
    // cleared it or added to it.
    save->InstantiatePart("Command Pod", 1, {}, {}, {});
    // A missing file and a damaged one lead to the same read error; the refused design name leads
    // to the save error.
    const std::vector<Case> cases = {
        {"unsafe design name",
         [&] {
             field("RocketName")->setText("../outside");
             return save->SaveFile(false);
         },
         RocketSave::kSaveErrorTitle, RocketSave::kSaveErrorText},
        {"damaged build file", [&] { return save->LoadFile("broken.build", false); }, RocketSave::kReadErrorTitle,
         RocketSave::kReadErrorText},
        {"missing build file", [&] { return save->LoadFile("gone.build", false); }, RocketSave::kReadErrorTitle,
         RocketSave::kReadErrorText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing closes the windows between cases, so each case is measured against the count
        // before it and must add exactly one.
        const std::size_t before = windows().size();
        EXPECT_FALSE(c.attempt());
        ASSERT_EQ(windows().size(), before + 1);
        SceneObject* w = windows().back();
        EXPECT_EQ(textAt(w, {0, 0, 0}), "Error");
        EXPECT_EQ(w->child(0)->child(0)->child(0)->getComponent<ui::Text>()->color, Rgba(0.91f, 0.066f, 0.137f, 1));
        EXPECT_EQ(textAt(w, {0, 1}), c.title);
        EXPECT_EQ(textAt(w, {0, 2}), c.text);
        EXPECT_EQ(w->getComponent<ZelvarG::TemplateWindow>()->windowFunction, 0);
    }
    EXPECT_EQ(construction->childCount(), 1u);
}

// Anyone can put a file in the thumbnails folder: only a PNG within the limits becomes a
// picture; anything else shows none and says so in the log.
TEST_F(BrowserTest, AThumbnailThatIsNoSmallPngShowsNoPictureAndALogLine) {
    const auto png = [](int w, int h) {
        const auto bytes = Image(w, h, Rgba(1, 0.5f, 0, 1)).encodePng();
        return std::string(bytes.begin(), bytes.end());
    };
    // The first file is a complete 2 x 2 picture in PPM format, 12 bytes of colour at three per
    // pixel, which is a PNG in name only. The second is a real PNG with few pixels, but its width
    // of 2048 exceeds the limit for one side.
    const struct {
        const char* design;
        std::string thumb;
        const char* reason;
    } cases[] = {
        {"Mk2", "P6\n2 2\n255\n" + std::string(12, '\x40'), "not a PNG"},
        {"mk3", png(2048, 4), "beyond the 1024 x 1024 limit"},
    };
    for (const auto& c : cases) craft_test::writeFile(thumbs() / (std::string(c.design) + ".png"), c.thumb);
    LogCapture log;
    // SetUp listed the designs before these files existed, so they have to be listed again. The
    // log capture starts first, to catch the lines this writes.
    save->SearchFiles();
    frames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design);
        EXPECT_EQ(entry(std::string(c.design) + ".build")->child(1)->getComponent<ui::Image>()->texture, nullptr);
        // Exactly one line per refused picture, and it names the file, so a player can tell which
        // one to replace.
        EXPECT_EQ(log.count(std::string(c.design) + ".png not shown: "), 1);
        EXPECT_EQ(log.count(c.reason), 1);
    }
    // The good thumbnail still appears, so one refused file does not cost the other designs their
    // pictures.
    EXPECT_NE(entry("RocketMk.build")->child(1)->getComponent<ui::Image>()->texture, nullptr);
}
