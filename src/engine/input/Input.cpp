/*
 * Turns a queue of input events into per-frame state that the query functions read. queueEvent
 * only stores an event; beginFrame then saves last frame's state, applies what it can from the
 * queue and derives touch phases, the simulated mouse and smoothed axes. Down and up queries
 * compare the current state with the saved one, so a key or button may change only once per frame,
 * and a second change stays queued for a later frame. All of it shares one static state object, so
 * queries give the same answer between two beginFrame calls unless a setter intervenes.
 */
#include "engine/input/Input.h"

#include "engine/input/InputRecorder.h"

#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace zelvar {

namespace {
constexpr int kKeyCount = int(KeyCode::Count);
constexpr int kMouseButtons = 3;

// Two keys may push each way. Pushing both ways at once cancels to 0, and a second key on the same
// side adds nothing.
struct KeyAxis {
    std::string_view name;
    KeyCode positive[2];
    KeyCode negative[2];
    int gamepad; // a GamepadAxis, or -1
};
constexpr KeyAxis kKeyAxes[] = {
    {"Horizontal", {KeyCode::D, KeyCode::RightArrow}, {KeyCode::A, KeyCode::LeftArrow}, int(GamepadAxis::LeftX)},
    {"Vertical", {KeyCode::W, KeyCode::UpArrow}, {KeyCode::S, KeyCode::DownArrow}, int(GamepadAxis::LeftY)},
    {"Diagonal", {KeyCode::R, KeyCode::None}, {KeyCode::F, KeyCode::None}, -1},
    {"JoystickSHX", {KeyCode::None, KeyCode::None}, {KeyCode::None, KeyCode::None}, int(GamepadAxis::RightX)},
    {"JoystickSHY", {KeyCode::None, KeyCode::None}, {KeyCode::None, KeyCode::None}, int(GamepadAxis::RightY)},
};
constexpr size_t kKeyAxisCount = std::size(kKeyAxes);

struct VirtualButton {
    std::string_view name;
    KeyCode keys[2];
    int mouse; // -1 for none
};
constexpr VirtualButton kButtons[] = {
    {"Fire1", {KeyCode::LeftControl, KeyCode::None}, 0},
    {"Fire2", {KeyCode::LeftAlt, KeyCode::None}, 1},
    {"Fire3", {KeyCode::LeftShift, KeyCode::None}, 2},
    {"Jump", {KeyCode::Space, KeyCode::None}, -1},
    {"Submit", {KeyCode::Return, KeyCode::KeypadEnter}, -1},
    {"Cancel", {KeyCode::Escape, KeyCode::None}, -1},
};

// One finger from its press until the frame after it ended. lastPosition is where the finger was
// when the frame began, the base for deltaPosition.
struct TouchState {
    Touch touch;
    Vec2 lastPosition;
    bool changedThisFrame = false; // began or ended in this frame
};

struct State {
    std::unique_ptr<InputBackend> backend;
    std::deque<InputEvent> queue;
    std::bitset<kKeyCount> keys, keysPrev, keysChanged;
    // mouseReal follows the button events alone, while mouseHeld also includes the button
    // simulated from touches. Queries and mousePrev use mouseHeld, so a simulated press gives the
    // same down and up edges as a real one.
    std::array<bool, kMouseButtons> mouseReal{}, mouseHeld{}, mousePrev{}, mouseChanged{};
    Vec2 mousePos, mouseDelta, scroll;
    std::vector<TouchState> touches;
    int primaryFinger = -1;
    std::string text;
    // These arrays run parallel to kKeyAxes: one index means the same axis in each.
    std::array<float, kKeyAxisCount> smoothed{}, rawKeys{};
    std::array<float, kKeyAxisCount> heldFor{}; // [s] the keys of an axis have pushed one way
    std::array<float, size_t(GamepadAxis::Count)> gamepad{};
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, float, std::less<>> virtualAxes;
    std::set<std::string, std::less<>> warnedAxes;
    bool cursorLocked = false, cursorVisible = true, textInput = false;
    int64_t frames = 0;
};

State& st() {
    static State s;
    return s;
}

// The result points into the touches vector, so it holds only until a touch is added or erased.
TouchState* findTouch(State& s, int fingerId) {
    for (auto& t : s.touches)
        if (t.touch.fingerId == fingerId) return &t;
    return nullptr;
}

bool ended(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// Applies one event; false when it would undo a change made earlier in this frame, in which
// case it and everything after it wait for the next frame.
bool apply(State& s, const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
    case T::KeyDown:
    case T::KeyUp: {
        int k = int(e.key);
        // Returning true consumes the event. An unusable key must be dropped this way, since false
        // would keep it at the head of the queue and block others.
        if (k <= 0 || k >= kKeyCount) return true;
        bool down = e.type == T::KeyDown;
        if (s.keys[size_t(k)] == down) return true; // auto-repeat or a stray release
        // A press and release queued together thus take two frames: the press shows in the first,
        // the release in the second, and getKeyDown and getKeyUp each see their edge.
        if (s.keysChanged[size_t(k)]) return false;
        s.keys[size_t(k)] = down;
        s.keysChanged[size_t(k)] = true;
        if (down && e.key == KeyCode::Backspace) s.text += '\b';
        if (down && (e.key == KeyCode::Return || e.key == KeyCode::KeypadEnter)) s.text += '\n';
        return true;
    }
    case T::MouseDown:
    case T::MouseUp: {
        if (e.button < 0 || e.button >= kMouseButtons) return true;
        auto b = size_t(e.button);
        bool down = e.type == T::MouseDown;
        // Tested before the position is taken, so a deferred press does not move the pointer a
        // frame early.
        if (s.mouseReal[b] != down && s.mouseChanged[b]) return false;
        // A press jumps the pointer without counting as motion.
        if (e.hasPosition) s.mousePos = e.position;
        if (s.mouseReal[b] != down) {
            s.mouseReal[b] = down;
            s.mouseChanged[b] = true;
        }
        return true;
    }
    case T::MouseMove: {
        Vec2 d = e.delta;
        if (e.hasPosition) {
            // A delta sent with the event wins over the difference of positions. Moves add up:
            // from x = 10, positions 13 and then 18 give 3 + 5 = 8 for the frame.
            if (!e.hasDelta) d = e.position - s.mousePos;
            s.mousePos = e.position;
        }
        s.mouseDelta += d;
        return true;
    }
    case T::Wheel:
        s.scroll += e.scroll;
        return true;
    case T::TouchDown: {
        // Negative ids are refused because primaryFinger uses -1 for no finger.
        if (e.fingerId < 0) return true;
        if (TouchState* t = findTouch(s, e.fingerId)) {
            if (ended(t->touch)) return false; // the id is reused before its old touch is gone
            if (e.hasPosition) t->touch.position = e.position;
            return true;
        }
        TouchState t;
        t.touch.fingerId = e.fingerId;
        t.touch.position = e.hasPosition ? e.position : s.mousePos;
        t.touch.phase = TouchPhase::Began;
        t.lastPosition = t.touch.position;
        // Makes a release in the same frame wait, so even the shortest tap is seen as Began in one
        // frame and Ended in the next.
        t.changedThisFrame = true;
        s.touches.push_back(t);
        return true;
    }
    case T::TouchMove: {
        TouchState* t = findTouch(s, e.fingerId);
        if (!t || !e.hasPosition) return true;
        if (ended(t->touch)) return false;
        t->touch.position = e.position;
        return true;
    }
    case T::TouchUp:
    case T::TouchCancel: {
        TouchState* t = findTouch(s, e.fingerId);
        if (!t || ended(t->touch)) return true;
        if (t->changedThisFrame) return false;
        if (e.hasPosition) t->touch.position = e.position;
        // The touch stays in the list with its final phase for the rest of this frame; startFrame
        // erases it in the next.
        t->touch.phase = e.type == T::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        t->changedThisFrame = true;
        return true;
    }
    case T::Text:
        s.text += e.text;
        return true;
    case T::GamepadAxis:
        // The value stays until the next event for this axis. Non-finite values become 0, as
        // clamping would not reliably remove a NaN.
        if (int(e.axis) >= 0 && e.axis < GamepadAxis::Count)
            s.gamepad[size_t(e.axis)] = std::isfinite(e.value) ? MathUtil::clamp(e.value, -1.0f, 1.0f) : 0.0f;
        return true;
    case T::VirtualAxis:
        Input::setVirtualAxis(e.text, e.value);
        return true;
    case T::ReleaseAll: {
        // Both checks come before any release, so the event either releases everything or changes
        // nothing and waits. Touches, gamepad and virtual axes are left as they are.
        for (int k = 1; k < kKeyCount; ++k)
            if (s.keys[size_t(k)] && s.keysChanged[size_t(k)]) return false;
        for (size_t b = 0; b < kMouseButtons; ++b)
            if (s.mouseReal[b] && s.mouseChanged[b]) return false;
        for (int k = 1; k < kKeyCount; ++k)
            if (s.keys[size_t(k)]) {
                s.keys[size_t(k)] = false;
                s.keysChanged[size_t(k)] = true;
            }
        for (size_t b = 0; b < kMouseButtons; ++b)
            if (s.mouseReal[b]) {
                s.mouseReal[b] = false;
                s.mouseChanged[b] = true;
            }
        return true;
    }
    }
    return true;
}

// Must run before the frame's events are applied: it keeps the old held state for edge tests and
// clears whatever counts for one frame only. Gamepad and virtual axis values carry over.
void startFrame(State& s) {
    s.keysPrev = s.keys;
    s.keysChanged.reset();
    s.mousePrev = s.mouseHeld;
    s.mouseChanged = {};
    s.mouseDelta = s.scroll = Vec2();
    s.text.clear();
    std::erase_if(s.touches, [](const TouchState& t) { return ended(t.touch); });
    for (auto& t : s.touches) {
        t.lastPosition = t.touch.position;
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = Vec2();
        t.changedThisFrame = false;
    }
}

// Derives what depends on all events of the frame together, so it runs after the queue has been
// worked through.
void finishFrame(State& s, float dt) {
    for (auto& t : s.touches) {
        if (t.touch.phase == TouchPhase::Began) {
            // Movement within the first frame is not reported: a new touch keeps a zero delta and
            // the phase Began.
            t.lastPosition = t.touch.position;
            continue;
        }
        Vec2 d = t.touch.position - t.lastPosition;
        t.touch.deltaPosition = d;
        // Only a Stationary touch turns into Moved; an ended one gets its last delta but keeps its
        // final phase.
        if (t.touch.phase == TouchPhase::Stationary && (d.x != 0.0f || d.y != 0.0f)) t.touch.phase = TouchPhase::Moved;
    }

    bool simulatedHeld = false;
    // One finger at a time drives the mouse. Only a touch that begins while no finger is primary
    // is adopted, so when the primary lifts, another finger already down does not take over and
    // drag the pointer across.
    if (Input::simulateMouseWithTouches) {
        if (s.primaryFinger < 0)
            for (auto& t : s.touches)
                if (t.touch.phase == TouchPhase::Began) {
                    s.primaryFinger = t.touch.fingerId;
                    break;
                }
        if (s.primaryFinger >= 0) {
            if (TouchState* t = findTouch(s, s.primaryFinger)) {
                s.mousePos = t->touch.position;
                s.mouseDelta += t->touch.deltaPosition;
                simulatedHeld = !ended(t->touch);
            }
            // The finger is given up in the frame it ends, and since simulatedHeld is false then,
            // button 0 goes up in that same frame.
            if (!simulatedHeld) s.primaryFinger = -1;
        }
    } else {
        s.primaryFinger = -1;
    }
    for (size_t b = 0; b < kMouseButtons; ++b) s.mouseHeld[b] = s.mouseReal[b];
    // Either source keeps button 0 down, so lifting the finger while the real button is held gives
    // no up edge.
    s.mouseHeld[0] = s.mouseHeld[0] || simulatedHeld;

    for (size_t i = 0; i < kKeyAxisCount; ++i) {
        const KeyAxis& a = kKeyAxes[i];
        auto held = [&](const KeyCode (&ks)[2]) {
            return (ks[0] != KeyCode::None && s.keys[size_t(ks[0])]) || (ks[1] != KeyCode::None && s.keys[size_t(ks[1])]);
        };
        float raw = (held(a.positive) ? 1.0f : 0.0f) - (held(a.negative) ? 1.0f : 0.0f);
        float v = s.smoothed[i];
        if (raw != 0.0f) {
            // Any change of direction, including a press after a release, restarts the fine
            // period.
            if (raw != s.rawKeys[i]) s.heldFor[i] = 0.0f;
            if (v != 0.0f && MathUtil::sign(v) != MathUtil::sign(raw)) v = 0.0f; // snap through zero on reversal
            // A short press heads only for the fine value; once the keys have pushed one way for
            // kAxisFineTime, the target becomes the full 1 or -1.
            const float target = s.heldFor[i] < Input::kAxisFineTime ? raw * Input::kAxisFine : raw;
            // Beyond the fine value it is approached from either side, so a fine press that
            // follows a long one does not keep the larger value.
            v = std::fabs(v) > Input::kAxisFine && std::fabs(target) < std::fabs(v)
                    ? MathUtil::moveTowards(v, target, Input::kAxisGravity * dt)
                    : MathUtil::moveTowards(v, target, Input::kAxisSensitivity * dt);
            // Added after the target is chosen, so the first frame of a press counts as held for 0
            // seconds.
            s.heldFor[i] += dt;
        } else {
            s.heldFor[i] = 0.0f;
            v = MathUtil::moveTowards(v, 0.0f, Input::kAxisGravity * dt);
        }
        s.smoothed[i] = v;
        s.rawKeys[i] = raw;
    }
}

// Rescales what lies beyond the dead zone so the value starts from 0 at its edge instead of
// jumping. With a zone of 0.2, for example, 0.6 would give (0.6 - 0.2) / 0.8 = 0.5. The sign is
// kept.
float deadZoned(float v) {
    float m = std::fabs(v);
    if (m <= Input::kGamepadDeadZone) return 0.0f;
    return std::copysign(std::min(1.0f, (m - Input::kGamepadDeadZone) / (1.0f - Input::kGamepadDeadZone)), v);
}

// Picks the value furthest from zero, sign included: -0.8 beats 0.5. On a tie in strength the
// earlier value stays.
float largest(std::initializer_list<float> values) {
    float best = 0.0f;
    for (float v : values)
        if (std::fabs(v) > std::fabs(best)) best = v;
    return best;
}

// Mouse axes are matched first, then the key axes, then purely virtual ones. For a key axis the
// strongest of keys, gamepad and virtual value wins, and raw only skips the smoothing of the keys.
// An unknown name gives 0 and is logged once, not on every query.
float axisValue(std::string_view name, bool raw) {
    State& s = st();
    if (name == "Mouse X") return s.mouseDelta.x * Input::kMouseAxisScale;
    if (name == "Mouse Y") return s.mouseDelta.y * Input::kMouseAxisScale;
    auto v = s.virtualAxes.find(name);
    float virt = v != s.virtualAxes.end() ? v->second : 0.0f;
    for (size_t i = 0; i < kKeyAxisCount; ++i) {
        const KeyAxis& a = kKeyAxes[i];
        if (a.name != name) continue;
        float pad = a.gamepad >= 0 ? deadZoned(s.gamepad[size_t(a.gamepad)]) : 0.0f;
        return largest({raw ? s.rawKeys[i] : s.smoothed[i], pad, virt});
    }
    if (v != s.virtualAxes.end()) return virt;
    if (s.warnedAxes.insert(std::string(name)).second) Log::warning("input: no axis named '", name, "'");
    return 0.0f;
}

const VirtualButton* findButton(std::string_view name) {
    for (const auto& b : kButtons)
        if (b.name == name) return &b;
    State& s = st();
    // The prefix keeps button names apart from axis names in the shared set, so a name wrong as
    // both is logged for each.
    if (s.warnedAxes.insert("button:" + std::string(name)).second) Log::warning("input: no button named '", name, "'");
    return nullptr;
}

// Treats all inputs of a button as one. If LeftControl already holds Fire1, pressing mouse button
// 0 as well gives no second down edge, and the up edge comes only when both are released.
bool buttonHeld(const VirtualButton& b, bool previous) {
    State& s = st();
    const auto& keys = previous ? s.keysPrev : s.keys;
    const auto& mouse = previous ? s.mousePrev : s.mouseHeld;
    for (KeyCode k : b.keys)
        if (k != KeyCode::None && keys[size_t(k)]) return true;
    return b.mouse >= 0 && mouse[size_t(b.mouse)];
}

bool validKey(KeyCode k) { return int(k) > 0 && int(k) < kKeyCount; }
bool validButton(int b) { return b >= 0 && b < kMouseButtons; }
} // namespace

