// The resize bar on real catalogue parts: its fields and sliders in real metres (diameter and
// height, twice the parts' half extents), what it applies and refuses, when it shows, and tanks
// refilled to capacity.
#include "assembly/PartSettingsFixture.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <numbers>
#include <cmath>

using namespace zelvar;
using ZelvarG::pipeManager;
using ZelvarG::VABMode;

namespace {


class ResizeTest : public PartSettingsTest {
protected:
    std::shared_ptr<Mesh> shownMesh(SceneObject* p) {
        return vab(p)->AdaptMesh->object()->getComponent<MeshFilter>()->mesh;
    }
    void typeInto(int row, const std::string& text) {
        click(centreOf(field(row)->object()));
        EXPECT_TRUE(field(row)->isFocused());
        frame({typed(std::string(12, '\b'))});
        frame({typed(text + "\n")});
    }
};

TEST_F(ResizeTest, SelectingAResizablePartShowsItsSizeAndReappliesIt) {
    SceneObject* tank = part("C Fuel Tank", {0, 1, 0}, 1);
    struct Case {
        float width, height;
        const char* widthText;
        const char* heightText;
        float widthSteps, heightSteps;
    } cases[] = {
        {1.25f, 2.0f, "2.5", "4", 2, 4},   // 2.5 m rounds to the even 2
        {0.625f, 1.0f, "1.25", "2", 1, 2}, // 1.25 rounds down
        {0.75f, 1.75f, "1.5", "3.5", 2, 4},
        {2.25f, 3.25f, "4.5", "6.5", 4, 6}, // 4.5 and 6.5 round to even
        {0.1f, 0.3f, "0.2", "0.6", 1, 1},  // below the sliders' range: they stop at their least
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widthText);
        core->Deselect();
        vab(tank)->AdaptObject(c.width, c.height);
        tap(tank);
        EXPECT_EQ(field(0)->text(), c.widthText);
        EXPECT_EQ(field(1)->text(), c.heightText);
        EXPECT_EQ(slider(0)->value(), c.widthSteps);
        EXPECT_EQ(slider(1)->value(), c.heightSteps);
        // Re-applied from the fields, not from the rounded sliders.
        EXPECT_EQ(vab(tank)->Width, c.width);
        EXPECT_EQ(vab(tank)->Height, c.height);
        EXPECT_EQ(vab(tank)->Depth, c.width);
    }
}

TEST_F(ResizeTest, TypedSizesResizeThePart) {
    SceneObject* tank = part("C Fuel Tank", {0, 1, 0}, 1);
    tap(tank);
    frames(2);
    ASSERT_TRUE(bar->activeInHierarchy());
    typeInto(0, "3"); // a 3 m diameter
    EXPECT_FALSE(field(0)->isFocused());
    EXPECT_EQ(slider(0)->value(), 3.0f);
    EXPECT_EQ(vab(tank)->Width, 1.5f);
    expectVec(tank->child(0)->localScale(), {1.5f, 1.0f, 1.5f});
    typeInto(1, "5"); // 5 m tall
    EXPECT_EQ(slider(1)->value(), 5.0f);
    EXPECT_EQ(vab(tank)->Height, 2.5f);
    EXPECT_NEAR(vab(tank)->actualVolume, 2 * std::numbers::pi_v<float> * 1.5f * 1.5f * 2.5f, 1e-3f);
    // The mesh spans the new size: 3 m across, 5 m tall.
    const Bounds b = shownMesh(tank)->bounds();
    EXPECT_NEAR(b.max().y - b.min().y, 5.0f, 0.1f);
    EXPECT_NEAR(b.max().x - b.min().x, 3.0f, 0.1f);
}

