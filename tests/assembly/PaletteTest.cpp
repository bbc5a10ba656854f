// The part palette: tabs made from the catalogue, tab switching, the information panel and the
// palette button's press and release, driven through the event system.
#include "assembly/PaletteFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace zelvar;
using ZelvarG::ChangePartSelection;
using ZelvarG::PInstantiate;

namespace {

// Drives the part palette with presses, holds, slides and releases, and reads the result from the
// palette, the assembly core and the scene. Tests on this fixture run once for each value of the
// parameter, which picks the kind of pointer; those on the plain base check how the grids are
// filled. The state that ties them together is NextInstantiate, which holds the choice, and
// ItemSelectedID, which says where the frame around the choice belongs. The frame itself is read
// after a further frame has run.
class PaletteInput : public PaletteTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that the set-up already runs with the chosen kind of
        // pointer.
        touch = GetParam();
        PaletteTest::SetUp();
    }
};


TEST_F(PaletteTest, TabsListTheirOwnPartsAndTabZeroTheBasicOnesInCatalogueOrder) {
    struct Case {
        const char* part;
        std::vector<int> tabs; // where its button is, one button each
    };
    // C Fuel Tank and Structural Cylinder are basic parts, N Fuel Tank and Girder are not.
    for (const Case& c : {Case{"C Fuel Tank", {0, 2}}, Case{"Structural Cylinder", {0, 3}}, Case{"N Fuel Tank", {2}},
                          Case{"Girder", {3}}, Case{"Lifter Engine", {0, 1}}}) {
        SCOPED_TRACE(c.part);
        for (int tab = 0; tab < ChangePartSelection::kTabs; ++tab) {
            auto names = buttonNames(tab);
            // Counting, not just finding, catches a part that is listed twice in one tab.
            const auto n = std::count(names.begin(), names.end(), c.part);
            const bool listed = std::find(c.tabs.begin(), c.tabs.end(), tab) != c.tabs.end();
            EXPECT_EQ(n, listed ? 1 : 0) << "tab " << tab;
        }
    }
    for (int tab = 0; tab < ChangePartSelection::kTabs; ++tab) {
        SCOPED_TRACE(tab);
        // Starts below the first index, so part 0 passes. The strict comparison further down
        // refuses a repeated part as well as a wrong order.
        int last = -1;
        ASSERT_GT(grid(tab)->childCount(), 0u);
        for (SceneObject* b : grid(tab)->children()) {
            // Part is the zero-based place in the catalogue, so it indexes the names and the
            // sprites directly.
            const int k = b->getComponent<PInstantiate>()->Part;
            EXPECT_GT(k, last) << "catalogue order";
            last = k;
            EXPECT_EQ(catalogue->part(std::size_t(k))->name, b->name);
            EXPECT_EQ(b->child(0)->getComponent<ui::Image>()->texture, catalogue->PartsSprites[std::size_t(k)]);
            EXPECT_EQ(b->child(1)->getComponent<ui::Text>()->text, b->name);
            // The button keeps the catalogue's name; its label is translated for display.
            EXPECT_EQ(b->child(1)->tag, "TranslatableText");
        }
    }
    // Only the first tab shows, with a backdrop of one 90-unit row per button.
    EXPECT_TRUE(grid(0)->activeSelf());
    for (int tab = 1; tab < ChangePartSelection::kTabs; ++tab) EXPECT_FALSE(grid(tab)->activeInHierarchy());
    // The height follows the number of buttons: five of them give 90 by 450.
    EXPECT_EQ(palette->Background->sizeDelta, (Vec2{90, 90.0f * float(grid(0)->childCount())}));
    // Buttons stand in rows: each lower on the screen than the one before.
    float previous = 1e9f;
    for (SceneObject* b : grid(0)->children()) {
        // Screen y grows upwards, so a lower row has the smaller y. The huge start value lets the
        // first button pass.
        EXPECT_LT(centre(b).y, previous);
        previous = centre(b).y;
    }
}

