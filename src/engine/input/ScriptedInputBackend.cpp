/*
 * Reads an input script from JSON and feeds its events to Input as their frame or time comes.
 * load() fetches the text and parse() wraps parseScript(), which checks the document, the optional
 * "replay" header and then each event, and returns either a complete backend or nullptr with a
 * message in error. After that, beginFrame() runs once per frame, queues what has fallen due and
 * then advances its own frame count and clock.
 */
#include "engine/input/ScriptedInputBackend.h"

#include "engine/input/Input.h"
#include "engine/platform/Files.h"
#include "engine/platform/Utf8.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace zelvar {

namespace {
using json = nlohmann::json;
using T = InputEvent::Type;

// The members an event type must have and may have; "type", "frame" and "time" are common to all
// types and handled apart.
struct TypeInfo {
    std::string_view name;
    T type;
    std::initializer_list<std::string_view> required;
    std::initializer_list<std::string_view> optional;
};
// A member read in readEvent() without being listed here is rejected before the read. Members
// listed as required can be read there without checking that they exist.
const TypeInfo kTypes[] = {
    {"touchDown", T::TouchDown, {"finger", "x", "y"}, {}},
    {"touchMove", T::TouchMove, {"finger", "x", "y"}, {}},
    {"touchUp", T::TouchUp, {"finger"}, {"x", "y"}},
    {"touchCancel", T::TouchCancel, {"finger"}, {"x", "y"}},
    {"mouseDown", T::MouseDown, {}, {"button", "x", "y"}},
    {"mouseUp", T::MouseUp, {}, {"button", "x", "y"}},
    {"mouseMove", T::MouseMove, {}, {"x", "y", "dx", "dy"}},
    {"wheel", T::Wheel, {"dy"}, {"dx"}},
    {"keyDown", T::KeyDown, {"key"}, {}},
    {"keyUp", T::KeyUp, {"key"}, {}},
    {"text", T::Text, {"text"}, {}},
    {"axis", T::VirtualAxis, {"name", "value"}, {}},
    {"gamepadAxis", T::GamepadAxis, {"stick", "value"}, {}},
    {"releaseAll", T::ReleaseAll, {}, {}},
};

// Thrown by the event readers with only the reason; parseScript() catches it and adds the script's
// name, the event's index and its type. It does not derive from std::exception, so the catch in
// parse() would not stop it.
struct Problem {
    std::string message;
};

bool contains(std::initializer_list<std::string_view> list, std::string_view s) {
    for (auto v : list)
        if (v == s) return true;
    return false;
}

// The key must be present, as at() throws a JSON exception otherwise; callers check first or rely
// on the required list.
float number(const json& e, const char* key) {
    const json& v = e.at(key);
    if (!v.is_number()) throw Problem{std::string("'") + key + "' must be a number"};
    double d = v.get<double>();
    if (!std::isfinite(d)) throw Problem{std::string("'") + key + "' must be finite"};
    // Checked while still a double: 1e39 is finite there but has no float value to convert to.
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        throw Problem{std::string("'") + key + "' is too large"};
    return float(d);
}

int wholeNumber(const json& e, const char* key, int lo, int hi) {
    const json& v = e.at(key);
    // A number written as 1.0 is a float to the JSON library and fails here even though its value
    // is whole. Both bounds are inclusive.
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
        throw Problem{std::string("'") + key + "' must be a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi)};
    return int(v.get<int64_t>());
}

std::string text(const json& e, const char* key) {
    const json& v = e.at(key);
    if (!v.is_string()) throw Problem{std::string("'") + key + "' must be a string"};
    return v.get<std::string>();
}

// Reads the pair of members x/y (or dx/dy) if present; both or neither.
bool pair(const json& e, const char* kx, const char* ky, Vec2& out) {
    // With neither member the result is false and out is untouched, which callers store as
    // hasPosition or hasDelta. One member alone is an error, so a lone x is never paired with a
    // made-up y.
    bool hx = e.contains(kx), hy = e.contains(ky);
    if (hx != hy) throw Problem{std::string("'") + kx + "' and '" + ky + "' come together"};
    if (!hx) return false;
    out = Vec2(number(e, kx), number(e, ky));
    return true;
}

// Fills either frame or time, and byTime tells which one counts. Throws Problem at the first
// fault, by which time some outputs may already be set, so the caller must drop them.
void readEvent(const json& e, bool& byTime, int64_t& frame, double& time, InputEvent& out) {
    if (!e.is_object()) throw Problem{"an event must be an object"};
    if (!e.contains("type")) throw Problem{"missing 'type'"};
    std::string type = text(e, "type");
    const TypeInfo* info = nullptr;
    for (const auto& t : kTypes)
        if (t.name == type) info = &t;
    if (!info) throw Problem{"unknown event type '" + type + "'"};

    bool hasFrame = e.contains("frame"), hasTime = e.contains("time");
    // Equal flags mean both or neither were given, and both cases are refused.
    if (hasFrame == hasTime) throw Problem{"needs exactly one of 'frame' or 'time'"};
    if (hasFrame) {
        const json& f = e["frame"];
        if (!f.is_number_integer() || f.get<int64_t>() < 0) throw Problem{"'frame' must be a whole number >= 0"};
        frame = f.get<int64_t>();
        byTime = false;
    } else {
        const json& t = e["time"];
        if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0.0)
            throw Problem{"'time' must be a number of seconds >= 0"};
        time = t.get<double>();
        byTime = true;
    }
    // Strict on purpose of the table: a misspelt optional member such as "buton" is reported,
    // where ignoring it would quietly press button 0.
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        if (k == "type" || k == "frame" || k == "time") continue;
        if (!contains(info->required, k) && !contains(info->optional, k))
            throw Problem{"unknown member '" + k + "' for " + type};
    }
    for (auto k : info->required)
        if (!e.contains(std::string(k))) throw Problem{"missing '" + std::string(k) + "' for " + type};

