/*
 * Turns SDL's events into InputEvents and passes them on through Input::queueEvent. The App's pump
 * drives handleEvent, which maps codes with the small lookup functions below and drops whatever
 * they do not know. Positions depend on the size and scale last given to setWindowSize, so that
 * call has to come before the pointer events it applies to. Two maps carry state between events:
 * fingers_ ties SDL's finger ids to small ones from touch down to touch up, and controllers_ owns
 * the open controller handles and their latest stick values. A controller's stick motion counts
 * only after its added event has put it in the map.
 */
#include "engine/input/SdlInputBackend.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace zelvar {

namespace {
// Letters, digits and F1 to F12 are mapped by offset, so KeyCode must keep each of these runs
// consecutive, as SDL does: SDLK_c is two past SDLK_a and becomes A + 2. The codes follow the
// keyboard layout, not the physical position of the key. Other keys give None, which handleEvent
// drops.
KeyCode keyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + int(k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + int(k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + int(k - SDLK_F1));
    switch (k) {
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_COMMA: return KeyCode::Comma;
    default: return KeyCode::None;
    }
}

// SDL counts left, middle, right from 1, while the engine has right before middle, so a plain
// subtraction would swap two of them. Extra buttons give -1 and are ignored.
int buttonFromSdl(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

// A gamepad's buttons press the keys of the same actions, so every screen that answers to the
// keyboard answers to them: A stages (Space), B holds prograde (T), X cuts the throttle, Y the
// map (M), the shoulders raise and lower the throttle (left Shift and Control), the pad's up and
// down warp ("." and ","), its left and right roll (Q, E), Start pauses (Escape), the right
// stick's click holds the maneuver node (N) and the left one warps to it (B).
KeyCode keyFromGamepadButton(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::Space;
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::T;
    case SDL_CONTROLLER_BUTTON_X: return KeyCode::X;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::M;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::LeftShift;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::LeftControl;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::Period;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::Comma;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::Q;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::E;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::Escape;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return KeyCode::N;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return KeyCode::B;
    default: return KeyCode::None;
    }
}

// The result also indexes Controller::axes, so the GamepadAxis values must stay within its four
// entries. Triggers give -1.
int stickFromSdl(Uint8 axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return int(GamepadAxis::LeftX);
    case SDL_CONTROLLER_AXIS_LEFTY: return int(GamepadAxis::LeftY);
    case SDL_CONTROLLER_AXIS_RIGHTX: return int(GamepadAxis::RightX);
    case SDL_CONTROLLER_AXIS_RIGHTY: return int(GamepadAxis::RightY);
    default: return -1;
    }
}
} // namespace

SdlInputBackend::SdlInputBackend() {
    // Recorded only on success, so that the destructor gives back exactly the one subsystem
    // reference taken here. A failure is logged and leaves the other input working.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) subsystemStarted_ = true;
    else Log::info("input: no game controllers (", SDL_GetError(), ")");
}

SdlInputBackend::~SdlInputBackend() {
    // After SDL_Quit the controllers are already closed.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c.handle));
    // Comes after the handles are closed, since closing them needs the subsystem still running.
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Sizes are held to at least 1 so the ratios never divide by zero. A 1280 wide window with 2560
// pixels gives scaleX_ = 2; a pixel size of 0 or less gives 1.
void SdlInputBackend::setWindowSize(int width, int height, int pixelWidth, int pixelHeight) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    scaleX_ = pixelWidth > 0 ? float(pixelWidth) / float(width_) : 1.0f;
    scaleY_ = pixelHeight > 0 ? float(pixelHeight) / float(height_) : 1.0f;
}

