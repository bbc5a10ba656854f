/*
 * Checks the shell's animated components on objects built in code. The tests share a pattern:
 * trigger a component by enabling it, by a direct call or by pointer events passed to frame(),
 * then run frames and compare where scale, position or colour has got to. Settled glides are
 * compared with a tolerance, since they come near their targets rather than landing on them
 * exactly. A frame is 0.02 s, so 50 frames make a second, and the exact frame counts below rest on
 * that.
 */
#include "engine/ui/UiFixture.h"

#include "engine/core/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "shell/AdjustWithScreen.h"
#include "shell/AnimatedWindow.h"
#include "shell/CircleLineRenderer.h"
#include "shell/CoolCameraWhoosh.h"
#include "shell/CoolKnot.h"
#include "shell/DropNotDown.h"
#include "shell/FadeUI.h"
#include "shell/Outline_Controller.h"
#include "shell/Outline_Lookat.h"
#include "shell/ScaleFunction.h"
#include "shell/UIFade.h"
#include "shell/UIScaleSmooth.h"
#include "shell/UISliderSmooth.h"
#include "shell/UISwipe.h"
#include "shell/UIToggleSwipe.h"

#include <cmath>

using namespace zelvar;
using namespace ZelvarG;
using zelvar::ui::DefaultControls;
using UiImage = zelvar::ui::Image;

namespace {

class AnimatedControls : public UiTest {
protected:
    SceneObject* object(const std::string& name) { return scene->createObject(name); }
    static void expectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.z, want.z, tol);
    }
};

} // namespace

TEST_F(AnimatedControls, DropNotDownCyclesUpAndStopsAtTheFirstGoingDown) {
    ui::Text* label = DefaultControls::text(canvas, "Label", "");
    auto* d = object("Selector")->addComponent<DropNotDown>();
    d->Items = {"1x", "3x", "5x"};
    d->text = label;
    struct Step {
        int inAdd; // 99: Add
        // The index expected after the step, which starts from where the row before left off. With
        // three items, up from 2 wraps to 0, down from 0 stays at 0, and a step of 0 changes
        // nothing.
        int value;
    } steps[] = {{99, 1}, {99, 2}, {99, 0}, {-1, 0}, {1, 1}, {0, 1}, {1, 2}, {1, 0}, {-1, 0}, {99, 1}, {-1, 0}};
    for (const auto& s : steps) {
        if (s.inAdd == 99) d->Add();
        else d->InAdd(s.inAdd);
        EXPECT_EQ(d->value, s.value);
    }
    // The field is set directly, so the frame's own update has to carry the item over to the
    // label.
    d->value = 2;
    frame();
    EXPECT_EQ(label->text, "5x") << "the text shows the chosen item";

    d->Items.clear();
    d->Add();
    EXPECT_EQ(d->value, 0);
    frame(); // nothing to show, nothing breaks
    EXPECT_EQ(label->text, "5x");
}

