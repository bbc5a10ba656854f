/*
 * Checks what game code reads from Input after a frame: keys, mouse, touches, axes, named buttons,
 * text and cursor requests. Events go in through step() or the queue and the state is read before
 * the next frame begins, so the order of steps within a test matters, and a press made in one
 * often stays held in the next. Down and up edges last one frame, and a release in the same frame
 * as its press waits for the next. The smoothed axis values are worked out for frames of 0.02 s,
 * the default step, so changing it shifts the expected numbers.
 */
#include "InputFixture.h"
#include "engine/LogCapture.h"

#include <string>
#include <vector>

using namespace zelvar;

namespace {
// Field order is held, down, up, so {true, true, false} is the frame of the press and {false,
// false, true} that of the release. The defaulted comparison lets EXPECT_EQ check all three at
// once.
struct Edges {
    bool held, down, up;
    bool operator==(const Edges&) const = default;
};
Edges keyEdges(KeyCode k) { return {Input::getKey(k), Input::getKeyDown(k), Input::getKeyUp(k)}; }
Edges mouseEdges(int b) { return {Input::getMouseButton(b), Input::getMouseButtonDown(b), Input::getMouseButtonUp(b)}; }
} // namespace

TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrame) {
    step({key(T::KeyDown, KeyCode::W)});
    EXPECT_EQ(keyEdges(KeyCode::W), (Edges{true, true, false}));
    step({key(T::KeyDown, KeyCode::W)}); // auto-repeat
    EXPECT_EQ(keyEdges(KeyCode::W), (Edges{true, false, false}));
    step({key(T::KeyUp, KeyCode::W)});
    EXPECT_EQ(keyEdges(KeyCode::W), (Edges{false, false, true}));
    step();
    EXPECT_EQ(keyEdges(KeyCode::W), (Edges{false, false, false}));
    EXPECT_FALSE(Input::getKey(KeyCode::S)) << "other keys untouched";
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesIsStillSeen) {
    // A quick tap lands in one poll; it must still show one frame down and one frame up. Other
    // keys go on (typing never waits behind a key's release); the pointer waits its turn.
    step({key(T::KeyDown, KeyCode::Space), key(T::KeyUp, KeyCode::Space), mouse(T::MouseDown, 5, 5, 0),
          key(T::KeyDown, KeyCode::A)});
    EXPECT_EQ(keyEdges(KeyCode::Space), (Edges{true, true, false}));
    EXPECT_EQ(keyEdges(KeyCode::A), (Edges{true, true, false}));
    // The MouseDown came after the Space release, which waits for the next frame, so it waits too.
    // The press of A, queued later still, goes past both.
    EXPECT_FALSE(Input::getMouseButton(0)) << "the pointer keeps its order behind the release";
    step();
    EXPECT_EQ(keyEdges(KeyCode::Space), (Edges{false, false, true}));
    EXPECT_EQ(keyEdges(KeyCode::A), (Edges{true, false, false}));
    EXPECT_EQ(mouseEdges(0), (Edges{true, true, false}));
    step();
    EXPECT_EQ(keyEdges(KeyCode::Space), (Edges{false, false, false}));

    step({mouse(T::MouseDown, 5, 5, 1), mouse(T::MouseUp, 5, 5, 1)});
    EXPECT_EQ(mouseEdges(1), (Edges{true, true, false}));
    step();
    EXPECT_EQ(mouseEdges(1), (Edges{false, false, true}));
}

