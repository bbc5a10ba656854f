/*
 * Plays JSON input scripts through the real Input and checks what a game would read. parse() turns
 * the text into a backend, Input::setBackend() takes ownership of it, and each Input::beginFrame()
 * then delivers the events due in that frame, by frame number or by frame time passed. The state
 * is static, so Input::resetStatics() is called before a script is installed and again when the
 * test is done with it. Other tests check the messages for malformed scripts and, when the game
 * binary is defined, the game's exit codes.
 */
#include "engine/LogCapture.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace zelvar;

namespace {
// Events are placed by frame, counted from 0, or by time. At 0.02 s a frame, frame n begins with n
// * 0.02 s passed, so 0.1 s is frame 5 and 0.24 s is frame 12. The touchUp gives no position, and
// the key is written both as W and as w.
const char* kScript = R"({"events": [
  {"frame": 0, "type": "mouseMove", "x": 10, "y": 20},
  {"frame": 2, "type": "touchDown", "finger": 0, "x": 100, "y": 200},
  {"frame": 3, "type": "touchMove", "finger": 0, "x": 140, "y": 190},
  {"frame": 3, "type": "keyDown", "key": "W"},
  {"time": 0.1, "type": "touchDown", "finger": 1, "x": 600, "y": 300},
  {"frame": 6, "type": "touchUp", "finger": 0},
  {"frame": 6, "type": "text", "text": "ok"},
  {"frame": 7, "type": "wheel", "dy": -1},
  {"frame": 8, "type": "keyUp", "key": "w"},
  {"frame": 8, "type": "mouseDown", "button": 1, "x": 50, "y": 60},
  {"frame": 9, "type": "mouseMove", "dx": 4, "dy": -2},
  {"frame": 9, "type": "axis", "name": "JoystickSHX", "value": 0.5},
  {"frame": 10, "type": "gamepadAxis", "stick": "leftY", "value": -1},
  {"frame": 11, "type": "mouseUp", "button": 1},
  {"time": 0.24, "type": "touchCancel", "finger": 1}
]})";

// Everything a game could read from Input in one frame, as text.
std::string snapshot() {
    std::ostringstream s;
    s.precision(9);
    s << "touches " << Input::touchCount();
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::getTouch(i);
        s << " [" << t.fingerId << " " << int(t.phase) << " " << t.position.x << "," << t.position.y << " "
          << t.deltaPosition.x << "," << t.deltaPosition.y << "]";
    }
    s << " mouse " << Input::mousePosition().x << "," << Input::mousePosition().y;
    for (int b = 0; b < 3; ++b)
        s << " " << Input::getMouseButton(b) << Input::getMouseButtonDown(b) << Input::getMouseButtonUp(b);
    s << " d " << Input::mouseDelta().x << "," << Input::mouseDelta().y << " wheel " << Input::mouseScrollDelta().y;
    s << " W " << Input::getKey(KeyCode::W) << Input::getKeyDown(KeyCode::W) << Input::getKeyUp(KeyCode::W);
    for (const char* a : {"Horizontal", "Vertical", "JoystickSHX", "Mouse X", "Mouse Y"})
        s << " " << a << "=" << Input::getAxis(a) << "/" << Input::getAxisRaw(a);
    s << " text '" << Input::inputString() << "'";
    return s.str();
}

std::vector<std::string> replay(const char* script, int frames, float dt) {
    Input::resetStatics();
    std::string error;
    auto backend = ScriptedInputBackend::parse(script, "test.json", error);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one; the next line leaves instead with an empty list.
    EXPECT_TRUE(backend) << error;
    if (!backend) return {};
    Input::setBackend(std::move(backend));
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
        Input::beginFrame(dt);
        out.push_back(snapshot());
    }
    return out;
}
} // namespace

TEST(ScriptedInput, SameScriptSameFrames) {
    auto first = replay(kScript, 16, 0.02f);
    auto second = replay(kScript, 16, 0.02f);
    // A failed parse gives two empty lists, which would compare equal, so the length is checked
    // first. 16 frames run past the last event, in frame 12.
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first, second);
    Input::resetStatics();
}