int Input::touchCount() { return int(st().touches.size()); }

// An index is only a position in this frame's list. Erasing an ended touch shifts those behind it,
// so follow a finger across frames by its fingerId. A bad index gives a default Touch.
Touch Input::getTouch(int index) {
    const auto& t = st().touches;
    if (index < 0 || size_t(index) >= t.size()) return Touch{};
    return t[size_t(index)].touch;
}

bool Input::getMouseButton(int b) { return validButton(b) && st().mouseHeld[size_t(b)]; }
bool Input::getMouseButtonDown(int b) {
    return validButton(b) && st().mouseHeld[size_t(b)] && !st().mousePrev[size_t(b)];
}
bool Input::getMouseButtonUp(int b) {
    return validButton(b) && !st().mouseHeld[size_t(b)] && st().mousePrev[size_t(b)];
}
Vec2 Input::mousePosition() { return st().mousePos; }
Vec2 Input::mouseScrollDelta() { return st().scroll; }
Vec2 Input::mouseDelta() { return st().mouseDelta; }

bool Input::getKey(KeyCode k) { return validKey(k) && st().keys[size_t(k)]; }
bool Input::getKeyDown(KeyCode k) { return validKey(k) && st().keys[size_t(k)] && !st().keysPrev[size_t(k)]; }
bool Input::getKeyUp(KeyCode k) { return validKey(k) && !st().keys[size_t(k)] && st().keysPrev[size_t(k)]; }
bool Input::anyKey() {
    const State& s = st();
    return s.keys.any() || std::any_of(s.mouseHeld.begin(), s.mouseHeld.end(), [](bool b) { return b; });
}
// The mask keeps keys that are down now but were not in the last frame; holding a key does not
// repeat the result.
bool Input::anyKeyDown() {
    const State& s = st();
    if ((s.keys & ~s.keysPrev).any()) return true;
    for (size_t b = 0; b < kMouseButtons; ++b)
        if (s.mouseHeld[b] && !s.mousePrev[b]) return true;
    return false;
}