    out = InputEvent{};
    out.type = info->type;
    switch (info->type) {
    case T::TouchDown:
    case T::TouchMove:
    case T::TouchUp:
    case T::TouchCancel:
        out.fingerId = wholeNumber(e, "finger", 0, 1000);
        // touchDown and touchMove always get a position, since x and y are required for them;
        // touchUp and touchCancel may come without, and the pointer then stays where it was.
        out.hasPosition = pair(e, "x", "y", out.position);
        break;
    case T::MouseDown:
    case T::MouseUp:
        out.button = e.contains("button") ? wholeNumber(e, "button", 0, 2) : 0;
        out.hasPosition = pair(e, "x", "y", out.position);
        break;
    case T::MouseMove:
        out.hasPosition = pair(e, "x", "y", out.position);
        out.hasDelta = pair(e, "dx", "dy", out.delta);
        // Both pairs are optional in the table, so the rule that at least one must be there has to
        // be checked here.
        if (!out.hasPosition && !out.hasDelta) throw Problem{"mouseMove needs 'x'/'y' or 'dx'/'dy'"};
        break;
    case T::Wheel:
        // dy is required by the table, so only dx needs a default.
        out.scroll = Vec2(e.contains("dx") ? number(e, "dx") : 0.0f, number(e, "dy"));
        break;
    case T::KeyDown:
    case T::KeyUp: {
        std::string name = text(e, "key");
        auto key = parseKeyCode(name);
        // An empty name is refused here as well, so no event carries KeyCode::None.
        if (!key) throw Problem{"unknown key '" + name + "'"};
        out.key = *key;
        break;
    }
    case T::Text:
        out.text = text(e, "text");
        break;
    case T::VirtualAxis:
        out.text = text(e, "name");
        if (out.text.empty()) throw Problem{"'name' must not be empty"};
        out.value = number(e, "value");
        break;
    case T::GamepadAxis: {
        std::string stick = text(e, "stick");
        static constexpr std::pair<std::string_view, GamepadAxis> kSticks[] = {
            {"leftX", GamepadAxis::LeftX}, {"leftY", GamepadAxis::LeftY},
            {"rightX", GamepadAxis::RightX}, {"rightY", GamepadAxis::RightY}};
        bool found = false;
        for (auto& [n, a] : kSticks)
            if (n == stick) { out.axis = a; found = true; }
        if (!found) throw Problem{"unknown stick '" + stick + "' (leftX, leftY, rightX or rightY)"};
        out.value = number(e, "value");
        break;
    }
    default:
        break;
    }
    // Both axis types share this range check after the switch; -1 and 1 themselves pass.
    if ((out.type == T::VirtualAxis || out.type == T::GamepadAxis) && std::fabs(out.value) > 1.0f)
        throw Problem{"'value' must lie in -1..1"};
}
// The members a replay's header sets; the others (frames, the game's version...) only inform.
bool readHeader(const json& h, ScriptedInputBackend::Header& out, std::string& error) {
    // Members are checked one after another, and a failure can leave out partly filled;
    // parseScript() then returns without using it. The error text holds only the reason, and the
    // caller puts the script's name in front.
    if (!h.is_object()) {
        error = "must be an object";
        return false;
    }
    if (h.contains("seed")) {
        const json& v = h["seed"];
        if (!v.is_number_integer()) {
            error = "'seed' must be a whole number";
            return false;
        }
        // Written as --seed takes it: a signed 64-bit number standing for the same bits.
        out.seed = v.is_number_unsigned() ? v.get<uint64_t>() : uint64_t(v.get<int64_t>());
    }
    if (h.contains("fixedDt")) {
        const json& v = h["fixedDt"];
        // Anything that is not a number becomes -1, so the range test below rejects it with the
        // same message.
        const double d = v.is_number() ? v.get<double>() : -1.0;
        if (!(d >= 0.0 && d <= 1.0)) {
            error = "'fixedDt' must be seconds from 0 to 1 (0: the clock's)";
            return false;
        }
        out.fixedDt = float(d);
    }
    if (h.contains("frameTimes")) {
        const json& v = h["frameTimes"];
        if (!v.is_array()) {
            error = "'frameTimes' must be an array of seconds";
            return false;
        }
        out.frameTimes.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // One bad entry refuses the whole header, since dropping it would move every later
            // time to the wrong frame. The index in the message counts from 0.
            const double d = v[i].is_number() ? v[i].get<double>() : -1.0;
            if (!(d >= 0.0 && d <= 1.0)) {
                error = "'frameTimes' entry " + std::to_string(i) + " must be seconds from 0 to 1";
                return false;
            }
            out.frameTimes.push_back(float(d));
        }
    }
    if (h.contains("scene")) {
        if (!h["scene"].is_string()) {
            error = "'scene' must be a string";
            return false;
        }
        out.scene = h["scene"].get<std::string>();
    }
    return true;
}
} // namespace