TEST(ScriptedInput, EventsLandInTheirFrames) {
    Input::resetStatics();
    std::string error;
    auto b = ScriptedInputBackend::parse(kScript, "test.json", error);
    ASSERT_TRUE(b) << error;
    // Kept to ask finished() later: Input owns the backend after the move, so the pointer must not
    // be used after the reset at the end.
    ScriptedInputBackend* script = b.get();
    Input::setBackend(std::move(b));
    auto frame = [] { Input::beginFrame(0.02f); };

    frame(); // 0
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 20));
    frame(); // 1
    EXPECT_EQ(Input::touchCount(), 0);
    frame(); // 2
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::getMouseButtonDown(0)) << "the first touch drives the mouse";
    frame(); // 3
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vec2(40, -10));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::W));
    frame(); // 4
    EXPECT_EQ(Input::touchCount(), 1);
    frame(); // 5: 0.1 s of frame time has passed
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
    frame(); // 6
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(140, 190)) << "lifted where it last was";
    EXPECT_EQ(Input::inputString(), "ok");
    frame(); // 7
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, -1));
    frame(); // 8
    EXPECT_TRUE(Input::getKeyUp(KeyCode::W));
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    frame(); // 9
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse X"), 0.4f);
    EXPECT_FLOAT_EQ(Input::getAxis("JoystickSHX"), 0.5f);
    frame(); // 10
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Vertical"), -1.0f);
    frame(); // 11
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    // The cancel timed at 0.24 s is still to come.
    EXPECT_FALSE(script->finished());
    frame(); // 12: 0.24 s
    // Finger 0 has left after its lift, so finger 1 is the one touch and sits at index 0.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(script->finished());
    Input::resetStatics();
}

