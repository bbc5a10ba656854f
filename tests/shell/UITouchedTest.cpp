/*
 * Queues mouse and touch events, runs one frame at a time and compares three static flags of
 * UITouched after it. UIT tells whether a held pointer is over the interface, UITD whether the
 * first press began there, and LastUIT what UIT was at the check before. The fixture's handler
 * decides what counts as interface and logs the pointer ids it is asked about, so the tests also
 * see when the question is put.
 */
#include "ShellFixture.h"

using namespace zelvar;
using ZelvarG::UITouched;

namespace {
// An interface with a single button covering x < 100.
class UITouchedTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The handler captures the fixture, so it may be called only while the fixture lives. It
        // ignores y, which is why the event helpers can fix it at 300.
        PointerOverInterface::install([this](int id, Vec2 p) {
            asked.push_back(id);
            return p.x < 100;
        });
        scene->createObject("UI")->addComponent<UITouched>();
    }
    // Events passed together are queued before the single frame, so they fall into the same check.
    void frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) Input::queueEvent(e);
        frames(1);
    }
    static InputEvent mouse(InputEvent::Type t, float x) {
        InputEvent e;
        e.type = t;
        e.position = {x, 300};
        return e;
    }
    static InputEvent finger(InputEvent::Type t, int id, float x) {
        InputEvent e;
        e.type = t;
        e.fingerId = id;
        e.position = {x, 300};
        return e;
    }
    struct Flags {
        bool uit, uitd, last;
        bool operator==(const Flags&) const = default;
    };
    static Flags flags() { return {UITouched::UIT, UITouched::UITD, UITouched::LastUIT}; }
    std::vector<int> asked;
    using T = InputEvent::Type;
};

} // namespace

TEST_F(UITouchedTest, PressOnTheInterfaceDraggedOntoTheSceneKeepsUITDUntilRelease) {
    frame({mouse(T::MouseMove, 50)});
    EXPECT_EQ(flags(), (Flags{false, false, false})) << "hovering is not touching";
    frame({mouse(T::MouseDown, 50)});
    EXPECT_EQ(flags(), (Flags{true, true, false}));
    frame({mouse(T::MouseMove, 300)});
    EXPECT_EQ(flags(), (Flags{false, true, true})) << "off the button, still the button's press";
    // LastUIT trails by one check: it was true in the first frame off the button and clears in the
    // second.
    frame({mouse(T::MouseMove, 400)});
    EXPECT_EQ(flags(), (Flags{false, true, false}));
    frame({mouse(T::MouseUp, 400)});
    EXPECT_EQ(flags(), (Flags{false, true, false})) << "the release still belongs to the button's press";
    // UITD outlasts the release by design of the check, so it takes a frame without events to see
    // it clear.
    frame();
    EXPECT_EQ(flags(), (Flags{false, false, false}));
}

TEST_F(UITouchedTest, PressOnTheSceneSlidingOverAButtonKeepsUITDClear) {
    frame({mouse(T::MouseDown, 300)});
    EXPECT_EQ(flags(), (Flags{false, false, false}));
    frame({mouse(T::MouseMove, 40)});
    EXPECT_EQ(flags(), (Flags{true, false, false}));
    frame({mouse(T::MouseUp, 40)});
    EXPECT_EQ(flags().uitd, false);
    EXPECT_EQ(asked, (std::vector<int>{-1, -1})) << "asked for the left mouse button (-1), and only while it is held";
}

TEST_F(UITouchedTest, ASecondCheckInTheFrameLeavesLastUITWithTheFirstResult) {
    frame({mouse(T::MouseDown, 300)});
    frame({mouse(T::MouseUp, 300)});
    frame({mouse(T::MouseDown, 50)}); // the component's check: on the button now
    EXPECT_EQ(flags(), (Flags{true, true, false}));
    UITouched::CheckUITouched(); // the assembly core's own check later in the frame
    EXPECT_EQ(flags(), (Flags{true, true, true}));
}

TEST_F(UITouchedTest, TouchesAskByFingerId) {
    frame({finger(T::TouchDown, 0, 300)});
    EXPECT_EQ(flags(), (Flags{false, false, false}));
    // Drops the question from the first touch, so that the list below holds one frame's questions
    // only.
    asked.clear();
    frame({finger(T::TouchDown, 1, 20)});
    EXPECT_TRUE(UITouched::UIT) << "any finger on a control counts";
    EXPECT_FALSE(UITouched::UITD) << "the press that counts is the first finger's";
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    frame({finger(T::TouchUp, 0, 300), finger(T::TouchUp, 1, 20)});
    frame();
    // LastUIT is still true after an empty frame, so UIT was set in the frame of the release:
    // finger 1 lifted at x = 20, on the button.
    EXPECT_EQ(flags(), (Flags{false, false, true}));

    // A finger that lands on a control and slides off keeps UITD like the mouse does.
    frame({finger(T::TouchDown, 0, 20)});
    EXPECT_EQ(flags(), (Flags{true, true, false}));
    frame({finger(T::TouchMove, 0, 500)});
    EXPECT_EQ(flags(), (Flags{false, true, true}));
    frame({finger(T::TouchUp, 0, 500)});
    EXPECT_TRUE(UITouched::UITD) << "through the frame of the release";
    frame();
    EXPECT_FALSE(UITouched::UITD);
}

TEST_F(UITouchedTest, WithoutAnInterfaceNothingIsOverIt) {
    // The press at x = 50 would hit the button if the handler were still there.
    PointerOverInterface::uninstall();
    frame({mouse(T::MouseDown, 50)});
    EXPECT_EQ(flags(), (Flags{false, false, false}));
    EXPECT_FALSE(UITouched::IsPointerOverUIObject());
}
