/*
 * Feeds hand-built SDL events to an SdlInputBackend and checks what the static Input queries
 * report afterwards. Input is shared global state, so a test sends its events with handleEvent,
 * calls step() to advance, and then reads; edge queries such as getKeyDown describe the latest
 * step. The tests cover the change from SDL's top-left window coordinates to bottom-left pixels,
 * the small reusable touch ids, typed text, the release of keys on focus loss, and gamepad buttons
 * that act as keys.
 */
#include "InputFixture.h"
#include "engine/input/SdlInputBackend.h"

#include <SDL2/SDL.h>

#include <cstring>

using namespace zelvar;

namespace {
// GoogleTest builds a new fixture object for each test, so window size, pixel scale and finger ids
// held by the backend do not carry over from one test to the next.
class SdlInputTest : public InputTest {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it has to be called by hand before the
        // backend is configured.
        InputTest::SetUp();
        sdl.setWindowSize(800, 600);
    }
    // Position and relative movement are set independently; nothing here checks that they agree.
    // Passing SDL_TOUCH_MOUSEID as which marks the event as one SDL made up from a touch.
    SDL_Event motion(int x, int y, int dx, int dy, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        return e;
    }
    SDL_Event button(Uint32 type, Uint8 b, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = b;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards,
    // unlike the mouse helpers, which take window units.
    SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 42;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // Fills in the keycode but leaves the scancode at zero, so these tests hold only while the
    // backend looks keys up by keysym.sym.
    SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    SdlInputBackend sdl;
};
} // namespace

TEST_F(SdlInputTest, MouseTurnsToBottomLeftPixels) {
    // With a height of 600, y 50 from the top becomes 600 - 50 = 550 from the bottom, and the
    // relative y of 10 changes sign.
    sdl.handleEvent(motion(100, 50, 3, 10));
    step();
    EXPECT_EQ(Input::mousePosition(), Vec2(100, 550));
    EXPECT_EQ(Input::mouseDelta(), Vec2(3, -10)) << "moving down the window is negative y";

    // SDL numbers middle as 2 and right as 3, while Input expects right as 1 and middle as 2, so
    // subtracting one from SDL's number would not be enough.
    sdl.handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 50));
    sdl.handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 100, 50));
    step();
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_TRUE(Input::getMouseButtonDown(2));
    EXPECT_FALSE(Input::getMouseButton(0));

    // A high-DPI window: events in window units, positions in drawable pixels.
    sdl.setWindowSize(800, 600, 1600, 1200);
    // The drawable is twice the window size: x is 100 * 2 = 200, y is 1200 - 50 * 2 = 1100, and
    // the movement doubles as well.
    sdl.handleEvent(motion(100, 50, 1, 1));
    step();
    EXPECT_EQ(Input::mousePosition(), Vec2(200, 1100));
    EXPECT_EQ(Input::mouseDelta(), Vec2(2, -2));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The integer wheel.y stays 0, so the expected 1.5 can come only from preciseY; the flipped
    // direction then negates it.
    wheel.wheel.preciseY = 1.5f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    sdl.handleEvent(wheel);
    step();
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, -1.5f));
}

TEST_F(SdlInputTest, FingersGetSmallIdsAndPixelPositions) {
    // 0.25 * 800 = 200 and (1 - 0.75) * 600 = 150. The large SDL id 9001 is mapped to 0, the
    // lowest free id.
    sdl.handleEvent(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f));
    sdl.handleEvent(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(200, 150));
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);

    sdl.handleEvent(finger(SDL_FINGERUP, 9001, 0.25f, 0.75f));
    // The lift gets a step of its own, so that id 0 is free and the ended touch is gone before the
    // next finger lands.
    step();
    sdl.handleEvent(finger(SDL_FINGERDOWN, 5, 1.0f, 0.0f));
    step();
    ASSERT_EQ(Input::touchCount(), 2);
    // Touches are listed in order of arrival, not by id: the finger still down keeps id 1 and
    // moves to index 0.
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    EXPECT_EQ(Input::getTouch(1).fingerId, 0) << "a freed id is handed out again";
    EXPECT_EQ(Input::getTouch(1).position, Vec2(800, 600));

    // Mouse events SDL makes up from touches are left to Input's own touch-to-mouse rule.
    sdl.handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10, SDL_TOUCH_MOUSEID));
    // Taken as a real mouse, this would put the pointer at (700, 600 - 10) = (700, 590), the value
    // ruled out below.
    sdl.handleEvent(motion(700, 10, 600, 0, SDL_TOUCH_MOUSEID));
    step();
    EXPECT_FALSE(Input::getMouseButton(1));
    EXPECT_NE(Input::mousePosition(), Vec2(700, 590));
}

TEST_F(SdlInputTest, KeysTextAndFocus) {
    sdl.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_w));
    sdl.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_KP_PLUS));
    sdl.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_F11));
    sdl.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT));
    step();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::KeypadPlus));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::F11));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::LeftShift));

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The letter takes two bytes in UTF-8, so this also shows that multi-byte text arrives whole.
    std::strcpy(text.text.text, "ж");
    sdl.handleEvent(text);
    sdl.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
    sdl.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, true));
    // A repeat of W neither types a character nor counts as a new press; the typed letter has to
    // come from SDL_TEXTINPUT.
    sdl.handleEvent(keyEvent(SDL_KEYDOWN, SDLK_w, true));
    step();
    EXPECT_EQ(Input::inputString(), "ж\b\b") << "a held Backspace keeps deleting";
    EXPECT_TRUE(Input::getKey(KeyCode::W));
    EXPECT_FALSE(Input::getKeyDown(KeyCode::W));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // No key-up events are sent for W, keypad plus, F11, shift or Backspace, so the backend has to
    // release them itself.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.handleEvent(focus);
    step();
    EXPECT_TRUE(Input::getKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::anyKey()) << "no key stays stuck after the window loses focus";
}

TEST_F(SdlInputTest, GamepadButtonsPressTheKeysOfTheSameActions) {
    const struct {
        Uint8 button;
        KeyCode key;
    } cases[] = {{SDL_CONTROLLER_BUTTON_A, KeyCode::Space},          {SDL_CONTROLLER_BUTTON_B, KeyCode::T},
                 {SDL_CONTROLLER_BUTTON_Y, KeyCode::M},              {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyCode::LeftShift},
                 {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KeyCode::LeftControl}, {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::Period},
                 {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::Comma},  {SDL_CONTROLLER_BUTTON_START, KeyCode::Escape}};
    for (const auto& c : cases) {
        // The cast makes the trace print a number; a Uint8 would be printed as a character.
        SCOPED_TRACE(int(c.button));
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = c.button;
        sdl.handleEvent(e);
        step();
        EXPECT_TRUE(Input::getKeyDown(c.key));
        // The same event is reused with its button intact, so press and release refer to one
        // button.
        e.type = SDL_CONTROLLERBUTTONUP;
        sdl.handleEvent(e);
        step();
        EXPECT_TRUE(Input::getKeyUp(c.key));
        EXPECT_FALSE(Input::getKey(c.key));
    }
    // A button that means nothing here presses nothing.
    SDL_Event guide{};
    guide.type = SDL_CONTROLLERBUTTONDOWN;
    guide.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;
    sdl.handleEvent(guide);
    // The loop above released each key it pressed, so a key held now could come only from the
    // guide button.
    step();
    EXPECT_FALSE(Input::anyKey());
}