TEST_F(InputTest, EveryKeyTypedInAFrameShowsInThatFrameInOrder) {
    // Ten keys typed between two slow frames, each a press, its text and its release, with a
    // Backspace in the middle: all the text arrives at once and in order.
    std::vector<InputEvent> events;
    // Queues one key stroke. Backspace has no text event, because its '\b' in inputString() comes
    // from the key press itself.
    auto typeKey = [&](KeyCode k, const char* text) {
        events.push_back(key(T::KeyDown, k));
        if (text) {
            InputEvent t;
            t.type = T::Text;
            t.text = text;
            events.push_back(t);
        }
        events.push_back(key(T::KeyUp, k));
    };
    const struct {
        KeyCode k;
        const char* text;
    } keys[] = {{KeyCode::A, "a"}, {KeyCode::B, "b"}, {KeyCode::A, "a"}, {KeyCode::Backspace, nullptr},
                {KeyCode::C, "c"}, {KeyCode::D, "d"}, {KeyCode::E, "e"}, {KeyCode::F, "f"},
                {KeyCode::Backspace, nullptr}, {KeyCode::G, "g"}};
    for (const auto& k : keys) typeKey(k.k, k.text);
    for (const auto& e : events) Input::queueEvent(e);
    Input::beginFrame(kDt);
    // The second Backspace comes after the first one's release: as a key it waits for the next
    // frame, and the text after it waits with it, so the order holds.
    EXPECT_EQ(Input::inputString(), "aba\bcdef");
    std::string all = Input::inputString();
    // The whole text has 10 characters, so the size test does not stop the loop early and all 8
    // frames run; a character delivered twice would show in the comparison below.
    for (int i = 0; i < 8 && all.size() < 11; ++i) {
        Input::beginFrame(kDt);
        all += Input::inputString();
    }
    EXPECT_EQ(all, "aba\bcdef\bg") << "in the order typed";

    // Keys that never repeat in the frame all show at once.
    events.clear();
    const struct {
        KeyCode k;
        const char* text;
    } distinct[] = {{KeyCode::H, "h"}, {KeyCode::I, "i"}, {KeyCode::J, "j"}, {KeyCode::K, "k"}, {KeyCode::L, "l"},
                    {KeyCode::M, "m"}, {KeyCode::N, "n"}, {KeyCode::O, "o"}, {KeyCode::P, "p"}, {KeyCode::Q, "q"}};
    for (const auto& k : distinct) typeKey(k.k, k.text);
    for (const auto& e : events) Input::queueEvent(e);
    Input::beginFrame(kDt);
    EXPECT_EQ(Input::inputString(), "hijklmnopq");
}

TEST_F(InputTest, MouseButtonsPositionWheelAndMotion) {
    step({mouse(T::MouseMove, 100, 200)});
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 200));
    // The press carries its own position, which moves the pointer from 100,200 to 110,190 but
    // leaves the delta at zero.
    step({mouse(T::MouseDown, 110, 190, 0)});
    EXPECT_EQ(mouseEdges(0), (Edges{true, true, false}));
    EXPECT_EQ(mouseEdges(1), (Edges{false, false, false}));
    EXPECT_EQ(Input::mousePosition(), Vec2(110, 190));
    EXPECT_EQ(Input::mouseDelta(), Vec2()) << "a press moves the pointer without motion";

    InputEvent wheel;
    wheel.type = T::Wheel;
    wheel.scroll = {0, 2};
    // The delta is measured from the press position: 130 - 110 = 20 and 180 - 190 = -10. The Mouse
    // X and Mouse Y axes give a tenth of it, 2 and -1, without smoothing.
    step({mouse(T::MouseMove, 130, 180), wheel});
    EXPECT_EQ(Input::mouseDelta(), Vec2(20, -10));
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), -1.0f);
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 2));
    EXPECT_TRUE(Input::getButton("Fire1"));
    EXPECT_FALSE(Input::getButtonDown("Fire1"));

    // Locked-cursor motion arrives as raw deltas with the pointer held still.
    InputEvent raw;
    raw.type = T::MouseMove;
    raw.hasPosition = false;
    raw.delta = {-7, 3};
    raw.hasDelta = true;
    step({raw});
    EXPECT_EQ(Input::mouseDelta(), Vec2(-7, 3));
    EXPECT_EQ(Input::mousePosition(), Vec2(130, 180));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2()) << "the wheel counts per frame";

    step({mouse(T::MouseUp, 130, 180, 0)});
    EXPECT_EQ(mouseEdges(0), (Edges{false, false, true}));
    EXPECT_TRUE(Input::getButtonUp("Fire1"));
    EXPECT_EQ(Input::getAxisRaw("Mouse X"), 0.0f);
}

TEST_F(InputTest, TouchPhasesDeltasAndOrder) {
    step({touch(T::TouchDown, 0, 100, 100)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2());

    step({touch(T::TouchDown, 3, 500, 300)});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::getTouch(1).fingerId, 3);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);

    // Two moves in one frame: 100,100 to 110,90 to 120,80 gives 20,-20, the sum and not just the
    // last step of 10,-10.
    step({touch(T::TouchMove, 0, 110, 90), touch(T::TouchMove, 0, 120, 80)});
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(20, -20)) << "moves within a frame add up";
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Stationary);

    step({touch(T::TouchUp, 0, 125, 80)});
    ASSERT_EQ(Input::touchCount(), 2) << "a lifted finger is reported in the frame it lifts";
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(5, 0));

    InputEvent cancel = touch(T::TouchCancel, 3, 0, 0);
    cancel.hasPosition = false;
    // Finger 0 was reported as ended in the frame before and is gone now, so finger 3 moves down
    // to index 0. Its cancel has no position, so the touch keeps 500,300 and not the 0,0 in the
    // event.
    step({cancel});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(500, 300));
    step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::getTouch(0).fingerId, -1);
}

