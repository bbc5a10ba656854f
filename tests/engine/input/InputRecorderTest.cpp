// What the input layer received, kept as a script and played back: the same state frame by frame.
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInputBackend.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace zelvar;
using T = InputEvent::Type;

namespace {

// Formats floats with 9 significant digits, enough to tell any two different floats apart, so
// equal strings mean the values printed here were equal.
std::string state() {
    std::ostringstream s;
    s.precision(9);
    s << "touches";
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::getTouch(i);
        s << " [" << t.fingerId << " " << int(t.phase) << " " << t.position.x << "," << t.position.y << "]";
    }
    s << " mouse " << Input::mousePosition().x << "," << Input::mousePosition().y << " d " << Input::mouseDelta().x
      << "," << Input::mouseDelta().y << " wheel " << Input::mouseScrollDelta().x << "," << Input::mouseScrollDelta().y;
    for (int b = 0; b < 3; ++b) s << " " << Input::getMouseButton(b) << Input::getMouseButtonDown(b);
    for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::Alpha3, KeyCode::F3})
        s << " " << Input::getKey(k) << Input::getKeyDown(k) << Input::getKeyUp(k);
    for (const char* a : {"Vertical", "JoystickSHX", "Horizontal", "Throttle"}) s << " " << a << "=" << Input::getAxisRaw(a);
    s << " text '" << Input::inputString() << "'";
    return s.str();
}

InputEvent event(T type) {
    InputEvent e;
    e.type = type;
    return e;
}
InputEvent at(T type, Vec2 p, int id = 0) {
    InputEvent e = event(type);
    e.position = p;
    e.fingerId = id;
    // The id serves twice: as the finger id, and for a press or release of the mouse as the
    // button, so at(T::MouseUp, {}, 2) lifts button 2.
    e.button = type == T::MouseDown || type == T::MouseUp ? id : 0;
    return e;
}
InputEvent key(T type, KeyCode k) {
    InputEvent e = event(type);
    e.key = k;
    return e;
}

} // namespace

TEST(InputRecorder, EveryKindOfEventPlaysBackAsItCameInFrameByFrame) {
    // Finger 1 goes down in the first frame, and its lift carries no position, so the recording
    // has to keep the absence itself and not write 0,0 as a place.
    InputEvent liftedNowhere = at(T::TouchUp, {}, 1);
    liftedNowhere.hasPosition = false;
    InputEvent motion = event(T::MouseMove);
    motion.hasPosition = false;
    motion.hasDelta = true;
    // Motion with a delta and no position. These decimals have no exact binary form, so they show
    // whether the script keeps all the digits a float needs.
    motion.delta = {0.1f, -3.3333333f};
    InputEvent wheel = event(T::Wheel);
    wheel.scroll = {0.5f, -1.0f};
    InputEvent text = event(T::Text);
    // A two-byte UTF-8 letter, quotes, a backspace and a newline: characters a JSON string must
    // escape or carry through unchanged.
    text.text = "\xc3\xa9 \"quoted\"\b\n";
    InputEvent axis = event(T::VirtualAxis);
    axis.text = "Throttle";
    axis.value = 0.123456789f;
    InputEvent stick = event(T::GamepadAxis);
    stick.axis = GamepadAxis::RightX;
    stick.value = -0.7f;
    InputEvent buttonUpNowhere = at(T::MouseUp, {}, 2);
    buttonUpNowhere.hasPosition = false;
    const std::vector<std::vector<InputEvent>> frames = {
        {at(T::MouseMove, {123.456f, 7.25f}), at(T::TouchDown, {640.1f, 360.9f}, 1)},
        {},
        {at(T::TouchMove, {650, 350}, 1), key(T::KeyDown, KeyCode::W), at(T::MouseDown, {10, 20}, 2),
         key(T::KeyDown, KeyCode::Alpha3)},
        // Undone in the frame it was made: the release waits a frame, in the replay too.
        {key(T::KeyDown, KeyCode::A), key(T::KeyUp, KeyCode::A), liftedNowhere, text, wheel},
        {key(T::KeyUp, KeyCode::W), motion, axis, stick, key(T::KeyDown, KeyCode::F3)},
        {event(T::ReleaseAll), buttonUpNowhere},
        {},
        {},
    };
    // The reset clears the state before recording starts. Each frame's state is then kept in live,
    // to be held against the same frame of the replay.
    Input::resetStatics();
    InputRecorder::start();
    std::vector<std::string> live;
    for (const auto& f : frames) {
        for (const InputEvent& e : f) Input::queueEvent(e);
        Input::beginFrame(0.02f);
        live.push_back(state());
    }
    InputRecorder::setHeader("scene", std::string_view("Test"));
    const std::string script = InputRecorder::script();
    // Frames without events count as well: 8 here, three of them empty.
    EXPECT_EQ(InputRecorder::frames(), int64_t(frames.size()));

    Input::resetStatics();
    std::string error;
    auto backend = ScriptedInputBackend::parse(script, "replay.json", error);
    ASSERT_TRUE(backend) << error << "\n" << script;
    // The header is read here because the next statement hands the backend over to Input.
    EXPECT_EQ(backend->header().scene, "Test");
    Input::setBackend(std::move(backend));
    // The replay is recorded in turn, with the same header, since the header is part of the script
    // text compared at the end.
    InputRecorder::start();
    InputRecorder::setHeader("scene", std::string_view("Test"));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Input::beginFrame(0.02f);
        EXPECT_EQ(state(), live[i]) << "frame " << i << "\n" << script;
    }
    EXPECT_EQ(InputRecorder::script(), script) << "a replay records itself again";
    Input::resetStatics();
}