float Input::getAxis(std::string_view name) { return axisValue(name, false); }
float Input::getAxisRaw(std::string_view name) { return axisValue(name, true); }

// Takes effect at once and lasts until set again. A new name creates an axis that getAxis can then
// read.
void Input::setVirtualAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) value = 0.0f;
    value = MathUtil::clamp(value, -1.0f, 1.0f);
    auto& axes = st().virtualAxes;
    auto it = axes.find(name);
    if (it == axes.end()) axes.emplace(std::string(name), value);
    else it->second = value;
}

bool Input::getButton(std::string_view name) {
    const VirtualButton* b = findButton(name);
    return b && buttonHeld(*b, false);
}
bool Input::getButtonDown(std::string_view name) {
    const VirtualButton* b = findButton(name);
    return b && buttonHeld(*b, false) && !buttonHeld(*b, true);
}
bool Input::getButtonUp(std::string_view name) {
    const VirtualButton* b = findButton(name);
    return b && !buttonHeld(*b, false) && buttonHeld(*b, true);
}

const std::string& Input::inputString() { return st().text; }

void Input::setTextInputActive(bool active) {
    State& s = st();
    // The backend is called only on a real change; without one the wish is just stored for
    // setBackend to apply.
    if (s.textInput == active) return;
    s.textInput = active;
    if (s.backend) s.backend->applyTextInput(active);
}
bool Input::textInputActive() { return st().textInput; }