TEST_F(InputTest, TapWithinOneFrameAndFingerIdReuse) {
    // Three events for one id take three frames: the lift waits for the frame after the press, and
    // the second press for the one after that, when the id is free.
    step({touch(T::TouchDown, 0, 10, 10), touch(T::TouchUp, 0, 10, 10), touch(T::TouchDown, 0, 50, 50)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(10, 10));
    step();
    ASSERT_EQ(Input::touchCount(), 1) << "the id's next touch waits until the old one is gone";
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(50, 50));
}

TEST_F(InputTest, FirstTouchDrivesTheMouse) {
    step({touch(T::TouchDown, 0, 100, 100)});
    EXPECT_EQ(mouseEdges(0), (Edges{true, true, false}));
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 100));
    // Finger 1 is queued first, yet the mouse stays with finger 0, whose move gives the delta of
    // 30,0.
    step({touch(T::TouchDown, 1, 400, 400), touch(T::TouchMove, 0, 130, 100)});
    EXPECT_EQ(Input::mousePosition(), Vec2(130, 100)) << "the second finger does not take the mouse";
    EXPECT_EQ(Input::mouseDelta(), Vec2(30, 0));
    EXPECT_EQ(mouseEdges(0), (Edges{true, false, false}));
    step({touch(T::TouchUp, 0, 130, 100)});
    EXPECT_EQ(mouseEdges(0), (Edges{false, false, true})) << "lifting the first finger releases the mouse";
    step({touch(T::TouchMove, 1, 420, 400)});
    EXPECT_EQ(mouseEdges(0), (Edges{false, false, false})) << "a finger already down does not become the mouse";
    // The mouse is free, so a newly pressed finger takes it even though finger 1 is still down.
    step({touch(T::TouchDown, 2, 50, 60)});
    EXPECT_EQ(mouseEdges(0), (Edges{true, true, false}));
    EXPECT_EQ(Input::mousePosition(), Vec2(50, 60));

    Input::resetStatics();
    Input::simulateMouseWithTouches = false;
    step({touch(T::TouchDown, 0, 100, 100)});
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec2());
}

TEST_F(InputTest, KeyboardAxesSmoothTowardTheKeysAndBack) {
    struct Case {
        const char* what;
        KeyCode press;
        int frames;
        float axis, raw;
    };
    // 3 units per second at 0.02 s frames: 0.06 a frame, up to the fine value for the first
    // 3 s a key is held, then on to 1.
    const Case cases[] = {
        {"one frame of D", KeyCode::D, 1, 0.06f, 1.0f},
        {"ten frames of right arrow stop at the fine value", KeyCode::RightArrow, 10, 0.2f, 1.0f},
        {"still fine just before 3 s", KeyCode::D, 145, 0.2f, 1.0f},
        {"held 4 s reaches 1", KeyCode::D, 200, 1.0f, 1.0f},
        {"A points the other way", KeyCode::A, 5, -0.2f, -1.0f},
    };
    // Ten frames would give 0.6, but the value stops at 0.2. 145 frames are 2.9 s, just short of
    // the limit; 200 frames are 4 s, leaving 1 s for the remaining 0.8, which takes 14 frames at
    // 0.06.
    for (const auto& c : cases) {
        Input::resetStatics();
        step({key(T::KeyDown, c.press)});
        for (int i = 1; i < c.frames; ++i) step();
        EXPECT_NEAR(Input::getAxis("Horizontal"), c.axis, 1e-5f) << c.what;
        EXPECT_EQ(Input::getAxisRaw("Horizontal"), c.raw) << c.what;
        EXPECT_EQ(Input::getAxis("Vertical"), 0.0f) << c.what;
    }

    // Release: gravity brings it back; reversal snaps through zero first.
    Input::resetStatics();
    step({key(T::KeyDown, KeyCode::W)});
    for (int i = 0; i < 9; ++i) step();
    EXPECT_NEAR(Input::getAxis("Vertical"), 0.2f, 1e-5f);
    // Gravity is 3 per second as well: 0.2 - 0.06 = 0.14. The raw value drops to 0 at once.
    step({key(T::KeyUp, KeyCode::W)});
    EXPECT_NEAR(Input::getAxis("Vertical"), 0.14f, 1e-5f);
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.0f);
    // The value is still 0.14 on the other side, so it is set to 0 first and then moves one step,
    // to -0.06; without the snap it would be 0.08.
    step({key(T::KeyDown, KeyCode::DownArrow)});
    EXPECT_NEAR(Input::getAxis("Vertical"), -0.06f, 1e-5f);
    step({key(T::KeyDown, KeyCode::W)});
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.0f) << "both directions held cancel";

    // A new press starts fine again: after a long press it falls back to the fine value.
    Input::resetStatics();
    step({key(T::KeyDown, KeyCode::D)});
    for (int i = 1; i < 200; ++i) step();
    step({key(T::KeyUp, KeyCode::D)});
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.94f, 1e-5f);
    // The hold time starts over, so the target is 0.2 again and the value goes down by 0.06 to
    // 0.88 although the key is held.
    step({key(T::KeyDown, KeyCode::D)});
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.88f, 1e-5f);
    // The way from 0.88 to 0.2 takes 12 frames of 0.06. After 30 more the key has been held about
    // 0.6 s, well short of 3 s, so the value rests at 0.2.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.2f, 1e-5f);

    Input::resetStatics();
    step({key(T::KeyDown, KeyCode::F)});
    EXPECT_EQ(Input::getAxisRaw("Diagonal"), -1.0f);
    // F was pressed in an earlier frame, so its release does not wait, and R takes the raw value
    // from -1 to 1 in one step.
    step({key(T::KeyUp, KeyCode::F), key(T::KeyDown, KeyCode::R)});
    EXPECT_EQ(Input::getAxisRaw("Diagonal"), 1.0f) << "different keys change in the same frame";
}