// Finds the small id of an SDL finger, keyed by device and finger together since two devices may
// use the same finger number. Only a touch down passes create; for an unknown finger the others
// get -1.
int SdlInputBackend::fingerIdFor(int64_t touchId, int64_t fingerId, bool create) {
    auto key = std::make_pair(touchId, fingerId);
    if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The smallest id not in use, as players of touch games expect.
    int id = 0;
    // With ids 0 and 2 held, the new finger gets 1. The search ends because n fingers can block at
    // most n ids.
    for (;; ++id) {
        bool used = false;
        for (const auto& [k, v] : fingers_) used = used || v == id;
        if (!used) break;
    }
    fingers_[key] = id;
    return id;
}

void SdlInputBackend::releaseFinger(int64_t touchId, int64_t fingerId) { fingers_.erase({touchId, fingerId}); }

// Merges all controllers into one value per axis: the largest deflection wins, with its sign, so
// 0.3 on one and -0.8 on another send -0.8. With no controller left it sends 0, which centres the
// axis.
void SdlInputBackend::controllerAxisChanged(int axis) {
    float best = 0.0f;
    for (const auto& [id, c] : controllers_)
        if (std::fabs(c.axes[size_t(axis)]) > std::fabs(best)) best = c.axes[size_t(axis)];
    InputEvent e;
    e.type = InputEvent::Type::GamepadAxis;
    e.axis = GamepadAxis(axis);
    e.value = best;
    Input::queueEvent(e);
}