TEST(InputRecorder, TheHeaderSaysHowTheRunStarted) {
    InputRecorder::resetStatics();
    InputRecorder::start();
    // A negative seed is kept by its bits: -5 comes back as the unsigned 18446744073709551611.
    InputRecorder::setHeader("seed", int64_t(-5));
    // Widening a float to double is exact, so narrowing the value read back gives the same float,
    // provided the script keeps enough digits.
    InputRecorder::setHeader("fixedDt", double(1.0f / 60.0f));
    InputRecorder::setHeader("scene", std::string_view("Launch"));
    InputRecorder::keepFrameTimes(true);
    // One third has no finite decimal form, and 0 is a valid frame time; both must return
    // unchanged.
    const float times[] = {0.016f, 1.0f / 3.0f, 0.0f, 0.0166667f};
    for (float t : times) InputRecorder::endFrame(t);
    std::string error;
    auto b = ScriptedInputBackend::parse(InputRecorder::script(), "r.json", error);
    ASSERT_TRUE(b) << error;
    ASSERT_TRUE(b->header().seed);
    EXPECT_EQ(*b->header().seed, uint64_t(int64_t(-5))) << "the bits --seed -5 gives";
    EXPECT_EQ(b->header().fixedDt, 1.0f / 60.0f) << "the very same float";
    EXPECT_EQ(b->header().scene, "Launch");
    EXPECT_EQ(b->header().frameTimes, std::vector<float>(std::begin(times), std::end(times))) << "bit for bit";
    EXPECT_TRUE(b->finished());
    // A bare array is a script without a replay header: the seed stays unset and fixedDt stays 0.
    auto plain = ScriptedInputBackend::parse("[]", "s.json", error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->header().seed);
    EXPECT_EQ(plain->header().fixedDt, 0.0f);

    // Each script is paired with a piece of the message it must give. Entries are counted from 0,
    // so the 5 in [0.02, 5] is entry 1; fixedDt is refused on both sides, at 2 and at -0.1.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"replay": 5, "events": []})", "\"replay\": must be an object"},
        {R"({"replay": {"seed": "x"}, "events": []})", "'seed'"},
        {R"({"replay": {"seed": 1.5}, "events": []})", "'seed'"},
        {R"({"replay": {"fixedDt": 2}, "events": []})", "'fixedDt'"},
        {R"({"replay": {"fixedDt": -0.1}, "events": []})", "'fixedDt'"},
        {R"({"replay": {"scene": 3}, "events": []})", "'scene'"},
        {R"({"replay": {"frameTimes": 0.02}, "events": []})", "'frameTimes'"},
        {R"({"replay": {"frameTimes": [0.02, 5]}, "events": []})", "'frameTimes' entry 1"},
        {R"({"replay": {}, "event": []})", "unknown member 'event'"},
    };
    for (const auto& [text, mention] : bad) {
        EXPECT_FALSE(ScriptedInputBackend::parse(text, "r.json", error)) << text;
        EXPECT_NE(error.find(mention), std::string::npos) << text << " -> " << error;
    }
    InputRecorder::resetStatics();
}