TEST_F(InputTest, GamepadDeadZoneAndSourcesCombine) {
    struct Case {
        GamepadAxis axis;
        const char* name;
        float stick, expected;
    };
    // The dead zone is 0.19, and the range beyond it is stretched to reach 1: (0.595 - 0.19) /
    // 0.81 = 0.5, and for -0.3 it is -(0.3 - 0.19) / 0.81 = -0.1358. A stick at exactly 0.19 still
    // gives 0.
    const Case cases[] = {
        {GamepadAxis::LeftX, "Horizontal", 0.1f, 0.0f},
        {GamepadAxis::LeftX, "Horizontal", 0.19f, 0.0f},
        {GamepadAxis::LeftY, "Vertical", 0.595f, 0.5f},
        {GamepadAxis::RightX, "JoystickSHX", 1.0f, 1.0f},
        {GamepadAxis::RightY, "JoystickSHY", -1.0f, -1.0f},
        {GamepadAxis::RightY, "JoystickSHY", -0.3f, -0.1358025f},
    };
    for (const auto& c : cases) {
        Input::resetStatics();
        InputEvent e;
        e.type = T::GamepadAxis;
        e.axis = c.axis;
        e.value = c.stick;
        step({e});
        EXPECT_NEAR(Input::getAxis(c.name), c.expected, 1e-5f) << c.name << " " << c.stick;
        EXPECT_NEAR(Input::getAxisRaw(c.name), c.expected, 1e-5f) << c.name << " " << c.stick;
    }

    // The largest magnitude wins: a half-tilted stick over a key just pressed, and a
    // virtual axis set from code over both.
    Input::resetStatics();
    InputEvent stick;
    stick.type = T::GamepadAxis;
    stick.axis = GamepadAxis::LeftX;
    stick.value = 0.595f;
    // The smoothed A key is at -0.06 after one frame, so the stick's 0.5 wins. In the raw value
    // the key counts as -1 at once and beats the stick.
    step({stick, key(T::KeyDown, KeyCode::A)});
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-5f);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    Input::setVirtualAxis("Horizontal", -0.8f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -0.8f);
}

