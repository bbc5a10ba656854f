#include "UiFixture.h"

#include "engine/ui/RectMask.h"

using namespace zelvar;
using namespace zelvar::ui;

namespace {

class EventSystemTest : public UiTest {
protected:
    PointerLog* logOn(Component* c, const std::string& label, unsigned kinds = ~0u) {
        return c->object()->addComponent<PointerLog>(label, &events, kinds);
    }
    std::string hitName(Vec2 p) {
        SceneObject* o = eventSystem->raycast(p);
        return o ? o->name : "-";
    }
    std::vector<std::string> take() {
        auto out = std::move(events);
        events.clear();
        return out;
    }
    using Log = std::vector<std::string>;
};

// Records the frame's stages next to pointer events.
struct StageLog : Component {
    std::vector<std::string>* log = nullptr;
    explicit StageLog(std::vector<std::string>* l) : log(l) {}
    void fixedUpdate() override { log->push_back("fixedUpdate"); }
    void update() override { log->push_back("update"); }
};

// Runs an action from inside a pointer event.
struct OnClick : Component {
    std::function<void()> action;
    unsigned pointerHandlers() const override { return kPointerClick | kPointerDown; }
    void onPointerDown(PointerEvent&) override {}
    void onPointerClick(PointerEvent&) override { action(); }
};

} // namespace

// The canvas recognises pictures, masks and placements by marks their classes set; a copy made
// by instantiate must carry them, or it would be laid out, drawn and hit like a bare object.
TEST_F(EventSystemTest, ACopiedElementKeepsItsPlacementPictureAndMask) {
    SceneObject* clip = box("clip", {400, 400, 100, 100})->object();
    clip->addComponent<RectMask>();
    clip->getComponent<ui::Image>()->raycastTarget = false;
    box("masked", {50, 50, 150, 150}, clip);
    SceneObject* copy = scene->instantiate(*clip, canvas);
    copy->child(0)->name = "copied";
    copy->getComponent<RectTransform>()->place({0, 0}, {700, 100}, {100, 100});
    Canvas::forceUpdateCanvases();
    struct Case {
        Vec2 at;
        const char* want;
    } cases[] = {
        {{460, 460}, "masked"},
        {{760, 160}, "copied"}, // placed where the copy was put
        {{850, 150}, "-"},      // inside the copied child, outside the copied mask
        {{710, 110}, "-"},      // the copied mask's picture takes no hits either
    };
    for (const auto& c : cases) EXPECT_EQ(hitName(c.at), c.want) << c.at.x << "," << c.at.y;
}