TEST_F(AnimatedControls, AnimatedWindowOpensFromItsStartScaleAndHidesAfterClosing) {
    SceneObject* w = object("Window");
    // Inactive while the component is added and set up, because enabling starts the opening and
    // AnimateVector must be in place by then.
    w->setActive(false);
    auto* win = w->addComponent<AnimatedWindow>();
    win->AnimateVector = {1, 0, 1};
    w->setActive(true); // enabling opens it
    // Opening starts from 0.5 on x but leaves z at 1, although z is marked in AnimateVector;
    // closing, checked further down, shrinks both.
    expectVec(w->localScale(), {0.5f, 1, 1});
    float last = 0.5f;
    for (int i = 0; i < 50; ++i) {
        frame();
        EXPECT_GE(w->localScale().x, last);
        EXPECT_LE(w->localScale().x, 1.0f);
        last = w->localScale().x;
    }
    expectVec(w->localScale(), {1, 1, 1}, 1e-3f);

    // Closing aims at the start scale on the animated axes and hides after twice the time.
    win->Disable();
    EXPECT_TRUE(win->Deactivate);
    // Nine frames are 0.18 s and the window is still there; the tenth makes 0.2 s and hides it.
    frames(9);
    EXPECT_TRUE(w->activeSelf());
    EXPECT_LT(w->localScale().x, 0.9f);
    EXPECT_NEAR(w->localScale().y, 1.0f, 1e-5f) << "y is not animated";
    EXPECT_LT(w->localScale().z, 0.9f);
    frame();
    EXPECT_FALSE(w->activeSelf());

    // Reopened before the close lands: it stays.
    w->setActive(true);
    win->Disable();
    frames(3);
    // Called 3 frames into the close. The 10 frames that follow run past the moment of hiding, so
    // the window stays because Activate() dropped the pending close.
    win->Activate();
    frames(10);
    EXPECT_TRUE(w->activeSelf());

    // With restart the window pops open again instead.
    win->restart = true;
    win->Disable();
    frames(2);
    // With restart the close ends on the third frame, not the tenth, and the scale starts over
    // from about 0.5. The 20 frames after that show that no hiding is left pending.
    EXPECT_TRUE(win->Deactivate);
    frames(1);
    EXPECT_FALSE(win->Deactivate);
    EXPECT_FLOAT_EQ(win->tp, 1.0f);
    EXPECT_NEAR(w->localScale().x, 0.5f, 0.03f) << "jumped back to the start scale";
    frames(20);
    EXPECT_TRUE(w->activeSelf());
}

TEST_F(AnimatedControls, CoolKnotAnimatesOnlyXAndY) {
    SceneObject* k = object("Knot");
    // The odd z shows that enabling writes this axis too: 7 becomes 1 at once, before a frame has
    // run.
    k->setLocalScale({1, 1, 7});
    auto* knot = k->addComponent<CoolKnot>();
    expectVec(k->localScale(), {0.5f, 0.5f, 1});
    frames(50);
    expectVec(k->localScale(), {1, 1, 1}, 1e-3f);
    // With x unmarked, the close shrinks y and leaves x alone; 5 + 5 frames reach the same 0.2 s
    // limit as the window's.
    knot->AnimateVector = {0, 1};
    knot->Disable();
    frames(5);
    EXPECT_NEAR(k->localScale().x, 1.0f, 1e-3f);
    EXPECT_LT(k->localScale().y, 0.9f);
    EXPECT_EQ(k->localScale().z, 1.0f);
    frames(5);
    EXPECT_FALSE(k->activeSelf());
}

TEST_F(AnimatedControls, UIFadeShowsForItsStayTimeThenHides) {
    ui::Text* t = DefaultControls::text(canvas, "Note", "Saved");
    SceneObject* o = t->object();
    o->setActive(false);
    auto* fade = o->addComponent<UIFade>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        o->setActive(true);
        EXPECT_EQ(t->color, Rgba(1, 1, 1, 0));
        EXPECT_EQ(fade->dir, 1.0f);
        // Alpha moves by about 0.04 a frame: near 1 after 25 frames, near 2 at 50, where the
        // direction turns, near 1 again at 75 and 0 at 100. Letting it run past 1 is what keeps
        // the note fully visible for the middle second.
        frames(25); // a quarter of the stay
        EXPECT_GE(t->color.a, 0.999f);
        frames(25);
        EXPECT_EQ(fade->dir, -1.0f) << "fading out from half the stay";
        EXPECT_GT(t->color.a, 1.5f) << "alpha runs past 1";
        frames(25);
        EXPECT_EQ(t->drawColor().a, 1.0f) << "shown as 1";
        EXPECT_NEAR(t->color.a, 1.0f, 0.05f);
        frames(24);
        EXPECT_TRUE(o->activeSelf());
        EXPECT_LT(t->color.a, 0.05f);
        EXPECT_EQ(t->color.r, 1.0f);
        frame(); // exactly 2 s after it was shown
        EXPECT_FALSE(o->activeSelf());
    }
}