TEST_F(ResizeTest, TextThatIsNotAUsableSizeChangesNothing) {
    SceneObject* tank = part("C Fuel Tank", {0, 1, 0}, 1);
    tap(tank);
    const auto mesh = shownMesh(tank);
    const std::vector<float> moles = tank->getComponent<pipeManager>()->fluidContent.moles;
    const float width = vab(tank)->Width, height = vab(tank)->Height;
    const float steps = slider(0)->value();
    const char* bad[] = {"abc", "", "1.5x", " ", "-1", "0", "nan", "inf", "1e40"};
    for (const char* text : bad) {
        for (int row : {0, 1}) {
            SCOPED_TRACE(std::string(text) + " in row " + std::to_string(row));
            field(0)->setTextWithoutNotify("2");
            field(1)->setTextWithoutNotify("2");
            field(row)->setTextWithoutNotify(text);
            core->SetSliderAdaptable(row);
            core->ChangeAdaptablePart();
            EXPECT_EQ(slider(0)->value(), steps);
            EXPECT_EQ(vab(tank)->Width, width);
            EXPECT_EQ(vab(tank)->Height, height);
            EXPECT_EQ(shownMesh(tank), mesh);
            EXPECT_EQ(tank->getComponent<pipeManager>()->fluidContent.moles, moles);
        }
    }
}

TEST_F(ResizeTest, SlidersMoveInWholeMetresWithinTheirRange) {
    SceneObject* tank = part("C Fuel Tank", {0, 1, 0}, 1);
    tap(tank);
    // A slider change writes its value in metres into the field and resizes the part.
    struct SliderCase {
        int row;
        float set, steps;
        const char* text;
    } moves[] = {
        {0, 5, 5, "5"}, {0, 100, 8, "8"}, {0, -3, 1, "1"}, {0, 3.4f, 3, "3"},
        {1, 7, 7, "7"}, {1, 100, 16, "16"}, {1, 2.6f, 3, "3"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.set);
        slider(m.row)->setValue(m.set);
        EXPECT_EQ(slider(m.row)->value(), m.steps);
        EXPECT_EQ(field(m.row)->text(), m.text);
        EXPECT_EQ(m.row == 0 ? vab(tank)->Width : vab(tank)->Height, m.steps * 0.5f);
    }
    // A field's size moves its slider to the nearest whole metre, halves to even, and the
    // slider stops at its ends.
    struct FieldCase {
        const char* text;
        float steps;
    } edits[] = {{"2.5", 2}, {"3.5", 4}, {"4", 4}, {"0.6", 1}, {"40", 8}, {"6.4", 6}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.text);
        field(0)->setTextWithoutNotify(e.text);
        core->SetSliderAdaptable(0);
        EXPECT_EQ(slider(0)->value(), e.steps);
        EXPECT_EQ(field(0)->text(), e.text);
    }

    // Pressed with the mouse at its right end, the width slider takes its largest size.
    frames(2);
    const Rect r = slider(0)->getComponent<ui::RectTransform>()->screenRect();
    click({r.x + r.width - 2, r.center().y});
    EXPECT_EQ(slider(0)->value(), 8.0f);
    EXPECT_EQ(field(0)->text(), "8");
    EXPECT_EQ(vab(tank)->Width, 4.0f);
}

TEST_F(ResizeTest, ATankMadeWhileTheBarIsEmptyKeepsItsSizeAndIsFull) {
    // A part fresh from the palette takes the bar as it stands, and before the first selection
    // the bar holds no size at all.
    SceneObject* tank = part("C Fuel Tank", {0, 1, 0}, 1);
    auto* pm = tank->getComponent<pipeManager>();
    pm->fluidContent.moles = {0.0f};
    const float width = vab(tank)->Width, height = vab(tank)->Height;
    field(0)->setTextWithoutNotify("");
    field(1)->setTextWithoutNotify("");
    ZelvarG::RAUCore::SelectedObject = tank;
    core->ChangeAdaptablePart();
    EXPECT_EQ(vab(tank)->Width, width);
    EXPECT_EQ(vab(tank)->Height, height);
    ASSERT_EQ(pm->fluidContent.moles.size(), 1u);
    EXPECT_NEAR(pm->fluidContent.moles[0], vab(tank)->actualVolume * 100, 1e-2f);
    EXPECT_GT(vab(tank)->actualMass, vab(tank)->Mass);
}