TEST_F(EventSystemTest, HitsGoToTheFrontmostRaycastTarget) {
    ui::Image* back = box("back", {100, 100, 200, 200});
    box("child", {10, 10, 20, 20}, back->object());
    ui::Image* front = box("front", {150, 150, 200, 200});
    SceneObject* clip = box("clip", {400, 400, 100, 100})->object();
    clip->addComponent<RectMask>();
    clip->getComponent<ui::Image>()->raycastTarget = false;
    box("masked", {50, 50, 150, 150}, clip);
    Canvas::forceUpdateCanvases();

    struct Case {
        Vec2 at;
        const char* want;
    } cases[] = {
        {{120, 120}, "child"},  // a child is in front of its parent
        {{200, 200}, "front"},  // a later sibling is in front of an earlier one and its children
        {{110, 290}, "back"},
        {{50, 50}, "-"},
        {{300, 300}, "front"},  // upper edges are outside, lower edges inside
        {{350, 350}, "-"},
        {{460, 460}, "masked"},
        {{550, 450}, "-"},      // outside the mask
        {{410, 410}, "-"},      // inside the mask, but the mask's own picture takes no hits
    };
    for (const auto& c : cases) EXPECT_EQ(hitName(c.at), c.want) << c.at.x << "," << c.at.y;

    // Graphics that take no hits let the one behind take it.
    front->raycastTarget = false;
    EXPECT_EQ(hitName({200, 200}), "back");
    front->raycastTarget = true;
    front->setEnabled(false);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(hitName({200, 200}), "back");
    front->setEnabled(true);
    front->object()->setActive(false);
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(hitName({200, 200}), "back");
    front->object()->setActive(true);

    // A canvas sorted higher is in front of this one, a lower one behind it.
    SceneObject* overlay = DefaultControls::canvas(*scene, "Overlay");
    box("cover", {0, 0, 1280, 720}, overlay);
    Canvas* oc = overlay->getComponent<Canvas>();
    oc->sortingOrder = 1;
    Canvas::forceUpdateCanvases();
    EXPECT_EQ(hitName({200, 200}), "cover");
    oc->sortingOrder = -1;
    EXPECT_EQ(hitName({200, 200}), "front");
    EXPECT_EQ(hitName({50, 50}), "cover");

    frame();
    EXPECT_TRUE(PointerOverInterface::isOver(-1, {200, 200}));
    overlay->setActive(false);
    EXPECT_FALSE(PointerOverInterface::isOver(0, {50, 50}));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerOfEachKind) {
    ui::Image* panel = box("panel", {100, 100, 300, 300});
    SceneObject* row = scene->createObject("row", panel->object());
    ui::Image* icon = box("icon", {50, 50, 40, 40}, row);
    logOn(panel, "panel");
    logOn(panel, "panel2", kPointerUp); // every handler on the chosen object hears it
    row->addComponent<PointerLog>("row", &events, kPointerClick);
    (void)icon;

    frame({mouse(T::MouseMove, 170, 170)});
    EXPECT_EQ(take(), (Log{"panel.enter(-1)"})) << "enter goes to each object under the pointer with a handler";
    frame({mouse(T::MouseDown, 170, 170)});
    EXPECT_EQ(take(), (Log{"panel.down(-1)"}));
    frame({mouse(T::MouseMove, 175, 172)});
    EXPECT_EQ(take(), (Log{"panel.drag(-1)"}));
    frame({mouse(T::MouseUp, 175, 172)});
    EXPECT_EQ(take(), (Log{"panel.up(-1)", "panel2.up(-1)", "row.click(-1)"}));
    frame({mouse(T::MouseMove, 700, 700)});
    EXPECT_EQ(take(), (Log{"panel.exit(-1)"}));
}

TEST_F(EventSystemTest, EnterAndExitFollowTheObjectsUnderThePointer) {
    ui::Image* parent = box("P", {100, 100, 300, 300});
    ui::Image* child = box("C", {0, 0, 100, 100}, parent->object());
    logOn(parent, "P", kPointerEnter | kPointerExit);
    logOn(child, "C", kPointerEnter | kPointerExit);

    frame({mouse(T::MouseMove, 150, 150)});
    EXPECT_EQ(take(), (Log{"C.enter(-1)", "P.enter(-1)"}));
    frame({mouse(T::MouseMove, 155, 150)});
    EXPECT_EQ(take(), Log{}) << "still over the same object";
    frame({mouse(T::MouseMove, 300, 300)});
    EXPECT_EQ(take(), (Log{"C.exit(-1)"})) << "still inside the parent";
    frame({mouse(T::MouseMove, 150, 150)});
    EXPECT_EQ(take(), (Log{"C.enter(-1)"}));
    frame({mouse(T::MouseMove, 900, 150)});
    EXPECT_EQ(take(), (Log{"C.exit(-1)", "P.exit(-1)"}));
    EXPECT_EQ(eventSystem->hovered(-1), nullptr);

    // An element that appears under a resting pointer is entered on the next frame.
    frame({mouse(T::MouseMove, 950, 150)});
    take();
    ui::Image* late = box("late", {900, 100, 100, 100});
    logOn(late, "late", kPointerEnter | kPointerExit);
    frame();
    EXPECT_EQ(take(), (Log{"late.enter(-1)"}));
    EXPECT_EQ(eventSystem->hovered(-1), late->object());
}