void SdlInputBackend::handleEvent(const SDL_Event& ev) {
    using T = InputEvent::Type;
    InputEvent e;
    // SDL's y runs down from the top and the engine's up from the bottom. In a 720 high window at
    // scale 2, y = 20 becomes (720 - 20) * 2 = 1400 pixels.
    auto pointer = [&](int x, int y) { return Vec2(float(x) * scaleX_, float(height_ - y) * scaleY_); };
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyCode k = keyFromSdl(ev.key.keysym.sym);
        if (k == KeyCode::None) return;
        // Auto-repeat never queues another KeyDown, so a held key counts as one press.
        if (ev.key.repeat) {
            // Held editing keys keep editing text.
            if (ev.type == SDL_KEYDOWN && (k == KeyCode::Backspace || k == KeyCode::Return || k == KeyCode::KeypadEnter)) {
                e.type = T::Text;
                e.text = k == KeyCode::Backspace ? "\b" : "\n";
                Input::queueEvent(e);
            }
            return;
        }
        e.type = ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        e.key = k;
        Input::queueEvent(e);
        return;
    }
    case SDL_TEXTINPUT:
        e.type = T::Text;
        e.text = ev.text.text;
        Input::queueEvent(e);
        return;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
        e.type = T::MouseMove;
        e.position = pointer(ev.motion.x, ev.motion.y);
        // Motion is sent beside the position because a locked cursor stays put while xrel and yrel
        // still report movement. Only y changes sign: (3, 5) at scale 2 becomes (6, -10).
        e.delta = Vec2(float(ev.motion.xrel) * scaleX_, -float(ev.motion.yrel) * scaleY_);
        e.hasDelta = true;
        Input::queueEvent(e);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) return;
        int b = buttonFromSdl(ev.button.button);
        if (b < 0) return;
        e.type = ev.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
        e.button = b;
        e.position = pointer(ev.button.x, ev.button.y);
        Input::queueEvent(e);
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
        // With reversed scrolling SDL hands over negated values; the factor turns them back, so
        // wheel up stays positive. The precise members keep fractions of a step.
        float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        e.type = T::Wheel;
        e.scroll = Vec2(ev.wheel.preciseX * flip, ev.wheel.preciseY * flip);
        Input::queueEvent(e);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const auto& f = ev.tfinger;
        if (f.touchId == SDL_MOUSE_TOUCHID) return; // touches SDL makes up from the mouse
        // Touch pads report fingers too; they are not a touch screen. (SDL's device query
        // needs the video subsystem, without which it crashes.)
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            SDL_TouchDeviceType kind = SDL_GetTouchDeviceType(f.touchId);
            if (kind == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || kind == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) return;
        }
        // A motion or release of a finger whose touch down was not taken finds no id and is
        // dropped.
        int id = fingerIdFor(f.touchId, f.fingerId, ev.type == SDL_FINGERDOWN);
        if (id < 0) return;
        e.type = ev.type == SDL_FINGERDOWN ? T::TouchDown : ev.type == SDL_FINGERUP ? T::TouchUp : T::TouchMove;
        e.fingerId = id;
        // Fingers come as fractions of the window, not in mouse units. At 1280 x 720 and scale 2,
        // (0.25, 0.25) becomes (640, 1080). The clamp keeps touches just past the edge on the
        // screen.
        e.position = Vec2(std::clamp(f.x, 0.0f, 1.0f) * float(width_) * scaleX_,
                          (1.0f - std::clamp(f.y, 0.0f, 1.0f)) * float(height_) * scaleY_);
        // The event already holds its copy of the id, so the id can be freed for the next touch
        // down.
        if (ev.type == SDL_FINGERUP) releaseFinger(f.touchId, f.fingerId);
        Input::queueEvent(e);
        return;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
        if (!c) {
            Log::info("input: cannot open game controller ", ev.cdevice.which, " (", SDL_GetError(), ")");
            return;
        }
        // The added event carries a device index, but the removed and axis events carry the
        // instance id, so the map is keyed by the latter.
        int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (controllers_.count(instance)) {
            // SDL counts opens of the same device, so this gives back only the second one and the
            // stored handle stays valid.
            SDL_GameControllerClose(c); // announced twice
            return;
        }
        controllers_[instance].handle = c;
        Log::info("input: game controller '", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?", "'");
        return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = controllers_.find(ev.cdevice.which);
        if (it == controllers_.end()) return;
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.handle));
        controllers_.erase(it);
        // Must follow the erase: a stick held over while its controller was unplugged would
        // otherwise keep its last value.
        for (int a = 0; a < int(GamepadAxis::Count); ++a) controllerAxisChanged(a);
        return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const KeyCode k = keyFromGamepadButton(ev.cbutton.button);
        if (k == KeyCode::None) return;
        e.type = ev.type == SDL_CONTROLLERBUTTONDOWN ? T::KeyDown : T::KeyUp;
        e.key = k;
        Input::queueEvent(e);
        return;
    }
    case SDL_CONTROLLERAXISMOTION: {
        int axis = stickFromSdl(ev.caxis.axis);
        auto it = controllers_.find(ev.caxis.which);
        if (axis < 0 || it == controllers_.end()) return;
        // The raw range is -32768 to 32767, so full negative would come out just below -1 without
        // the clamp.
        float v = std::clamp(float(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
        // SDL's sticks point down for positive y; the game's axes point up.
        if (axis == int(GamepadAxis::LeftY) || axis == int(GamepadAxis::RightY)) v = -v;
        // Stored first, because controllerAxisChanged reads the values of all controllers from the
        // map.
        it->second.axes[size_t(axis)] = v;
        controllerAxisChanged(axis);
        return;
    }
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Releases made while another window has the focus may not arrive here, so everything
            // held is let go at once.
            e.type = T::ReleaseAll;
            Input::queueEvent(e);
        } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The drawable keeps its ratio to the window; the App may refine it with setWindowSize.
            setWindowSize(ev.window.data1, ev.window.data2, int(float(ev.window.data1) * scaleX_),
                          int(float(ev.window.data2) * scaleY_));
        }
        return;
    default:
        return;
    }
}

// Locking wins over visible: a locked cursor is hidden either way. A failed lock is only logged,
// and the game runs on.
void SdlInputBackend::applyCursor(bool locked, bool visible) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0 && locked)
        Log::debug("input: cursor lock unavailable (", SDL_GetError(), ")");
    SDL_ShowCursor(visible && !locked ? SDL_ENABLE : SDL_DISABLE);
}

void SdlInputBackend::applyTextInput(bool active) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (active) SDL_StartTextInput();
    else SDL_StopTextInput();
}

} // namespace zelvar