TEST_F(InputTest, VirtualAxesStayUntilChangedAndUnknownNamesWarnOnce) {
    Input::setVirtualAxis("JoystickSHX", 0.4f);
    Input::setVirtualAxis("Throttle", 2.0f);
    // Two frames without events: a virtual axis keeps its value, unlike a wheel or mouse delta.
    step();
    step();
    EXPECT_FLOAT_EQ(Input::getAxis("JoystickSHX"), 0.4f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Throttle"), 1.0f) << "held within -1..1";

    InputEvent scripted;
    scripted.type = T::VirtualAxis;
    scripted.text = "JoystickSHY";
    scripted.value = -0.25f;
    step({scripted});
    EXPECT_FLOAT_EQ(Input::getAxis("JoystickSHY"), -0.25f);

    // Horizontl is read through two methods and logged once, so the warning is per name and not
    // per call. The reads still give 0 and false.
    LogCapture log(LogLevel::Warning);
    EXPECT_EQ(Input::getAxis("Horizontl"), 0.0f);
    EXPECT_EQ(Input::getAxisRaw("Horizontl"), 0.0f);
    EXPECT_FALSE(Input::getButton("Jupm"));
    EXPECT_EQ(log.count("Horizontl"), 1);
    EXPECT_EQ(log.count("Jupm"), 1);
}

TEST_F(InputTest, TextOfTheFrameWithEditingKeys) {
    InputEvent a;
    a.type = T::Text;
    a.text = "hé";
    // Backspace and Return add '\b' and '\n' to the text on their press, in queue order with the
    // typed text.
    step({a, key(T::KeyDown, KeyCode::Backspace), key(T::KeyDown, KeyCode::Return)});
    EXPECT_EQ(Input::inputString(), "hé\b\n");
    step({key(T::KeyUp, KeyCode::Backspace)});
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, NamedButtonsAndReleaseAllOnFocusLoss) {
    step({key(T::KeyDown, KeyCode::Space), key(T::KeyDown, KeyCode::KeypadEnter)});
    EXPECT_TRUE(Input::getButtonDown("Jump"));
    EXPECT_TRUE(Input::getButtonDown("Submit"));
    EXPECT_TRUE(Input::anyKeyDown());
    step({mouse(T::MouseDown, 0, 0, 1)});
    EXPECT_FALSE(Input::getButtonDown("Jump"));
    EXPECT_TRUE(Input::getButton("Jump"));
    EXPECT_TRUE(Input::getButtonDown("Fire2"));
    InputEvent lost;
    lost.type = T::ReleaseAll;
    // One event releases the held keys and mouse button together, with up edges as if they had
    // been let go.
    step({lost});
    EXPECT_TRUE(Input::getButtonUp("Jump"));
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, CursorAndTextRequestsReachTheBackend) {
    // Writes down each call. The list belongs to the test and is reached by pointer, because the
    // backend itself is handed over to Input.
    struct Recording : InputBackend {
        std::vector<std::string>* calls;
        explicit Recording(std::vector<std::string>* c) : calls(c) {}
        const char* name() const override { return "recording"; }
        void applyCursor(bool locked, bool visible) override {
            calls->push_back(std::string("cursor ") + (locked ? "locked" : "free") + (visible ? " shown" : " hidden"));
        }
        void applyTextInput(bool active) override { calls->push_back(active ? "text on" : "text off"); }
    };
    std::vector<std::string> calls;
    Input::setBackend(std::make_unique<Recording>(&calls));
    EXPECT_EQ(calls, (std::vector<std::string>{"cursor free shown", "text off"})) << "the state is applied on install";
    calls.clear();
    Input::setCursorLocked(true);
    // Nothing changes on the second call, so the backend hears nothing. Each cursor call passes
    // both settings, which is why hiding it still says locked.
    Input::setCursorLocked(true);
    Input::setCursorVisible(false);
    Input::setTextInputActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"cursor locked shown", "cursor locked hidden", "text on"}));
    EXPECT_TRUE(Input::cursorLocked());
    EXPECT_FALSE(Input::cursorVisible());
    EXPECT_TRUE(Input::textInputActive());
}

TEST(KeyCode, NamesReadBack) {
    // Starts at 1, leaving out value 0. A key added to the enum without a name, or with a name
    // that reads back as another key, fails here.
    for (int k = 1; k < int(KeyCode::Count); ++k) {
        auto name = keyName(KeyCode(k));
        ASSERT_FALSE(name.empty()) << k;
        EXPECT_EQ(parseKeyCode(name), KeyCode(k)) << name;
    }
    // Case does not matter, and 7 and up are accepted for Alpha7 and UpArrow. Unknown and empty
    // names give no key.
    EXPECT_EQ(parseKeyCode("leftshift"), KeyCode::LeftShift);
    EXPECT_EQ(parseKeyCode("7"), KeyCode::Alpha7);
    EXPECT_EQ(parseKeyCode("up"), KeyCode::UpArrow);
    EXPECT_EQ(parseKeyCode("F13"), std::nullopt);
    EXPECT_EQ(parseKeyCode(""), std::nullopt);
}