void Input::setCursorLocked(bool locked) {
    State& s = st();
    if (s.cursorLocked == locked) return;
    s.cursorLocked = locked;
    if (s.backend) s.backend->applyCursor(s.cursorLocked, s.cursorVisible);
}
bool Input::cursorLocked() { return st().cursorLocked; }
void Input::setCursorVisible(bool visible) {
    State& s = st();
    if (s.cursorVisible == visible) return;
    s.cursorVisible = visible;
    if (s.backend) s.backend->applyCursor(s.cursorLocked, s.cursorVisible);
}
bool Input::cursorVisible() { return st().cursorVisible; }

void Input::setBackend(std::unique_ptr<InputBackend> backend) {
    State& s = st();
    s.backend = std::move(backend);
    // A new backend knows nothing of earlier requests, so the stored cursor and text input state
    // is passed on to it. Null is accepted and leaves the input without a backend.
    if (s.backend) {
        s.backend->applyCursor(s.cursorLocked, s.cursorVisible);
        s.backend->applyTextInput(s.textInput);
    }
}
InputBackend* Input::backend() { return st().backend.get(); }

void Input::queueEvent(InputEvent event) {
    // Recorded before the move below empties the event, and at the time of queuing, whichever
    // frame it is applied in.
    InputRecorder::record(event);
    st().queue.push_back(std::move(event));
}