TEST_F(AnimatedControls, FadeUIHidesItsObjectThreeSecondsAfterShowing) {
    SceneObject* o = object("Hint");
    o->addComponent<FadeUI>();
    // 149 frames are 2.98 s, one frame short of the limit.
    frames(149);
    EXPECT_TRUE(o->activeSelf());
    frame();
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(AnimatedControls, CircleLineRendererClosesItsCircle) {
    SceneObject* o = object("Ring");
    o->setActive(false);
    auto* c = o->addComponent<CircleLineRenderer>();
    c->radius = 3;
    c->segments = 4;
    c->lineWidth = 0.5f;
    o->setActive(true);
    auto* line = o->getComponent<LineRenderer>();
    ASSERT_NE(line, nullptr) << "a line renderer is added when missing";
    // Point i lies at angle i x 360 / segments, with x as the sine and z as the cosine: for i = 1
    // of 4 that is 90 degrees, (3, 0, 0). One point more than there are segments repeats the first
    // and closes the ring.
    const Vec3 want[] = {{0, 0, 3}, {3, 0, 0}, {0, 0, -3}, {-3, 0, 0}, {0, 0, 3}};
    ASSERT_EQ(line->positions.size(), 5u);
    for (int i = 0; i < 5; ++i) expectVec(line->positions[size_t(i)], want[i], 1e-5f);
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_EQ(line->startWidth, 0.5f);
    EXPECT_EQ(line->endWidth, 0.5f);

    c->radius = 10;
    c->segments = 32;
    // The new settings are drawn by this call. It replaces the points: 32 segments give 33, not 33
    // added to the old 5.
    c->DrawCircle();
    ASSERT_EQ(line->positions.size(), 33u);
    for (const Vec3& p : line->positions) {
        EXPECT_NEAR(p.magnitude(), 10.0f, 1e-4f);
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST_F(AnimatedControls, UIScaleSmoothSwellsOnPressOrHoverAndTurnsBackWithoutWrapping) {
    UiImage* b = box("Button", {100, 100, 100, 100});
    auto* s = b->object()->addComponent<UIScaleSmooth>();
    s->Rotate = true;
    frame({mouse(T::MouseMove, 150, 150)});
    EXPECT_EQ(s->targetSize, 1.0f) << "hovering does not count without ScaleWhenHover";
    frame({mouse(T::MouseDown, 150, 150)});
    EXPECT_EQ(s->targetSize, 1.3f);
    EXPECT_EQ(s->targetRot, 180.0f);
    frames(40);
    expectVec(b->object()->localScale(), {1.3f, 1.3f, 1}, 1e-3f);
    EXPECT_NEAR(b->object()->localEulerAngles().z, 180.0f, 0.1f);
    frame({mouse(T::MouseUp, 150, 150)});
    EXPECT_EQ(s->targetSize, 1.0f);
    EXPECT_EQ(s->targetRot, 0.0f);
    bool sawNinety = false;
    for (int i = 0; i < 40; ++i) {
        frame();
        const float z = b->object()->localEulerAngles().z;
        EXPECT_LE(z, 180.1f) << "turns back the way it came, never through 270";
        // Passing through the band from 60 to 120 shows a real turn rather than a jump from 180 to
        // 0.
        if (std::fabs(z - 90.0f) < 30.0f) sawNinety = true;
    }
    EXPECT_TRUE(sawNinety);
    expectVec(b->object()->localScale(), {1, 1, 1}, 1e-3f);

    // Hover mode, scaling another object.
    SceneObject* icon = object("Icon");
    s->Rotate = false;
    s->ScaleWhenHover = true;
    s->ScaleTransform = icon;
    // The pointer is still over the button from before, so it has to leave first; hover mode
    // reacts to the next entry.
    frame({mouse(T::MouseMove, 500, 500)});
    frame({mouse(T::MouseMove, 150, 150)});
    EXPECT_EQ(s->targetSize, 1.3f);
    frame({mouse(T::MouseDown, 150, 150)});
    frame({mouse(T::MouseUp, 150, 150)});
    EXPECT_EQ(s->targetSize, 1.3f) << "press and release do nothing in hover mode";
    frames(40);
    EXPECT_NEAR(icon->localScale().x, 1.3f, 1e-3f);
    EXPECT_NEAR(b->object()->localScale().x, 1.0f, 1e-3f);
    s->setEnabled(false);
    EXPECT_EQ(s->targetSize, 1.0f) << "disabled: back to rest";
    s->setEnabled(true);
    // The direct call needs no pointer, and it sets the turn target even with Rotate off.
    s->SwipeDirection(true);
    EXPECT_EQ(s->targetSize, 1.3f);
    EXPECT_EQ(s->targetRot, 180.0f);
}

TEST_F(AnimatedControls, UISliderSmoothRecoloursItsFillWhileHeld) {
    UiImage* handle = box("Handle", {100, 100, 40, 40});
    UiImage* fill = box("Fill", {0, 100, 100, 40});
    auto* s = handle->object()->addComponent<UISliderSmooth>();
    s->fill = fill;
    s->defaultColor = Rgba::white();
    s->pressedColor = Rgba::red();
    // Move and press arrive in one frame, and the fill changes colour in that frame with no fade.
    // The handle's scale takes further frames to reach 1.3.
    frame({mouse(T::MouseMove, 120, 120), mouse(T::MouseDown, 120, 120)});
    EXPECT_EQ(fill->color, Rgba::red());
    frames(40);
    EXPECT_NEAR(handle->object()->localScale().x, 1.3f, 1e-3f);
    EXPECT_EQ(handle->object()->localScale().z, 1.0f);
    frame({mouse(T::MouseUp, 120, 120)});
    EXPECT_EQ(fill->color, Rgba::white());
    EXPECT_EQ(s->targetSize, 1.0f);
    s->SwipeDirection(true);
    EXPECT_EQ(s->targetSize, 1.3f);
}

TEST_F(AnimatedControls, UIToggleSwipeGlidesTheKnobToTheToggleSide) {
    SceneObject* sw = object("Switch");
    auto* toggle = sw->addComponent<ui::Toggle>();
    SceneObject* knob = scene->createObject("Knob", sw);
    auto* swipe = sw->addComponent<UIToggleSwipe>();
    swipe->CM = knob;
    swipe->OffTargetPosition = {-20, 0, 0};
    swipe->OnTargetPosition = {20, 0, 0};
    frames(30);
    expectVec(swipe->TargetPosition, {-20, 0, 0});
    expectVec(knob->localPosition(), {-20, 0, 0}, 1e-2f);
    // Changing the toggle leaves the target alone; ChangeSide() has to be called before the knob
    // heads for the other side.
    toggle->setIsOn(true);
    EXPECT_EQ(swipe->TargetPosition.x, -20.0f) << "moves only when told";
    swipe->ChangeSide();
    frames(30);
    expectVec(knob->localPosition(), {20, 0, 0}, 1e-2f);
}

TEST_F(AnimatedControls, UISwipeMovesTheMarkerAndParksTheDrawerASecondAfterItsController) {
    SceneObject* o = object("Drawer");
    // Kept inactive until the animator and the marker are assigned, so enabling finds them in
    // place. The panel is not assigned: the component reaches it through the object.
    o->setActive(false);
    SceneObject* drawer = scene->createObject("Panel", o);
    SceneObject* marker = scene->createObject("Marker", o);
    auto* toggle = o->addComponent<ui::Toggle>();
    auto* an = o->addComponent<Animator>();
    auto* swipe = o->addComponent<UISwipe>();
    swipe->a = an;
    swipe->Image = marker;
    o->setActive(true);
    frame();
    expectVec(marker->localPosition(), {0, 10, 0});
    // Set without notification, so the move of the marker comes from Swipe() and not from a toggle
    // callback.
    toggle->setIsOnWithoutNotify(true);
    swipe->Swipe();
    expectVec(marker->localPosition(), {0, -10, 0});

    // Switched off and stopped first, so the checks show that FUp() restores both.
    an->setEnabled(false);
    an->speed = 0.0f;
    swipe->FUp();
    EXPECT_TRUE(an->enabled());
    EXPECT_EQ(an->speed, 1.0f);
    EXPECT_TRUE(an->getBool("Up"));
    EXPECT_FALSE(an->getBool("Down"));
    // The animator runs for 50 frames, one second. Then it is disabled, its flag is cleared and
    // the panel is put at its final place: y 150 after FUp(), 0 after FDown().
    frames(49);
    EXPECT_TRUE(an->enabled());
    frame();
    EXPECT_FALSE(an->enabled());
    EXPECT_FALSE(an->getBool("Up"));
    expectVec(drawer->localPosition(), {0, 150, 0});

    swipe->FDown();
    EXPECT_TRUE(an->getBool("Down"));
    EXPECT_FALSE(an->getBool("Up"));
    frames(50);
    EXPECT_FALSE(an->enabled());
    EXPECT_FALSE(an->getBool("Down"));
    expectVec(drawer->localPosition(), {0, 0, 0});
}

TEST_F(AnimatedControls, ScaleFunctionAndCoolCameraWhooshGlideToTheirTargets) {
    SceneObject* bar = object("Bar");
    auto* sf = bar->addComponent<ScaleFunction>();
    sf->Scale = {{2, 1, 1}, {1, 3, 1}};
    frames(40);
    expectVec(sf->targetScale, {2, 1, 1});
    expectVec(bar->localScale(), {2, 1, 1}, 1e-3f);
    sf->SetTargetScale(1);
    sf->SetTargetScale(5); // no such scale: ignored
    frames(40);
    expectVec(bar->localScale(), {1, 3, 1}, 1e-3f);

    SceneObject* rig = object("Rig");
    // The rig stands away from the origin to show that the camera glides in local space. The
    // camera's local x of 2 and y of 1 are drawn to 0 as well.
    rig->setPosition({100, 0, 0});
    SceneObject* cam = scene->createObject("Cam", rig);
    cam->setLocalPosition({2, 1, -4});
    auto* whoosh = cam->addComponent<CoolCameraWhoosh>();
    whoosh->SwipeDirection(true);
    EXPECT_TRUE(whoosh->yes);
    EXPECT_EQ(whoosh->tp, -6.0f);
    EXPECT_EQ(whoosh->cp, 2.0f);
    frames(40);
    expectVec(cam->localPosition(), {0, 0, -6}, 1e-3f);
    whoosh->SwipeDirection(false);
    EXPECT_EQ(whoosh->tp, -4.0f);
    frames(40);
    expectVec(cam->localPosition(), {0, 0, -4}, 1e-3f);
}

TEST_F(AnimatedControls, AdjustWithScreenPinsTheSidesToTheEdgesRoundingHalvesToEven) {
    // x is half the width on a screen scaled to a height of 720: width x 360 / height, rounded.
    // 1281 gives 640.5 and rounds to the even 640; 1283 gives 641.5 and rounds to 642. With a safe
    // area its width counts instead: 2200 x 360 / 1080 = 733.3, so 733.
    struct Case {
        int screenW, screenH;
        float safeW; // 0: the whole screen
        float x;
    } cases[] = {
        {1280, 720, 0, 640}, {1281, 720, 0, 640}, {1283, 720, 0, 642},
        {2340, 1080, 0, 780}, {2400, 1080, 2200, 733},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenW);
        Screen::width = c.screenW;
        Screen::height = c.screenH;
        Device::setScreenSize(c.screenW, c.screenH);
        if (c.safeW > 0) Device::setSafeAreaOverride(Rect{0, 0, c.safeW, float(c.screenH)});
        else Device::setSafeAreaOverride(std::nullopt);
        SceneObject* o = object("Edges");
        SceneObject* l = scene->createObject("Left", o);
        SceneObject* r = scene->createObject("Right", o);
        // Starts off the axis, so the zeros expected below show that y and z are overwritten.
        l->setLocalPosition({5, 5, 5});
        auto* a = o->addComponent<AdjustWithScreen>();
        a->Left = l;
        a->Right = r;
        frame();
        expectVec(l->localPosition(), {-c.x, 0, 0}, 0);
        expectVec(r->localPosition(), {c.x, 0, 0}, 0);
        EXPECT_EQ(a->scale, c.safeW > 0 ? c.safeW : float(c.screenW));
    }
}

TEST_F(AnimatedControls, OutlinesFollowThePointerOverInteractObjects) {
    SceneObject* camObj = object("Main Camera");
    Camera* cam = camObj->addComponent<Camera>();
    auto* look = camObj->addComponent<Outline_Lookat>();
    look->cam = cam;
    look->dist = 50;
    // The three objects are given one material, so the check on it further down proves that an
    // outline is set on the renderer's own copy.
    auto shared = std::make_shared<Material>("lit");
    auto target = [&](const char* name, Vec3 at, const char* tag) {
        SceneObject* o = object(name);
        o->tag = tag;
        o->setPosition(at);
        o->addComponent<MeshFilter>()->mesh = MeshBuilder::box({1, 1, 1});
        o->addComponent<MeshRenderer>()->setMaterial(shared);
        o->addComponent<BoxCollider>();
        auto* c = o->addComponent<Outline_Controller>();
        c->maxOutlineWidth = 2;
        c->OutlineColor = Rgba::yellow();
        return c;
    };
    Outline_Controller* a = target("A", {-2, 0, 10}, "Interact");
    Outline_Controller* b = target("B", {2, 0, 10}, "Interact");
    Outline_Controller* plain = target("Plain", {0, 2, 10}, "Untagged");
    auto outline = [](Outline_Controller* c) { return c->renderer->material()->getFloat("_Outline"); };
    auto pointAt = [&](Vec3 p) {
        // Aims the pointer at a world point by projecting it to the screen, then runs the one
        // frame in which the outlines must switch.
        Vec3 s = cam->worldToScreenPoint(p);
        frame({mouse(T::MouseMove, s.x, s.y)});
    };

    pointAt({-2, 0, 10});
    EXPECT_EQ(outline(a), 2.0f);
    EXPECT_EQ(a->renderer->material()->getColor("_OutlineColor"), Rgba::yellow());
    EXPECT_EQ(outline(b), 0.0f);
    EXPECT_EQ(shared->getFloat("_Outline"), 0.0f) << "the shared material stays as it was";
    EXPECT_EQ(look->prevController.get(), a);
    pointAt({2, 0, 10});
    EXPECT_EQ(outline(a), 0.0f);
    EXPECT_EQ(outline(b), 2.0f);
    pointAt({0, 2, 10});
    EXPECT_EQ(outline(b), 0.0f) << "an object not tagged Interact hides the outline";
    EXPECT_EQ(outline(plain), 0.0f);
    EXPECT_FALSE(look->prevController);
    pointAt({2, 0, 10});
    // The pointer stays put: the box at z 10 is now past the reach of 5, and a frame without input
    // still notices.
    look->dist = 5; // out of reach
    frame();
    EXPECT_EQ(outline(b), 0.0f);

    // Direct calls work without the pointer. No frame runs in between, so the pointer lookup
    // cannot undo them before the check.
    b->ShowOutline();
    EXPECT_EQ(outline(b), 2.0f);
    b->HideOutline();
    EXPECT_EQ(outline(b), 0.0f);
}