TEST(ScriptedInput, BadScriptsAreReportedWithFileAndEvent) {
    struct Case {
        const char* text;
        std::vector<std::string> mentions;
    };
    // Events are counted from 0 in the messages, and a script may be an object with events or a
    // bare array. The large numbers fail at different places: 1e400 is beyond a double and stops
    // the JSON parser, 1e300 fits a double but not a float, and 18446744073709551615 is the
    // largest 64-bit unsigned value and is refused as a frame.
    const Case cases[] = {
        {R"({"events": [)", {"s.json", "not valid JSON"}},
        {R"({"events": [{"frame": 1, "type": "tuchDown", "finger": 0, "x": 1, "y": 1}]})",
         {"s.json", "event 0", "unknown event type 'tuchDown'"}},
        {R"([{"frame": 0, "type": "keyDown", "key": "A"}, {"frame": -3, "type": "keyUp", "key": "A"}])",
         {"s.json", "event 1 (keyUp)", "'frame' must be a whole number >= 0"}},
        {R"([{"frame": 1.5, "type": "keyUp", "key": "A"}])", {"event 0", "'frame'"}},
        {R"([{"time": -0.5, "type": "keyUp", "key": "A"}])", {"event 0", "'time'"}},
        {R"([{"frame": 1, "time": 0.5, "type": "keyUp", "key": "A"}])", {"event 0", "exactly one of"}},
        {R"([{"type": "keyUp", "key": "A"}])", {"event 0", "exactly one of"}},
        {R"([{"frame": 2, "type": "touchDown", "finger": 0, "x": 5}])", {"event 0", "missing 'y'"}},
        {R"([{"frame": 2, "type": "touchDown", "finger": -1, "x": 5, "y": 5}])", {"event 0", "'finger'"}},
        {R"([{"frame": 2, "type": "keyDown", "key": "Hyper"}])", {"event 0", "unknown key 'Hyper'"}},
        {R"([{"frame": 2, "type": "keyDown", "key": "A", "fram": 3}])", {"event 0", "unknown member 'fram'"}},
        {R"([{"frame": 2, "type": "mouseDown", "button": 3}])", {"event 0", "'button'"}},
        {R"([{"frame": 2, "type": "mouseMove"}])", {"event 0", "needs 'x'/'y' or 'dx'/'dy'"}},
        {R"([{"frame": 2, "type": "axis", "name": "Horizontal", "value": 1.5}])", {"event 0", "-1..1"}},
        {R"([{"frame": 2, "type": "gamepadAxis", "stick": "middle", "value": 0}])", {"event 0", "unknown stick"}},
        {R"([{"frame": 2, "type": "text", "text": 5}])", {"event 0", "'text' must be a string"}},
        {R"([7])", {"event 0", "must be an object"}},
        {R"({"events": {}})", {"s.json", "array"}},
        {R"({"evnts": []})", {"s.json", "unknown member 'evnts'"}},
        // Numbers the parser cannot hold, or a float cannot, end in a message, not an abort.
        {R"([{"frame": 2, "type": "wheel", "dy": 1e400}])", {"s.json", "not valid JSON", "number overflow"}},
        {R"([{"time": -1e400, "type": "keyUp", "key": "A"}])", {"s.json", "not valid JSON"}},
        {R"([{"frame": 2, "type": "wheel", "dy": 1e300}])", {"event 0", "'dy' is too large"}},
        {R"([{"frame": 18446744073709551615, "type": "keyUp", "key": "A"}])", {"event 0", "'frame'"}},
    };
    for (const auto& c : cases) {
        // New for each case, so a message left from the one before cannot pass for this one.
        std::string error;
        auto b = ScriptedInputBackend::parse(c.text, "s.json", error);
        EXPECT_FALSE(b) << c.text;
        for (const auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << c.text << "\n -> " << error;
    }

    std::string error;
    // A valid script followed by a NUL and more text is no script.
    const std::string trailing = std::string(R"([{"frame": 0, "type": "keyDown", "key": "A"}])") + '\0' + "junk";
    EXPECT_FALSE(ScriptedInputBackend::parse(trailing, "s.json", error));
    // The valid array is 45 characters long, so the NUL is byte 46 counted from 1.
    EXPECT_NE(error.find("NUL byte at byte 46"), std::string::npos) << error;

    EXPECT_FALSE(ScriptedInputBackend::load("/nonexistent/zelvar/script.json", error));
    EXPECT_NE(error.find("/nonexistent/zelvar/script.json: cannot read"), std::string::npos) << error;

    // A script without events is valid and is finished before any frame runs.
    auto empty = ScriptedInputBackend::parse("[]", "s.json", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->finished());
}

#if defined(ZELVAR_GAME_BINARY)
// The game's --script flag: a broken script stops the run with the message, a good one plays.
TEST(ScriptedInput, GameRunsScriptsFromTheCommandLine) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("zelvar_script_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Writes the script, runs the game on it and collects what it prints. Returns the exit code,
    // or -1 if the command could not be started or did not exit normally.
    auto run = [&](const std::string& text, std::string& output) {
        fs::path script = dir / "s.json";
        // The stream is a temporary and closes at the end of this statement, so the text is
        // written out before the game opens the file.
        std::ofstream(script) << text;
        // Appended piece by piece: g++ 12 warns falsely (-Warray-bounds) on the chained operator+.
        std::string cmd = ZELVAR_GAME_BINARY;
        cmd += " --headless --frames 5 --fixed-dt 0.02 --script ";
        cmd += script.string();
        // popen reads standard output only, so the error messages are sent there too.
        cmd += " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        output.clear();
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) output += buf;
        // pclose waits for the game and gives its wait status. When popen fails, -1 is used, which
        // WIFEXITED does not take for a normal exit.
        int status = p ? pclose(p) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    EXPECT_EQ(run(R"([{"frame": 1, "type": "keyDown", "key": "W"}])", out), 0) << out;
    EXPECT_EQ(run(R"([{"frame": 1, "type": "keyDown", "key": "W"}, {"frame": 2, "type": "jump"}])", out), 1);
    EXPECT_NE(out.find("s.json: event 1 (jump): unknown event type 'jump'"), std::string::npos) << out;
    // An abort ends the process by a signal and would not give 1, so this tells a reported error
    // from a crash.
    EXPECT_EQ(run(R"([{"frame": 1, "type": "wheel", "dy": 1e400}])", out), 1) << "an error exit, not an abort";
    EXPECT_NE(out.find("number overflow"), std::string::npos) << out;
    fs::remove_all(dir);
}
#endif