TEST_F(ResizeTest, TanksHoldAHundredMolesPerUnitOfVolume) {
    struct Case {
        const char* name;
        const char* formula;
        float molarMass;
    } tanks[] = {{"C Fuel Tank", "C", 12}, {"N Fuel Tank", "N", 14}};
    int id = 1;
    for (const auto& t : tanks) {
        SCOPED_TRACE(t.name);
        SceneObject* tank = part(t.name, {3.0f * float(id), 1, 0}, id);
        ++id;
        core->Deselect();
        tap(tank);
        field(0)->setTextWithoutNotify("2"); // half extents 1 and 1
        field(1)->setTextWithoutNotify("2");
        core->ChangeAdaptablePart();
        const auto& fc = tank->getComponent<pipeManager>()->fluidContent;
        ASSERT_EQ(fc.moles.size(), 1u);
        EXPECT_NEAR(fc.moles[0], 2 * std::numbers::pi_v<float> * 100, 1e-2f);
        EXPECT_EQ(fc.chemical_formula, std::vector<std::string>{t.formula});
        EXPECT_EQ(fc.temperature, 300.0f);
        EXPECT_NEAR(vab(tank)->actualMass, vab(tank)->Mass + fc.moles[0] * t.molarMass, 1e-1f);

        // Bigger, and the contents follow.
        slider(1)->setValue(8);
        EXPECT_NEAR(fc.moles[0], 2 * std::numbers::pi_v<float> * 4 * 100, 1e-1f);
    }

    // Parts that are not tanks keep their contents: a resizable part without a container, a
    // container that is no tank (and cannot be resized), a solid booster.
    struct Other {
        const char* name;
        std::vector<float> moles;
    } others[] = {{"Nose Cone", {}}, {"Fuel Pump", {0}}, {"Solid Booster Casing", {125}}};
    for (const auto& o : others) {
        SCOPED_TRACE(o.name);
        SceneObject* p = part(o.name, {-3.0f * float(id), 1, 0}, id);
        ++id;
        const float width = vab(p)->Width;
        core->Deselect();
        tap(p);
        field(0)->setTextWithoutNotify("3");
        core->ChangeAdaptablePart();
        if (auto* pm = p->getComponent<pipeManager>()) {
            EXPECT_EQ(pm->fluidContent.moles, o.moles);
            EXPECT_EQ(vab(p)->Width, width) << "not resizable";
        } else {
            EXPECT_EQ(vab(p)->Width, 1.5f);
        }
    }
}

TEST_F(ResizeTest, TheBarShowsForResizableParts) {
    SceneObject* tank = part("C Fuel Tank", {0, 1, 0}, 1);
    SceneObject* cylinder = part("Structural Cylinder", {3, 1, 0}, 2);
    const int tankIndex = catalogue->indexOf("C Fuel Tank");
    const int cylinderIndex = catalogue->indexOf("Structural Cylinder");
    struct Case {
        SceneObject* selected;
        int nextInstantiate;
        bool shown;
    } cases[] = {
        {nullptr, -1, false}, {tank, -1, true},  {cylinder, -1, false},
        {nullptr, tankIndex + 1, true}, {nullptr, cylinderIndex + 1, false}, {nullptr, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selected ? c.selected->name : "nothing") + " " + std::to_string(c.nextInstantiate));
        core->Deselect();
        if (c.selected) tap(c.selected);
        core->NextInstantiate = c.nextInstantiate;
        frame();
        EXPECT_EQ(bar->activeInHierarchy(), c.shown);
    }

    // The bar applies only to a selected resizable part.
    core->Deselect();
    field(0)->setTextWithoutNotify("2");
    field(1)->setTextWithoutNotify("2");
    core->ChangeAdaptablePart();
    tap(cylinder);
    core->ChangeAdaptablePart();
    EXPECT_EQ(vab(cylinder)->Width, 0.625f);
    EXPECT_EQ(vab(tank)->Width, 0.625f);
}

} // namespace
