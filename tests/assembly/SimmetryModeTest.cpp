/*
 * Tests of a button that steps the assembly core's shared subdivision count, and of the tool bar
 * that switches the shared current tool. Results are read from static fields of RAUCore and
 * SimmetryMode as well as from the button's own icon texture. Because those statics outlive a
 * scene, the fixture resets SimmetryMode before it creates the button and again before the base
 * tear-down.
 */
#include "assembly/AssemblyFixture.h"
#include "assembly/SelectTool.h"
#include "assembly/SimmetryMode.h"
#include "engine/render/Texture.h"

using namespace zelvar;
using ZelvarG::RAUCore;
using ZelvarG::SimmetryMode;

namespace {

class SimmetryModeTest : public AssemblyTest {
protected:
    void SetUp() override {
        AssemblyTest::SetUp();
        SimmetryMode::resetStatics();
        button = scene->createObject("Simmetry")->addComponent<SimmetryMode>();
    }
    void TearDown() override {
        SimmetryMode::resetStatics();
        AssemblyTest::TearDown();
    }
    SimmetryMode* button = nullptr;
};

TEST_F(SimmetryModeTest, PressesCycleTheSubdivisionAndRedrawTheIcon) {
    // Five presses make a full round: four raise the count to 5 and the fifth wraps it to 1.
    for (int expected : {2, 3, 4, 5, 1}) {
        button->ChangeSimmetry();
        EXPECT_EQ(RAUCore::subdivisionQuantity, expected);
        ASSERT_TRUE(button->icon);
        EXPECT_EQ(button->icon->width(), expected);
        EXPECT_EQ(button->icon->height(), expected);
        EXPECT_EQ(button->icon->filterMode(), FilterMode::Point);
        EXPECT_TRUE(button->icon->mipmaps());
    }
    EXPECT_EQ(button->icon->getPixel(0, 0).a, 1.0f) << "one opaque white pixel for N = 1";
    EXPECT_EQ(button->icon->getPixel(0, 0).r, 1.0f);
}

TEST_F(SimmetryModeTest, IconIsADiagonalRamp) {
    button->SwitchSimmetry(2);
    ASSERT_EQ(RAUCore::subdivisionQuantity, 3);
    struct Case {
        int x, y;
        float g;
    };
    // With N = 3 the grey level is (x + y) / (2 * (N - 1)), so pixel (2, 1) gives 3 / 4 = 0.75.
    // Alpha follows the same ramp, and the tolerance is one 8-bit step.
    for (const Case& c : {Case{2, 2, 1.0f}, Case{0, 0, 0.0f}, Case{1, 0, 0.25f}, Case{2, 1, 0.75f}}) {
        Rgba p = button->icon->getPixel(c.x, c.y);
        for (float ch : {p.r, p.g, p.b, p.a}) EXPECT_NEAR(ch, c.g, 1.0f / 255);
    }
}

TEST_F(SimmetryModeTest, OutOfRangeSwitchKeepsTheCountButRedraws) {
    button->SwitchSimmetry(3);
    auto before = button->icon;
    button->SwitchSimmetry(7);
    EXPECT_EQ(SimmetryMode::SimmetryQuantity, 4);
    EXPECT_EQ(RAUCore::subdivisionQuantity, 4);
    EXPECT_NE(button->icon, before);
    // The next press steps on from the stored choice: 7 wraps to 0.
    button->ChangeSimmetry();
    EXPECT_EQ(RAUCore::subdivisionQuantity, 1);
}

TEST_F(SimmetryModeTest, ReopeningTheBuildingResetsTheCountButNotTheChoice) {
    button->ChangeSimmetry();
    button->ChangeSimmetry();
    // Two presses left choice 2 and count 3. The core's start puts only the count back to 1, so
    // the next press goes to choice 3 and count 4, not to count 2.
    core->setEnabled(true);
    frames(1); // the core's first frame
    EXPECT_EQ(RAUCore::subdivisionQuantity, 1);
    button->ChangeSimmetry();
    EXPECT_EQ(RAUCore::subdivisionQuantity, 4);
}

TEST_F(SimmetryModeTest, ToolBarMovesItsMarkerAndSwitchesTheTool) {
    auto* tools = scene->createObject("Tools");
    for (int i = 0; i < 3; ++i) scene->createObject("Tool" + std::to_string(i), tools)->setPosition({float(i) * 90, 20, 0});
    auto* marker = scene->createObject("Selector");
    marker->setPosition({5, 5, 5});
    auto* bar = scene->createObject("ToolBar")->addComponent<ZelvarG::SelectTool>();
    bar->ToolsTransform = tools;
    bar->Selector = marker;
    frames(1);
    EXPECT_EQ(bar->TargetInt, 1);
    EXPECT_EQ(RAUCore::Tool, ZelvarG::ToolTypes::Build);
    // The marker was placed at (5, 5, 5), so a zero local position shows that the bar moved it.
    expectVec(marker->localPosition(), {0, 0, 0}, 0);
    bar->SetTarget(2);
    EXPECT_EQ(RAUCore::Tool, ZelvarG::ToolTypes::Move);
    expectVec(marker->position(), {180, 20, 0}, 0);
}

} // namespace