TEST_F(EventSystemTest, UpGoesToWherethePressBeganAndClickNeedsTheReleaseThere) {
    ui::Image* a = box("A", {100, 100, 100, 100});
    ui::Image* b = box("B", {400, 100, 100, 100});
    logOn(a, "A");
    logOn(b, "B", kPointerDown | kPointerUp | kPointerClick);

    // Pressed on A, dragged onto the scene and back, released on A.
    frame({mouse(T::MouseMove, 150, 150), mouse(T::MouseDown, 150, 150)});
    EXPECT_EQ(take(), (Log{"A.enter(-1)", "A.down(-1)"}));
    EXPECT_TRUE(PointerOverInterface::isOver(-1, Input::mousePosition()));
    frame({mouse(T::MouseMove, 700, 600)});
    EXPECT_EQ(take(), (Log{"A.exit(-1)", "A.drag(-1)"}));
    EXPECT_FALSE(PointerOverInterface::isOver(-1, Input::mousePosition()));
    frame({mouse(T::MouseMove, 160, 150)});
    EXPECT_EQ(take(), (Log{"A.enter(-1)", "A.drag(-1)"}));
    frame({mouse(T::MouseUp, 160, 150)});
    EXPECT_EQ(take(), (Log{"A.up(-1)", "A.click(-1)"}));

    // Released on B: the up is A's, and nobody clicks.
    frame({mouse(T::MouseDown, 160, 150)});
    frame({mouse(T::MouseMove, 450, 150)});
    take();
    frame({mouse(T::MouseUp, 450, 150)});
    EXPECT_EQ(take(), (Log{"A.up(-1)"}));

    // Pressed on the scene and slid onto B: B hears nothing of the press.
    frame({mouse(T::MouseMove, 700, 600), mouse(T::MouseDown, 700, 600)});
    frame({mouse(T::MouseMove, 450, 150)});
    frame({mouse(T::MouseUp, 450, 150)});
    EXPECT_EQ(take(), Log{});
}

TEST_F(EventSystemTest, FingersArePointersOfTheirOwnAndTheMouseWaitsWhileTheyTouch) {
    ui::Image* a = box("A", {100, 100, 100, 100});
    ui::Image* b = box("B", {400, 100, 100, 100});
    logOn(a, "A");
    logOn(b, "B");

    frame({finger(T::TouchDown, 0, 150, 150), finger(T::TouchDown, 1, 450, 150)});
    EXPECT_EQ(take(), (Log{"A.enter(0)", "A.down(0)", "B.enter(1)", "B.down(1)"}))
        << "no mouse events although the first finger moves the mouse";
    EXPECT_TRUE(PointerOverInterface::isOver(1, {450, 150}));
    frame({finger(T::TouchMove, 1, 460, 160)});
    EXPECT_EQ(take(), (Log{"B.drag(1)"}));
    frame({finger(T::TouchUp, 0, 150, 150)});
    EXPECT_EQ(take(), (Log{"A.up(0)", "A.click(0)", "A.exit(0)"})) << "a lifted finger hovers nothing";
    frame({finger(T::TouchUp, 1, 700, 600)});
    EXPECT_EQ(take(), (Log{"B.exit(1)", "B.drag(1)", "B.up(1)"})) << "the last move is dragged before the release";

    // A cancelled touch lets go without a click.
    frame({finger(T::TouchDown, 2, 150, 150)});
    take();
    frame({finger(T::TouchCancel, 2, 150, 150)});
    EXPECT_EQ(take(), (Log{"A.up(2)", "A.exit(2)"}));

    // After the touches the mouse stays quiet where the finger left it until it really moves.
    frame();
    frame();
    EXPECT_EQ(take(), Log{});
    frame({mouse(T::MouseMove, 160, 150)});
    EXPECT_EQ(take(), (Log{"A.enter(-1)"}));
}

