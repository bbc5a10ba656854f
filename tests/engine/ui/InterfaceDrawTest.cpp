/*
 * Checks the quads the interface emits by reading vertices out of a batch on the CPU, with no
 * pixels compared. Each test builds elements under the fixture's canvas, calls draw() to refill
 * the shared batch, then inspects quads by their draw order. No frame is run between a change and
 * the next draw, so the draw itself has to pick up new order, size and visibility. Expected
 * positions are in pixels on the fixture's 1280 x 720 screen.
 */
#include "UiFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/UiBatch.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLabel3D.h"

#include <cmath>

using namespace zelvar;
using zelvar::ui::Canvas;
using zelvar::ui::DefaultControls;
using zelvar::ui::FillMethod;
using zelvar::ui::RectMask;
using zelvar::ui::RectTransform;
using zelvar::ui::Text;
using zelvar::ui::TextLabel3D;
using zelvar::ui::UiSystem;
using UiImage = zelvar::ui::Image;

namespace {

class InterfaceDraw : public UiTest {
protected:
    // Clears first, so quad numbers start at 0 and nothing from an earlier draw is counted.
    // References taken from corner() should not be read after the next call, since the vertices
    // are refilled.
    UiBatch& draw() {
        batch.clear();
        UiSystem::drawInterface(batch);
        return batch;
    }
    /// Colour (red byte) of each quad, in draw order.
    std::vector<int> reds() const {
        std::vector<int> out;
        // A quad is four consecutive vertices; its first one stands for the whole, which suits
        // evenly coloured pictures.
        for (size_t i = 0; i < batch.vertices().size(); i += 4) out.push_back(batch.vertices()[i].r);
        return out;
    }
    UiImage* coloured(const std::string& name, Rect r, int red, SceneObject* parent = nullptr) {
        UiImage* img = box(name, r, parent);
        // Dividing by 255 lets the red value come back as the same byte in reds(), so it serves as
        // the picture's identity.
        img->color = {red / 255.0f, 0, 0, 1};
        return img;
    }
    // Corner 0 is the lower left and corner 2 the upper right. There is no range check, so tests
    // assert the quad count first.
    const UiBatch::Vertex& corner(size_t quad, int k) const { return batch.vertices()[quad * 4 + size_t(k)]; }
    UiBatch batch;
};

} // namespace

TEST_F(InterfaceDraw, GraphicsDrawInHierarchyOrderAndCanvasesByTheirSortingOrder) {
    UiImage* back = coloured("back", {100, 100, 200, 200}, 10);
    coloured("child", {10, 10, 20, 20}, 20, back->object());
    UiImage* front = coloured("front", {150, 150, 200, 200}, 30);
    SceneObject* over = DefaultControls::canvas(*scene, "Over");
    coloured("top", {0, 0, 10, 10}, 40, over);
    over->getComponent<Canvas>()->sortingOrder = 5;
    // Inactive object, disabled component and zero alpha: 50, 60 and 70 must all be missing from
    // the list below.
    coloured("hidden", {0, 0, 10, 10}, 50)->object()->setActive(false);
    coloured("off", {0, 0, 10, 10}, 60)->setEnabled(false);
    coloured("clear", {0, 0, 10, 10}, 70)->color.a = 0;

    draw();
    EXPECT_EQ(reds(), (std::vector<int>{10, 20, 30, 40}));
    over->getComponent<Canvas>()->sortingOrder = -5;
    // Moves front before back under the same parent, so 30 now precedes 10, and 20 still follows
    // its parent 10.
    front->getComponent<RectTransform>()->object()->setSiblingIndex(0);
    draw();
    EXPECT_EQ(reds(), (std::vector<int>{40, 30, 10, 20}));
}