void Input::beginFrame(float frameTime) {
    State& s = st();
    ++s.frames;
    // Comes before the queue is read, so events the backend queues here can still count in this
    // frame.
    if (s.backend) s.backend->beginFrame(frameTime);
    startFrame(s);
    // An event that would undo a change of this frame waits for the next one, and so does
    // everything after it, except typing: text and the keys of other keys go on, so every key
    // typed in a frame shows in that frame. Text keeps its order (a deferred Backspace or
    // Return holds back the text after it), and a deferred key holds back its own later events.
    using T = InputEvent::Type;
    bool deferred = false, textDeferred = false;
    std::bitset<kKeyCount> keysDeferred;
    // For A down, A up, B down, text "b", mouse move: A up is deferred, B down and the text still
    // go through, and the mouse move waits. The next frame starts with A up.
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        const InputEvent& e = *it;
        const bool key = e.type == T::KeyDown || e.type == T::KeyUp;
        // Kept as copies with the flags around it, because the reference to the event dies once it
        // is erased.
        const int k = key ? int(e.key) : 0;
        const bool makesText = e.type == T::Text ||
                               (e.type == T::KeyDown && (e.key == KeyCode::Backspace || e.key == KeyCode::Return ||
                                                         e.key == KeyCode::KeypadEnter));
        bool mayGo = !deferred;
        if (deferred && (e.type == T::Text || key)) {
            mayGo = !(makesText && textDeferred) && !(key && k > 0 && k < kKeyCount && keysDeferred[size_t(k)]);
        }
        if (mayGo && apply(s, e)) {
            it = s.queue.erase(it);
            continue;
        }
        deferred = true;
        if (makesText) textDeferred = true;
        if (key && k > 0 && k < kKeyCount) keysDeferred[size_t(k)] = true;
        ++it;
    }
    // A negative frame time would make the axes move away from their targets, so smoothing sees at
    // least 0. The recorder gets the time unchanged.
    finishFrame(s, std::max(0.0f, frameTime));
    InputRecorder::endFrame(frameTime);
}

int64_t Input::frameIndex() { return st().frames; }

void Input::resetStatics() {
    // Also destroys the backend and drops queued events, so setBackend must be called again before
    // a backend is driven. The touch simulation switch lies outside State and is restored
    // separately.
    st() = State{};
    InputRecorder::resetStatics();
    simulateMouseWithTouches = true;
}

} // namespace zelvar