TEST_F(EventSystemTest, RightAndMiddleButtonsArePointersMinusTwoAndMinusThree) {
    ui::Image* a = box("A", {100, 100, 100, 100});
    logOn(a, "A");
    frame({mouse(T::MouseMove, 150, 150)});
    take();
    frame({mouse(T::MouseDown, 150, 150, 1)});
    frame({mouse(T::MouseUp, 150, 150, 1)});
    frame({mouse(T::MouseDown, 150, 150, 2)});
    frame({mouse(T::MouseUp, 150, 150, 2)});
    EXPECT_EQ(take(), (Log{"A.down(-2)", "A.up(-2)", "A.click(-2)", "A.down(-3)", "A.up(-3)", "A.click(-3)"}));
}

TEST_F(EventSystemTest, EventsArriveAfterTheFixedStepsAndBeforeUpdate) {
    ui::Image* a = box("A", {100, 100, 100, 100});
    logOn(a, "A", kPointerDown);
    a->object()->addComponent<StageLog>(&events);
    frame();
    take();
    frame({mouse(T::MouseMove, 150, 150), mouse(T::MouseDown, 150, 150)});
    EXPECT_EQ(take(), (Log{"fixedUpdate", "A.down(-1)", "update"}));
}

TEST_F(EventSystemTest, HandlersMayDestroyOrHideWhatTheEventsGoTo) {
    ui::Image* a = box("A", {100, 100, 100, 100});
    auto* killer = a->object()->addComponent<OnClick>();
    logOn(a, "A", kPointerClick | kPointerExit);
    killer->action = [&] { scene->destroy(a->object()); };
    click(150, 150);
    EXPECT_EQ(take(), Log{}) << "the log beside the destroyer is gone with its object";
    frame();
    EXPECT_EQ(scene->find("A"), nullptr);
    EXPECT_EQ(hitName({150, 150}), "-");

    // Hidden while pressed: the release reaches nobody.
    ui::Image* b = box("B", {100, 100, 100, 100});
    logOn(b, "B");
    frame({mouse(T::MouseDown, 150, 150)});
    take();
    b->object()->setActive(false);
    frame({mouse(T::MouseUp, 150, 150)});
    EXPECT_EQ(take(), Log{});
}

// Asks in its update whether the pointer is over the interface.
struct OverProbe : Component {
    Vec2 at;
    std::vector<bool>* seen = nullptr;
    void update() override { seen->push_back(PointerOverInterface::isOver(-1, at)); }
};

TEST_F(EventSystemTest, AnElementDestroyedByItsOwnClickCoversThePointerUntilTheFrameEnds) {
    ui::Image* window = box("Window", {100, 100, 100, 100});
    auto* closer = window->object()->addComponent<OnClick>();
    closer->action = [&] { scene->destroy(window->object()); };
    std::vector<bool> seen;
    auto* probe = scene->createObject("Probe")->addComponent<OverProbe>();
    probe->at = {150, 150};
    probe->seen = &seen;
    frame({mouse(T::MouseMove, 150, 150), mouse(T::MouseDown, 150, 150)});
    frame({mouse(T::MouseUp, 150, 150)}); // the click closes the window
    frame();
    // Over the window while pressed, still over it in the frame of the closing click (the scene
    // must not take that release as its own), free once the window is gone.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

TEST_F(EventSystemTest, ThePointerQueryLivesAsLongAsAnEventSystem) {
    box("A", {100, 100, 100, 100});
    frame();
    EXPECT_TRUE(PointerOverInterface::installed());
    EXPECT_EQ(EventSystem::current(), eventSystem);
    EXPECT_TRUE(PointerOverInterface::isOver(-1, {150, 150}));

    eventSystem->setEnabled(false);
    EXPECT_FALSE(PointerOverInterface::installed());
    EXPECT_EQ(EventSystem::current(), nullptr);
    eventSystem->setEnabled(true);
    EXPECT_TRUE(PointerOverInterface::isOver(-1, {150, 150}));

    // A scene change takes it away.
    SceneManager::registerScene("Bare", [](Scene&) {});
    SceneManager::loadScene("Bare");
    EXPECT_FALSE(PointerOverInterface::installed());
    EXPECT_FALSE(PointerOverInterface::isOver(-1, {150, 150}));
    eventSystem = nullptr;
}