TEST_F(InterfaceDraw, PicturesCarryTheirTintFillMaskAndTurn) {
    SceneObject* area = box("area", {100, 100, 100, 100})->object();
    area->getComponent<UiImage>()->color = {0, 0, 0, 1};
    area->addComponent<RectMask>();
    UiImage* gauge = box("gauge", {50, 50, 100, 100}, area);
    gauge->color = {1, 0.5f, 0, 1};
    // The tint multiplies the colour: red 1 x 0.5, green 0.5 x 1 and alpha 1 x 0.5 all give 0.5.
    gauge->setTint({0.5f, 1, 1, 0.5f});
    gauge->fillMethod = FillMethod::Radial360;
    gauge->fillAmount = 0.25f;
    gauge->fillOrigin = 2;

    box("outside", {300, 300, 10, 10});
    draw();
    // Quad 0 is area, 1 is gauge, 2 is outside.
    ASSERT_EQ(batch.quadCount(), 3u);
    EXPECT_LT(corner(2, 0).clip[0], -1e20f) << "the mask clips only what is below it";
    const auto& v = corner(1, 0);
    EXPECT_EQ(v.r, zelvar::Image::toByte(0.5f));
    EXPECT_EQ(v.g, zelvar::Image::toByte(0.5f));
    EXPECT_EQ(v.a, zelvar::Image::toByte(0.5f));
    EXPECT_EQ(v.fill[0], float(int(QuadFill::Method::Radial360)));
    EXPECT_FLOAT_EQ(v.fill[1], 0.25f);
    EXPECT_EQ(v.fill[2], 2.0f);
    // The clip holds minimum and maximum corners, not a size: the mask at 100 with side 100 ends
    // at 200, while the gauge reaches 250.
    EXPECT_EQ((std::vector<float>{v.clip[0], v.clip[1], v.clip[2], v.clip[3]}),
              (std::vector<float>{100, 100, 200, 200}));

    // Turned a quarter round about its centre, the corners turn with it.
    gauge->object()->setLocalEulerAngles({0, 0, 90});
    gauge->getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    gauge->getComponent<RectTransform>()->setAnchoredPosition({100, 100});
    gauge->getComponent<RectTransform>()->sizeDelta = {40, 20};
    draw();
    // The pivot lands at 100 + 100 = 200 on both axes. The lower-left corner lies (-20, -10) from
    // it, which a quarter turn makes (10, -20), hence (210, 180).
    const auto& bl = corner(1, 0);
    EXPECT_NEAR(bl.x, 210.0f, 1e-3f);
    EXPECT_NEAR(bl.y, 180.0f, 1e-3f);
}

TEST_F(InterfaceDraw, SlicedPanelsKeepTheirCornersAtSize) {
    UiImage* panel = DefaultControls::panel(canvas, "panel", Rgba::white());
    panel->getComponent<RectTransform>()->place({0, 0}, {100, 100}, {300, 80});
    draw();
    // Three by three pieces: quad 0 is the lower-left corner, 4 the middle and 8 the upper right,
    // ending at 100 + 300 and 100 + 80.
    ASSERT_EQ(batch.quadCount(), 9u);
    const float b = DefaultControls::kRoundedBorder;
    EXPECT_NEAR(corner(0, 2).x - corner(0, 0).x, b, 1e-4f) << "lower-left corner";
    EXPECT_NEAR(corner(0, 2).y - corner(0, 0).y, b, 1e-4f);
    EXPECT_NEAR(corner(4, 2).x - corner(4, 0).x, 300 - 2 * b, 1e-4f) << "the middle stretches";
    EXPECT_NEAR(corner(8, 2).x, 400.0f, 1e-4f);
    EXPECT_NEAR(corner(8, 2).y, 180.0f, 1e-4f);

    // Smaller than its corners: they shrink together instead of overlapping.
    panel->getComponent<RectTransform>()->sizeDelta = {12, 80};
    draw();
    // Searches every vertex, so any piece reaching past 100 + 12 = 112 is caught.
    float right = -1e9f;
    for (const auto& vtx : batch.vertices()) right = std::max(right, vtx.x);
    EXPECT_NEAR(right, 112.0f, 1e-4f);
}

TEST_F(InterfaceDraw, TextsAndLabelsDrawWhereTheyBelong) {
    if (!Font::defaultFont()) GTEST_SKIP() << "no font installed";
    Text* t = DefaultControls::text(canvas, "t", "Zelvar", 30.0f, Rgba::white(), TextAnchor::MiddleCenter);
    t->getComponent<RectTransform>()->place({0, 0}, {100, 100}, {300, 60});
    draw();
    ASSERT_GT(batch.quadCount(), 0u);
    for (const auto& vtx : batch.vertices()) {
        EXPECT_GE(vtx.x, 100.0f);
        EXPECT_LE(vtx.x, 400.0f);
    }

    // A label over a point ahead of the main camera is drawn around that point; behind, not at all.
    batch.clear();
    SceneObject* camObj = scene->createObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->addComponent<Camera>();
    SceneObject* thing = scene->createObject("thing");
    thing->setPosition({0, 0, 10});
    auto* label = thing->addComponent<TextLabel3D>();
    label->text = "Tank";
    // With the canvas text off, the batch holds only the label's quads, so the extent measured
    // below is the label's alone.
    t->setEnabled(false);
    draw();
    ASSERT_GT(batch.quadCount(), 0u);
    float lo = 1e9f, hi = -1e9f;
    for (const auto& vtx : batch.vertices()) lo = std::min(lo, vtx.x), hi = std::max(hi, vtx.x);
    // The thing is straight ahead, so the label centres on half of 1280; the tolerance allows for
    // glyphs that do not fill their extent evenly.
    EXPECT_NEAR((lo + hi) * 0.5f, 640.0f, 4.0f);
    thing->setPosition({0, 0, -10});
    draw();
    EXPECT_EQ(batch.quadCount(), 0u);
    Vec2 at;
    EXPECT_FALSE(label->screenPosition(at));
}
