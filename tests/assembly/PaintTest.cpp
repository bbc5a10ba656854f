// Paint: the bar's paint buttons on a selected part, and the swatch wheel.
#include "assembly/ColorCircle.h"
#include "assembly/ColorSelect.h"
#include "assembly/PartSettingsFixture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

using namespace zelvar;
using ZelvarG::ColorCircle;
using ZelvarG::ColorSelect;

namespace {

class PaintTest : public PartSettingsTest {
protected:
    SceneObject* paintRow() const { return bar->child(2); }
    ColorSelect* select() const { return paintRow()->getComponent<ColorSelect>(); }
    void expectChosen(int k) {
        EXPECT_EQ(select()->selectedColor, k);
        const auto& buttons = paintRow()->children();
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->getComponent<ui::Button>()->interactable, int(i) != k) << "button " << i;
    }
};

TEST_F(PaintTest, PaintButtonsPaintTheSelectedPart) {
    // One button per paint, in paint-style order, each showing its paint.
    ASSERT_EQ(paintRow()->children().size(), catalogue->PaintTypes.size());
    for (size_t k = 0; k < catalogue->PaintTypes.size(); ++k) {
        const Rgba want = catalogue->PaintTypes[k]->color();
        const Rgba shown = paintRow()->child(k)->getComponent<ui::Image>()->color;
        EXPECT_NEAR(shown.r, want.r, 1e-6f) << k;
        EXPECT_NEAR(shown.b, want.b, 1e-6f) << k;
    }
    expectChosen(0);

    SceneObject* tank = part("N Fuel Tank", {0, 1, 0}, 1);
    EXPECT_EQ(vab(tank)->TankPaint, 3) << "the template's own paint";
    tap(tank);
    // Selecting paints the part with the bar's paint.
    EXPECT_EQ(vab(tank)->TankPaint, 0);
    EXPECT_EQ(vab(tank)->TankColor->material(), catalogue->PaintTypes[0]);
    frames(2);
    for (int k : {5, 2, 7}) {
        SCOPED_TRACE(k);
        click(centreOf(paintRow()->child(size_t(k))));
        expectChosen(k);
        EXPECT_EQ(vab(tank)->TankPaint, k);
        EXPECT_EQ(vab(tank)->TankColor->material(), catalogue->PaintTypes[size_t(k)]);
    }
    // The chosen button cannot be pressed again.
    click(centreOf(paintRow()->child(7)));
    expectChosen(7);

    // A resizable part without a paint renderer is resized but not painted.
    core->Deselect();
    SceneObject* cone = part("Nose Cone", {3, 1, 0}, 2);
    auto* renderer = vab(cone)->TankColor.get();
    const auto before = renderer->material();
    vab(cone)->TankColor.reset();
    tap(cone);
    field(0)->setTextWithoutNotify("3"); // 3 m across: half extent 1.5
    select()->SelectColor(4);
    EXPECT_EQ(vab(cone)->Width, 1.5f);
    EXPECT_EQ(vab(cone)->TankPaint, 0);
    EXPECT_EQ(renderer->material(), before);
}

class ColorCircleTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        wheel = scene->createObject("Wheel");
        for (int i = 0; i < 5; ++i) scene->createObject("Swatch" + std::to_string(i), wheel);
        circle = wheel->addComponent<ColorCircle>();
        circle->colorQuantity = 5;
        circle->time = 0.1f;
    }
    Vec3 scaleOf(int i) const { return wheel->child(size_t(i))->localScale(); }
    SceneObject* wheel = nullptr;
    ColorCircle* circle = nullptr;
};

TEST_F(ColorCircleTest, TheChosenSwatchTurnsToTheTopAndGrows) {
    circle->selectedColor = 3;
    circle->angle = 216;
    // Three presses from swatch 3: 4, then round past the last to 0 (one step before the top,
    // so the wheel turns on), then 1.
    struct Step {
        int selected;
        float angle;
    } steps[] = {{4, 216}, {0, -72}, {1, -72}};
    for (const auto& s : steps) {
        circle->AddColor();
        EXPECT_EQ(circle->selectedColor, s.selected);
        EXPECT_EQ(circle->angle, s.angle);
    }
    // The swatch before the new one went back to its size when it was left.
    expectVec(scaleOf(4), {1, 1, 1});

    // Half way, the two swatches share the growth; at rest the chosen one is four times its size.
    frames(1);
    const float f = (72.0f - circle->angle) / 72.0f;
    EXPECT_GT(f, 0.0f);
    EXPECT_LT(f, 2.0f);
    expectVec(scaleOf(1), {(1 - f) * 3 + 1, (1 - f) * 3 + 1, 1});
    expectVec(scaleOf(0), {f * 3 + 1, f * 3 + 1, 1});
    EXPECT_NEAR(wheel->localEulerAngles().z, MathUtil::wrap360(circle->angle), 1e-3f);
    frames(200);
    EXPECT_NEAR(circle->angle, 72.0f, 1e-3f);
    expectVec(scaleOf(1), {4, 4, 1}, 1e-3f);
    expectVec(scaleOf(0), {1, 1, 1}, 1e-3f);
    EXPECT_NEAR(wheel->localEulerAngles().z, 72.0f, 1e-3f);
}

} // namespace
