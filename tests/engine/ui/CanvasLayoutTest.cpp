/*
 * Checks where elements land on screen after a layout pass, working from anchors, pivot, size and
 * position to pixel rectangles measured from the lower left. Each test sets up elements under the
 * canvas, calls Canvas::forceUpdateCanvases and then reads the results, so a change made after
 * that call needs another pass before it shows. The expected numbers assume a 1280 x 720 screen at
 * one pixel per unit unless a test changes the screen. Later tests cover nesting, rotation, scale,
 * offsets and the shrinking of button labels.
 */
#include "UiFixture.h"

#include "engine/math/Quat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace zelvar;
using namespace zelvar::ui;

namespace {

class CanvasLayout : public UiTest {
protected:
    // A null parent means the canvas itself, so top-level elements need only a name.
    RectTransform* element(const std::string& name, SceneObject* parent = nullptr) {
        return DefaultControls::element(parent ? parent : canvas, name);
    }
    static void expectRect(const Rect& got, const Rect& want, float tol = 1e-3f) {
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.width, want.width, tol);
        EXPECT_NEAR(got.height, want.height, tol);
    }
    // Screen and Device hold the size separately, so both are set to keep them in agreement. The
    // canvas follows at the next forced update.
    void setScreen(int w, int h) {
        Screen::width = w;
        Screen::height = h;
        Device::setScreenSize(w, h);
    }
};

} // namespace

// The size is the anchor span times the parent size plus sizeDelta. The pivot lies at its own
// fraction of the anchor region, moved by the position. For "half stretched" the width is 0.5 *
// 1280 - 20 = 620 and the left edge 0.25 * 1280 + 5 = 325. The pivot is at the top, y = 360, so
// the bottom edge is 360 - 60 = 300.
TEST_F(CanvasLayout, AnchorsPivotSizeAndPositionPlaceTheElement) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
        Rect screen;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {590, 335, 100, 50}},
        {"from the lower left", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {10, 20}, {10, 20, 30, 40}},
        {"from the upper right", {1, 1}, {1, 1}, {1, 1}, {30, 40}, {-10, -20}, {1240, 660, 30, 40}},
        {"pivot off the anchor", {0, 0}, {0, 0}, {1, 1}, {30, 40}, {100, 100}, {70, 60, 30, 40}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {-10, -10}, {10, 20, 1240, 660}},
        // Stretched across the middle half; the pivot's spot in the anchor region is the reference.
        {"half stretched", {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 1}, {-20, 60}, {5, 0}, {325, 300, 620, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rt = element(c.what);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->setAnchoredPosition(c.position);
        Canvas::forceUpdateCanvases();
        EXPECT_TRUE(rt->laidOut());
        expectRect(rt->screenRect(), c.screen);
        // The local rectangle is relative to the pivot.
        EXPECT_NEAR(rt->rect().x, -c.pivot.x * c.screen.width, 1e-3f);
    }
}

TEST_F(CanvasLayout, TheCanvasScalesWithTheScreenHeightInsideTheSafeArea) {
    RectTransform* centred = element("centred");
    centred->sizeDelta = {100, 50};
    RectTransform* corner = element("corner");
    corner->place({0, 0}, {0, 0}, {10, 10});
    RectTransform* full = element("full");
    full->stretch();

    setScreen(1920, 1080); // 1.5 px per unit, still 1280 x 720 units
    Canvas::forceUpdateCanvases();
    EXPECT_FLOAT_EQ(Canvas::scaleFactor(), 1.5f);
    // The centre is (960, 540) and the size 100 x 50 units * 1.5 = 150 x 75, which gives 960 - 75
    // = 885 and 540 - 37.5 = 502.5.
    expectRect(centred->screenRect(), {885, 502.5f, 150, 75});
    expectRect(full->screenRect(), {0, 0, 1920, 1080});

    setScreen(2400, 1080); // a wide phone: the canvas is wider, not the units
    Canvas::forceUpdateCanvases();
    // The height still sets the scale at 1080 / 720 = 1.5, so the width is 2400 / 1.5 = 1600
    // units.
    EXPECT_NEAR(Canvas::canvasSize().x, 1600.0f, 1e-3f);
    expectRect(centred->screenRect(), {1125, 502.5f, 150, 75});

    // A notch on the left: everything keeps to the safe area.
    Device::setSafeAreaOverride(Rect{120, 0, 2280, 1080});
    Canvas::forceUpdateCanvases();
    expectRect(corner->screenRect(), {120, 0, 15, 15});
    expectRect(full->screenRect(), {120, 0, 2280, 1080});
    // The centre is now that of the safe area, 120 + 2280 / 2 = 1260, and 1260 - 75 = 1185. The
    // safe height is still 1080, so the scale does not change.
    expectRect(centred->screenRect(), {1185, 502.5f, 150, 75});
}