std::unique_ptr<ScriptedInputBackend> ScriptedInputBackend::load(const std::string& path, std::string& error) {
    std::string why;
    auto text = Files::readText(path, &why);
    if (!text) {
        error = path + ": cannot read the file (" + why + ")";
        return nullptr;
    }
    // The path doubles as the script's name in error messages.
    return parse(*text, path, error);
}

std::unique_ptr<ScriptedInputBackend> ScriptedInputBackend::parse(std::string_view source, const std::string& name,
                                                                  std::string& error) {
    try {
        return parseScript(source, name, error);
    } catch (const std::exception& e) {
        // Whatever the reader missed ends in a message, never in an abort.
        error = name + ": not a valid script (" + e.what() + ")";
        return nullptr;
    }
}

std::unique_ptr<ScriptedInputBackend> ScriptedInputBackend::parseScript(std::string_view source,
                                                                        const std::string& name, std::string& error) {
    json doc;
    // The parser takes a NUL for the end of the text; what follows it would pass unread.
    if (const auto nul = source.find('\0'); nul != std::string_view::npos) {
        // The message counts bytes from 1, so a NUL at index 0 is reported as byte 1.
        error = name + ": not valid JSON (a NUL byte at byte " + std::to_string(nul + 1) + ")";
        return nullptr;
    }
    try {
        doc = json::parse(source.begin(), source.end());
    } catch (const json::exception& e) {
        // 1e400 and the like are out_of_range errors, not parse errors.
        error = name + ": not valid JSON (" + Utf8::escapeInvalid(e.what()) + ")";
        return nullptr;
    }
    // A script may be a bare array of events or an object that holds them under "events". The
    // pointer starts at the document itself and moves only for the object form; a document of any
    // other kind fails the array check below.
    const json* list = &doc;
    Header header;
    if (doc.is_object()) {
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "events" && it.key() != "replay") {
                error = name + ": unknown member '" + it.key() + "' (a script holds \"events\" and an optional \"replay\")";
                return nullptr;
            }
        if (!doc.contains("events")) {
            error = name + ": missing \"events\"";
            return nullptr;
        }
        if (doc.contains("replay") && !readHeader(doc["replay"], header, error)) {
            // readHeader() has put its reason in error, and this line wraps it: "'seed' must be a
            // whole number" ends up behind the script's name and "replay".
            error = name + ": \"replay\": " + error;
            return nullptr;
        }
        list = &doc["events"];
    }
    if (!list->is_array()) {
        error = name + ": \"events\" must be an array of events";
        return nullptr;
    }
    std::unique_ptr<ScriptedInputBackend> b(new ScriptedInputBackend());
    b->header_ = header;
    b->events_.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        Timed t;
        // The first bad event refuses the whole script, so a replay never runs with a gap. Events
        // are numbered from 0: an unknown key in the third one reads "event 2 (keyDown): unknown
        // key ...".
        try {
            readEvent((*list)[i], t.byTime, t.frame, t.time, t.event);
        } catch (const Problem& p) {
            std::string type;
            // The event may have failed because its type is missing or not a string, so that is
            // checked again before the type is quoted.
            if ((*list)[i].is_object() && (*list)[i].contains("type") && (*list)[i]["type"].is_string())
                type = " (" + (*list)[i]["type"].get<std::string>() + ")";
            error = name + ": event " + std::to_string(i) + type + ": " + p.message;
            return nullptr;
        }
        b->events_.push_back(std::move(t));
    }
    return b;
}

void ScriptedInputBackend::beginFrame(float frameTime) {
    // Frame k stands at the frame time summed over frames 0..k-1; the small slack absorbs
    // float sums such as 25 × 0.02.
    const double now = elapsed_ + 1e-6;
    // The scan goes through to the end because events need not be sorted and may mix frames with
    // times. Events due in the same frame are queued in script order. With frames 5 and 2 in that
    // order, the second goes out at frame 2 while next_ stays at 0; at frame 5 the first follows
    // and next_ jumps to 2.
    for (size_t i = next_; i < events_.size(); ++i) {
        Timed& t = events_[i];
        if (t.delivered) continue;
        // Due means reached or passed, so an event whose time falls between two frames goes out at
        // the later one. At 0.02 s a frame, time 0.03 is delivered in frame 2, which stands at
        // 0.04.
        bool due = t.byTime ? t.time <= now : t.frame <= frame_;
        if (!due) continue;
        t.delivered = true;
        Input::queueEvent(t.event);
    }
    while (next_ < events_.size() && events_[next_].delivered) ++next_;
    // Advanced only after delivery, so the first call serves frame 0 and time 0, and this frame's
    // length counts from the next call on.
    ++frame_;
    elapsed_ += double(frameTime);
}

} // namespace zelvar
