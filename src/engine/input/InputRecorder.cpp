/*
 * Turns a run's input into a JSON script that can be replayed. While recording is active, each
 * replayable event given to record() is stamped with the number of frames ended so far, and
 * endFrame() moves that number on. script() then writes the header, the optional frame times and
 * the stored events as text. Events, times and header share one function-local state, while the
 * active flag and the frame counter are static members of the class, so a new recording has to
 * reset both places.
 */
#include "engine/input/InputRecorder.h"

#include "engine/input/KeyCode.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <vector>

namespace zelvar {

namespace {
using json = nlohmann::ordered_json;
using T = InputEvent::Type;

// The frame is zero-based: an event recorded before the first endFrame() carries 0, one recorded
// after four of them carries 4.
struct Kept {
    int64_t frame;
    InputEvent event;
};

struct State {
    std::vector<Kept> events;
    std::vector<float> frameTimes;
    std::string text; // the last script, its capacity kept: a long run's is megabytes
    // start() leaves this alone, so members set before a recording begins still reach its script;
    // only resetStatics() empties it.
    json header = json::object();
};

State& st() {
    static State s;
    return s;
}

// Floats as the double of the same value: read back, the script gives the very same float.
json number(float v) { return json(double(v)); }

// Count is no real stick and falls back to "leftX", so the script holds a name the reader knows.
const char* stickName(GamepadAxis a) {
    switch (a) {
    case GamepadAxis::LeftX: return "leftX";
    case GamepadAxis::LeftY: return "leftY";
    case GamepadAxis::RightX: return "rightX";
    case GamepadAxis::RightY: return "rightY";
    default: return "leftX";
    }
}

// The type and member names must match the table in ScriptedInputBackend.cpp, whose reader rejects
// a whole script over one unknown member. A new event type needs a case in both switches here and
// a row there.
json toJson(const Kept& k) {
    const InputEvent& e = k.event;
    json j;
    j["frame"] = k.frame;
    auto position = [&] {
        // Leaving x and y out is how the script says "no position": the reader sets hasPosition to
        // false when the pair is absent.
        if (!e.hasPosition) return;
        j["x"] = number(e.position.x);
        j["y"] = number(e.position.y);
    };
    switch (e.type) {
    case T::TouchDown: j["type"] = "touchDown"; break;
    case T::TouchMove: j["type"] = "touchMove"; break;
    case T::TouchUp: j["type"] = "touchUp"; break;
    case T::TouchCancel: j["type"] = "touchCancel"; break;
    case T::MouseDown: j["type"] = "mouseDown"; break;
    case T::MouseUp: j["type"] = "mouseUp"; break;
    case T::MouseMove: j["type"] = "mouseMove"; break;
    case T::Wheel: j["type"] = "wheel"; break;
    case T::KeyDown: j["type"] = "keyDown"; break;
    case T::KeyUp: j["type"] = "keyUp"; break;
    case T::Text: j["type"] = "text"; break;
    case T::GamepadAxis: j["type"] = "gamepadAxis"; break;
    case T::VirtualAxis: j["type"] = "axis"; break;
    case T::ReleaseAll: j["type"] = "releaseAll"; break;
    }
    switch (e.type) {
    case T::TouchDown:
    case T::TouchMove:
    case T::TouchUp:
    case T::TouchCancel:
        j["finger"] = e.fingerId;
        position();
        break;
    case T::MouseDown:
    case T::MouseUp:
        j["button"] = e.button;
        position();
        break;
    case T::MouseMove:
        position();
        if (e.hasDelta) {
            j["dx"] = number(e.delta.x);
            j["dy"] = number(e.delta.y);
        }
        break;
    case T::Wheel:
        j["dx"] = number(e.scroll.x);
        j["dy"] = number(e.scroll.y);
        break;
    case T::KeyDown:
    case T::KeyUp:
        j["key"] = std::string(keyName(e.key));
        break;
    case T::Text:
        j["text"] = e.text;
        break;
    case T::GamepadAxis:
        j["stick"] = stickName(e.axis);
        j["value"] = number(e.value);
        break;
    case T::VirtualAxis:
        j["name"] = e.text;
        j["value"] = number(e.value);
        break;
    case T::ReleaseAll:
        break;
    }
    return j;
}

/// What a script can say: a mouse move with neither place nor motion, an unnamed key or axis
/// would not read back, and are left out.
bool replayable(const InputEvent& e) {
    switch (e.type) {
    case T::MouseMove: return e.hasPosition || e.hasDelta;
    case T::KeyDown:
    case T::KeyUp: return e.key != KeyCode::None && !keyName(e.key).empty();
    case T::VirtualAxis: return !e.text.empty();
    default: return true;
    }
}
} // namespace

void InputRecorder::keepFrameTimes(bool keep) { keepFrameTimes_ = keep; }

void InputRecorder::start() {
    st().events.clear();
    st().frameTimes.clear();
    frame_ = 0;
    active_ = true;
}

void InputRecorder::stop() { active_ = false; }

void InputRecorder::record(const InputEvent& event) {
    // Events that cannot be written back are dropped here, so eventCount() may be lower than the
    // number of calls.
    if (active_ && replayable(event)) st().events.push_back({frame_, event});
}

void InputRecorder::endFrame(float frameTime) {
    if (!active_) return;
    ++frame_;
    // Frame times are kept only while the flag is on, so it has to be set before the first frame
    // ends for the list to cover every frame.
    if (keepFrameTimes_) st().frameTimes.push_back(frameTime);
}

size_t InputRecorder::eventCount() { return st().events.size(); }

void InputRecorder::setHeader(std::string_view key, std::string_view value) { st().header[std::string(key)] = std::string(value); }
void InputRecorder::setHeader(std::string_view key, double value) { st().header[std::string(key)] = value; }
void InputRecorder::setHeader(std::string_view key, int64_t value) { st().header[std::string(key)] = value; }

std::string InputRecorder::script() {
    State& s = st();
    // One event per line: a long replay stays readable and diffs line by line.
    json header = s.header;
    // Set on a copy, so the stored header stays as the callers filled it. It also means the header
    // is never empty, which the comma before "frameTimes" relies on.
    header["frames"] = frame_;
    std::string& out = s.text;
    out.clear();
    out += "{\n\"replay\": ";
    // The replace handler swaps invalid UTF-8 for the replacement character, where the default
    // handler would throw.
    out += header.dump(-1, ' ', false, json::error_handler_t::replace);
    if (!s.frameTimes.empty()) {
        // Shortest text that reads back as the same float, written by hand: a list of a
        // hundred thousand numbers is no job for the JSON library.
        out.pop_back();
        // The header's closing brace was just removed and comes back after the list: {"frames":2}
        // becomes {"frames":2,"frameTimes":[0.02,0.02]}.
        out += ",\"frameTimes\":[";
        char buf[32];
        for (size_t i = 0; i < s.frameTimes.size(); ++i) {
            if (i) out += ',';
            const auto r = std::to_chars(buf, buf + sizeof buf, s.frameTimes[i]);
            out.append(buf, r.ptr);
        }
        out += "]}";
    }
    out += ",\n\"events\": [";
    for (size_t i = 0; i < s.events.size(); ++i) {
        out += i ? ",\n" : "\n";
        out += toJson(s.events[i]).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    out += "\n]\n}\n";
    return out;
}

void InputRecorder::resetStatics() {
    st() = State{};
    active_ = false;
    frame_ = 0;
    keepFrameTimes_ = false;
}

} // namespace zelvar