TEST_F(CanvasLayout, ChildrenLayOutInTheirParentAndPlainObjectsFillIt) {
    RectTransform* parent = element("parent");
    parent->place({0, 0}, {100, 100}, {400, 200});
    RectTransform* child = element("child", parent->object());
    // The insets run left, bottom, right, top: the width is 400 - 10 - 30 = 360 and the height 200
    // - 20 - 40 = 140.
    child->stretch(10, 20, 30, 40);
    SceneObject* plain = scene->createObject("plain", child->object()); // no RectTransform
    RectTransform* grandchild = element("grandchild", plain);
    // place uses its first argument as both anchor and pivot, so this element's upper right corner
    // sits on its parent's: 470 - 20 = 450 and 260 - 20 = 240.
    grandchild->place({1, 1}, {0, 0}, {20, 20});
    RectTransform* hidden = element("hidden", parent->object());
    hidden->object()->setActive(false);

    Canvas::forceUpdateCanvases();
    expectRect(child->screenRect(), {110, 120, 360, 140});
    // The plain object filled the child, so the grandchild sits in the child's upper right.
    expectRect(grandchild->screenRect(), {450, 240, 20, 20});
    EXPECT_FALSE(hidden->laidOut()) << "inactive objects are left out";

    // Moving the parent's object moves the subtree.
    parent->object()->setLocalPosition({150, 100, 0});
    // The layout pass must keep a position set on the object instead of putting the old one back.
    // The parent moves from x = 100 to 150, so the grandchild moves from 450 to 500.
    Canvas::forceUpdateCanvases();
    expectRect(grandchild->screenRect(), {500, 240, 20, 20});
}

TEST_F(CanvasLayout, RotationAndScaleOfTheObjectTurnAndScaleAboutThePivot) {
    RectTransform* bar = element("bar");
    bar->sizeDelta = {200, 100};
    bar->object()->setLocalEulerAngles({0, 0, 90});
    Canvas::forceUpdateCanvases();
    // screenRect gives the upright box around the turned element: 200 x 100 about (640, 360)
    // becomes 100 x 200.
    expectRect(bar->screenRect(), {590, 260, 100, 200});
    EXPECT_TRUE(bar->containsScreenPoint({640, 445})) << "the long side now runs up";
    EXPECT_FALSE(bar->containsScreenPoint({700, 360}));
    Vec2 local;
    ASSERT_TRUE(bar->screenPointToLocal({640, 450}, local));
    // After a quarter turn the local x axis points up the screen, so 90 pixels above the pivot
    // reads as local x = 90.
    EXPECT_NEAR(local.x, 90.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);

    RectTransform* grow = element("grow");
    grow->place({0, 0}, {100, 100}, {50, 20});
    grow->object()->setLocalScale({2, 3, 1});
    RectTransform* inner = element("inner", grow->object());
    inner->place({1, 1}, {0, 0}, {10, 10});
    Canvas::forceUpdateCanvases();
    expectRect(grow->screenRect(), {100, 100, 100, 60});
    // In the parent's own units the child starts at (40, 10). Scaled by (2, 3) from (100, 100),
    // that is (180, 130).
    expectRect(inner->screenRect(), {180, 130, 20, 30}); // children scale with it

    // Squashed flat: no local point, no hit.
    grow->object()->setLocalScale({0, 1, 1});
    Canvas::forceUpdateCanvases();
    // A zero scale on x cannot be inverted, so the conversion must report failure and the hit test
    // must miss, even at the pivot itself.
    EXPECT_FALSE(grow->screenPointToLocal({100, 100}, local));
    EXPECT_FALSE(grow->containsScreenPoint({100, 100}));
}

TEST_F(CanvasLayout, OffsetsRoundTripThroughSizeAndPosition) {
    RectTransform* rt = element("e");
    rt->pivot = {0.25f, 0.75f};
    rt->anchorMin = {0.1f, 0.2f};
    rt->anchorMax = {0.6f, 0.9f};
    rt->setOffsets({5, -7}, {-11, 13});
    EXPECT_NEAR(rt->offsetMin().x, 5, 1e-4f);
    EXPECT_NEAR(rt->offsetMin().y, -7, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().x, -11, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().y, 13, 1e-4f);
    Canvas::forceUpdateCanvases();
    // Offsets are distances from the anchor corners whatever the pivot is. The size change is max
    // minus min: -11 - 5 = -16 across and 13 + 7 = 20 up.
    expectRect(rt->screenRect(), {0.1f * 1280 + 5, 0.2f * 720 - 7, 0.5f * 1280 - 16, 0.7f * 720 + 20});
}

TEST_F(CanvasLayout, AButtonLabelTooLongForItsButtonShrinksToFitOnOneLine) {
    struct Case {
        const char* label;
        float width;
        bool shrinks;
    } cases[] = {{"Save", 120, false}, {"Сохранить", 84, true}, {"Voltar à construção", 160, true}, {"", 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui::Button* b = ui::DefaultControls::button(canvas, "B", c.label);
        b->getComponent<ui::RectTransform>()->sizeDelta = {c.width, 48};
        auto* text = b->object()->getComponentInChildren<ui::Text>();
        const float room = c.width - 12; // the label's side insets
        const float size = text->drawnSize(room);
        if (c.shrinks) {
            EXPECT_LT(size, text->fontSize);
            const float saved = text->fontSize;
            // measure works at the current fontSize, so the shrunken size is put in for the check
            // and the saved one restored, because the wrapping checks below compare against the
            // full size.
            text->fontSize = size;
            EXPECT_LE(text->measure(c.label).x, room + 0.5f);
            text->fontSize = saved;
        } else {
            EXPECT_EQ(size, text->fontSize);
        }
        // A wrapping text breaks lines between words first: it is never drawn smaller than on
        // one line, and keeps its size when each word fits the width.
        text->wrap = true;
        EXPECT_GE(text->drawnSize(room), size - 1e-3f);
        // "Сохранить" is a single word, so wrapping cannot spare it from shrinking. The Portuguese
        // label breaks at its spaces and keeps its full size.
        if (!c.shrinks || std::string(c.label).find(' ') != std::string::npos) {
            EXPECT_EQ(text->drawnSize(room), text->fontSize);
        }
        scene->destroy(b->object());
    }
}