TEST_F(PaletteTest, ABasicPartOfTabZeroGetsOneButtonThere) {
    // A catalogue of three: basic in tab 0, basic in tab 2, plain in tab 1.
    auto small = std::make_shared<ZelvarG::PartsList>();
    // Borrows the first three real templates with their icons. The lists run in parallel, so each
    // needs one entry per part.
    for (int k = 0; k < 3; ++k) {
        small->Parts.push_back(catalogue->Parts[std::size_t(k)]);
        small->PartsSprites.push_back(catalogue->PartsSprites[std::size_t(k)]);
        small->PartsDescription.push_back("");
    }
    // Part 0 is basic and already belongs to tab 0, the case where adding basic parts to tab 0
    // could list it twice.
    small->PartsType = {0, 2, 1};
    small->IsBasicPart = {true, true, false};

    SceneObject* root = scene->createObject("Small palette");
    SceneObject* items = scene->createObject("Items", root);
    // The palette finds a tab's grid by its place among the children, so the equal names do no
    // harm, but there must be one for each tab.
    for (int t = 0; t < ChangePartSelection::kTabs; ++t) scene->createObject("Grid", items);
    auto* p = root->addComponent<ChangePartSelection>();
    p->PL = small;
    p->ItemsGrid = items;
    p->ButtonPrefab = palette->ButtonPrefab;
    frames(1);

    auto parts = [&](int tab) {
        std::vector<int> out;
        for (SceneObject* b : items->child(std::size_t(tab))->children()) out.push_back(b->getComponent<PInstantiate>()->Part);
        return out;
    };
    // Part 0 comes from its own tab and part 1 from its basic flag. Part 1 then shows again in tab
    // 2, while part 2, which is not basic, is in tab 1 alone.
    EXPECT_EQ(parts(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(parts(1), (std::vector<int>{2}));
    EXPECT_EQ(parts(2), (std::vector<int>{1}));
    EXPECT_TRUE(parts(3).empty());
    EXPECT_TRUE(parts(4).empty());
}

TEST_P(PaletteInput, ATabButtonSwitchesTheGridClearsTheChoiceAndMovesTheFrame) {
    // Eraser mode first: a tab change ends it.
    press(centre(palette->Eraser.get()));
    release(centre(palette->Eraser.get()));
    // NextInstantiate codes the choice: 0 is the eraser, k + 1 is catalogue part k, and -1 means
    // that nothing is chosen.
    ASSERT_EQ(core->NextInstantiate, 0);

    SceneObject* tab2 = palette->GridPart[2].get();
    press(centre(tab2));
    release(centre(tab2));
    EXPECT_EQ(palette->SGP, 2);
    EXPECT_EQ(palette->TargetPart.get(), tab2);
    EXPECT_FALSE(grid(0)->activeSelf());
    EXPECT_TRUE(grid(2)->activeSelf());
    EXPECT_EQ(core->NextInstantiate, -1);
    EXPECT_EQ(palette->Background->sizeDelta, (Vec2{90, 90.0f * float(grid(2)->childCount())}));
    EXPECT_EQ(palette->GridPart[0]->child(0)->getComponent<ui::Image>()->color, ChangePartSelection::kTabIdle);
    EXPECT_EQ(tab2->child(0)->getComponent<ui::Image>()->color, ChangePartSelection::kTabChosen);
    // Zero or more is the place of a button in the grid shown, -1 is the eraser and -2 is no item
    // at all. After a tab change the first button is marked.
    EXPECT_EQ(ChangePartSelection::ItemSelectedID, 0);
    frames(1);
    ASSERT_TRUE(palette->ItemSelected->activeInHierarchy());
    EXPECT_EQ(palette->ItemSelected->parent(), grid(2)->child(0));
    // Over the button on the screen, too.
    EXPECT_LT((centre(palette->ItemSelected.get()) - centre(grid(2)->child(0))).magnitude(), 1.0f);

    // The tab already shown: nothing changes.
    ChangePartSelection::ItemSelectedID = -2;
    press(centre(tab2));
    release(centre(tab2));
    // A real switch sets this to 0, as seen above, so the -2 planted before the press survives
    // only if the second press is ignored.
    EXPECT_EQ(ChangePartSelection::ItemSelectedID, -2);
    EXPECT_TRUE(grid(2)->activeSelf());
}

TEST_P(PaletteInput, HoldingAPartButtonShowsItsInformationWhileThePointerStaysOnThePalette) {
    const int k = catalogue->indexOf("C Fuel Tank");
    SceneObject* b = button(0, "C Fuel Tank");
    press(centre(b));
    // The press alone makes the choice. The offset by one keeps part 0 apart from the eraser's 0.
    EXPECT_EQ(core->NextInstantiate, k + 1);
    EXPECT_EQ(ChangePartSelection::ItemSelectedID, b->siblingIndex());
    // The two holds add up to 0.54 s, so the checks stand on either side of the half second.
    hold(0.44f);
    EXPECT_FALSE(core->ViewItem->activeSelf()) << "not before half a second";
    hold(0.1f);
    ASSERT_TRUE(core->ViewItem->activeSelf());
    SceneObject* texts = core->ViewItem->child(0);
    EXPECT_EQ(texts->child(0)->getComponent<ui::Text>()->text, "C Fuel Tank");
    EXPECT_EQ(texts->child(1)->getComponent<ui::Text>()->text, catalogue->PartsDescription[std::size_t(k)]);
    EXPECT_EQ(texts->child(2)->getComponent<ui::Text>()->text, "Mass: 0.3T"); // 300 kg
    EXPECT_EQ(core->ViewItem->child(1)->child(0)->getComponent<ui::Image>()->texture,
              catalogue->PartsSprites[std::size_t(k)]);
    EXPECT_TRUE(parts().empty()) << "nothing is made while the pointer stays on the palette";
    EXPECT_TRUE(core->AdaptableSettingsBar->activeSelf()) << "the chosen tank can be resized";

    // Off the palette the panel goes and the part comes.
    slide(centre(b), {700, 300}, 3);
    EXPECT_FALSE(core->ViewItem->activeSelf());
    // The part appears during the slide, before the release.
    EXPECT_EQ(parts().size(), 1u);
    release({700, 300});
    EXPECT_EQ(core->NextInstantiate, -2);
    EXPECT_EQ(ChangePartSelection::ItemSelectedID, -2);
    EXPECT_FALSE(core->AdaptableSettingsBar->activeSelf());
}

TEST_P(PaletteInput, ATapOnAPartButtonMakesNothingAndSelectsNothingBehindThePalette) {
    SceneObject* b = button(0, "Fin");
    const Vec2 at = centre(b);
    // A part in the scene right behind the button.
    SceneObject* behind = place("Structural Cylinder", 1, camera->screenToWorldPoint({at.x, at.y, 8.0f}));
    frames(1);
    press(at);
    EXPECT_EQ(core->NextInstantiate, catalogue->indexOf("Fin") + 1);
    // Far below the half second of the information panel, so this counts as a tap.
    hold(0.06f);
    release(at);
    frames(1);
    EXPECT_EQ(core->NextInstantiate, -2);
    EXPECT_EQ(ChangePartSelection::ItemSelectedID, -2);
    EXPECT_FALSE(palette->ItemSelected->activeSelf());
    // The one part is the one placed behind the button; the tap has added none.
    EXPECT_EQ(parts().size(), 1u);
    EXPECT_FALSE(ZelvarG::RAUCore::SelectedObject) << "the tap was on the palette, not on " << behind->name;
}

TEST_P(PaletteInput, TheEraserButtonTogglesEraserMode) {
    SceneObject* eraser = palette->Eraser.get();
    press(centre(eraser));
    EXPECT_EQ(core->NextInstantiate, -1) << "the eraser acts on release";
    release(centre(eraser));
    EXPECT_EQ(core->NextInstantiate, 0);
    EXPECT_EQ(ChangePartSelection::ItemSelectedID, -1);
    frames(1);
    EXPECT_TRUE(palette->ItemSelected->activeInHierarchy());
    EXPECT_EQ(palette->ItemSelected->parent(), eraser);

    press(centre(eraser));
    release(centre(eraser));
    frames(1);
    // Leaving eraser mode gives -1, not the -2 that letting go of a part button leaves.
    EXPECT_EQ(core->NextInstantiate, -1);
    EXPECT_EQ(ChangePartSelection::ItemSelectedID, -2);
    EXPECT_FALSE(palette->ItemSelected->activeInHierarchy());

    // A part button pressed in eraser mode chooses its part instead.
    press(centre(eraser));
    release(centre(eraser));
    press(centre(button(0, "Fin")));
    // Checked before the release, which would set the choice back to -2.
    EXPECT_EQ(core->NextInstantiate, catalogue->indexOf("Fin") + 1);
    release(centre(button(0, "Fin")));
}

// Bool() yields false and true, so each TEST_P above runs twice, with inputName making the suffix
// of the test's name.
INSTANTIATE_TEST_SUITE_P(Pointer, PaletteInput, ::testing::Bool(), inputName);

} // namespace
