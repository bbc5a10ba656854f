/*
 * Drives the standard controls with synthetic mouse, touch and keyboard events and checks their
 * values, visuals and listener calls. Events are passed to a frame, and the state is read once
 * that frame has run. Controls are anchored at the lower left corner, so the numbers used to place
 * them are also the screen coordinates the pointer events aim at. Several tests collect what
 * listeners hear in a vector, to show that a notification comes with a change and not with a
 * repeat of the same value.
 */
#include "UiFixture.h"

#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace zelvar;
using namespace zelvar::ui;

namespace {

class Controls : public UiTest {
protected:
    // Returns the control so that creating and placing it fit in one expression. The template
    // keyword is needed because the type of c depends on C, and without it the < would be parsed
    // as a comparison.
    template <class C> C* placed(C* c, Rect r) {
        c->template getComponent<RectTransform>()->place({0, 0}, {r.x, r.y}, {r.width, r.height});
        return c;
    }
};

} // namespace

TEST_F(Controls, AButtonClicksWhenInteractableAndTintsWhileHoveredAndPressed) {
    Button* b = placed(DefaultControls::button(canvas, "B", "Go"), {100, 100, 200, 60});
    int clicks = 0;
    b->onClick.addListener([&] { ++clicks; });
    Graphic* bg = b->tintedGraphic();
    ASSERT_NE(bg, nullptr);

    frame({mouse(T::MouseMove, 150, 130)});
    EXPECT_EQ(bg->tint(), b->highlightedColor);
    frame({mouse(T::MouseDown, 150, 130)});
    EXPECT_EQ(bg->tint(), b->pressedColor);
    frame({mouse(T::MouseUp, 150, 130)});
    EXPECT_EQ(clicks, 1);
    // The pointer is still over the button after the release, so it goes back to the hover colour
    // and not to the normal one.
    EXPECT_EQ(bg->tint(), b->highlightedColor);
    frame({mouse(T::MouseMove, 600, 600)});
    EXPECT_EQ(bg->tint(), b->normalColor);

    // A press on the label is the button's.
    click(200, 130);
    EXPECT_EQ(clicks, 2);
    // Right clicks pass buttons by.
    frame({mouse(T::MouseDown, 150, 130, 1)});
    frame({mouse(T::MouseUp, 150, 130, 1)});
    EXPECT_EQ(clicks, 2);

    b->interactable = false;
    click(150, 130);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(bg->tint(), b->disabledColor);
    // Made interactable again first, so that the missing click below can only come from the
    // component being disabled.
    b->interactable = true;
    b->setEnabled(false);
    click(150, 130);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(bg->tint(), Rgba::white()) << "a disabled button leaves its graphic untinted";
}

TEST_F(Controls, ASliderFollowsThePointerAlongItsSlideArea) {
    // 400 wide with 15 units of slide area inset on each side: values run from x 115 to 485.
    Slider* s = placed(DefaultControls::slider(canvas, "S"), {100, 100, 400, 30});
    // The 370 pixels of travel cover 10 units of value, so one unit is 37 pixels. A press at x =
    // 300 is (300 - 115) / 370 = 0.5 of the way, which is 15.
    s->minValue = 10;
    s->maxValue = 20;
    s->setValueWithoutNotify(10);
    std::vector<float> heard;
    s->onValueChanged.addListener([&](float v) { heard.push_back(v); });

    frame({mouse(T::MouseMove, 300, 115), mouse(T::MouseDown, 300, 115)});
    EXPECT_NEAR(s->value(), 15.0f, 1e-4f) << "a press on the track jumps to it";
    frame({mouse(T::MouseMove, 392.5f, 140)}); // off the control vertically: the drag still counts
    EXPECT_NEAR(s->value(), 17.5f, 1e-4f);
    frame({mouse(T::MouseMove, 900, 140)});
    EXPECT_FLOAT_EQ(s->value(), 20.0f) << "clamped at the end";
    frame({mouse(T::MouseMove, 950, 140)});
    frame({mouse(T::MouseUp, 950, 140)});
    frame({mouse(T::MouseMove, 200, 115)});
    EXPECT_FLOAT_EQ(s->value(), 20.0f) << "moving after release changes nothing";
    // The three are 15, 17.5 and 20. The move from 900 to 950 stays clamped at 20 and so is not
    // reported.
    EXPECT_EQ(heard.size(), 3u) << "listeners hear changes only";

    // The handle sits at the value; the fill reaches it.
    Canvas::forceUpdateCanvases();
    EXPECT_NEAR(s->handleRect->screenRect().center().x, 485.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 1.0f);

    // Caught by the handle, the value does not jump to the pointer.
    s->setValueWithoutNotify(15);
    // The handle must be laid out at its new place, x = 300, before the press, or the press at 305
    // would not catch it.
    Canvas::forceUpdateCanvases();
    frame({mouse(T::MouseMove, 305, 115), mouse(T::MouseDown, 305, 115)});
    EXPECT_NEAR(s->value(), 15.0f, 1e-4f);
    // The grab was 5 pixels right of the handle's centre and that offset is kept, so moving 37
    // pixels from 305 to 342 adds exactly one unit.
    frame({mouse(T::MouseMove, 342, 115)});
    EXPECT_NEAR(s->value(), 16.0f, 1e-4f);
    frame({mouse(T::MouseUp, 342, 115)});

    // Whole numbers round halves to even; reversed sliders run the other way.
    s->wholeNumbers = true;
    s->setValue(12.5f);
    EXPECT_FLOAT_EQ(s->value(), 12.0f);
    s->setValue(13.5f);
    EXPECT_FLOAT_EQ(s->value(), 14.0f);
    s->wholeNumbers = false;
    s->direction = Slider::Direction::RightToLeft;
    Canvas::forceUpdateCanvases();
    frame({mouse(T::MouseMove, 152, 115), mouse(T::MouseDown, 152, 115)});
    // x = 152 is 37 pixels from the left end, where the reversed slider has its maximum, so the
    // value is 20 - 1 = 19. The handle's anchor is still measured from the left, hence 0.1 below.
    EXPECT_NEAR(s->value(), 19.0f, 1e-4f);
    frame({mouse(T::MouseUp, 152, 115)});
    EXPECT_FLOAT_EQ(s->handleRect->anchorMin.x, 0.1f);
}

TEST_F(Controls, AToggleFlipsOnClickAndShowsItsGraphicWhileOn) {
    Toggle* t = placed(DefaultControls::toggle(canvas, "T", "Sound"), {100, 100, 240, 40});
    std::vector<bool> heard;
    t->onValueChanged.addListener([&](bool on) { heard.push_back(on); });
    frame();
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(t->graphic->enabled());

    click(117, 120); // the box
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(t->graphic->enabled());
    click(250, 120); // the label
    EXPECT_FALSE(t->isOn());
    // The toggle is already off, so this call is silent, and the next one changes the state
    // without notifying. Neither adds to the two changes heard from the clicks.
    t->setIsOn(false);
    t->setIsOnWithoutNotify(true);
    EXPECT_TRUE(t->graphic->enabled());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // Pressed on it but released elsewhere: no change.
    frame({mouse(T::MouseMove, 117, 120), mouse(T::MouseDown, 117, 120)});
    frame({mouse(T::MouseMove, 700, 500)});
    // A click needs both the press and the release on the control, so the toggle keeps the state
    // it had.
    frame({mouse(T::MouseUp, 700, 500)});
    EXPECT_TRUE(t->isOn());
}

TEST_F(Controls, AnInputFieldEditsAtTheCaretUntilReturnOrAPressElsewhere) {
    if (!Font::defaultFont()) GTEST_SKIP() << "no font installed";
    InputField* f = placed(DefaultControls::inputField(canvas, "F", "Name"), {100, 100, 300, 44});
    // The limit counts characters: "M2" leaves room for four of the eight letters typed below.
    f->characterLimit = 6;
    std::vector<std::string> changed, ended;
    f->onValueChanged.addListener([&](const std::string& s) { changed.push_back(s); });
    f->onEndEdit.addListener([&](const std::string& s) { ended.push_back(s); });
    Graphic* placeholder = f->placeholder.get();
    frame();
    EXPECT_TRUE(placeholder->enabled());

    click(150, 120);
    EXPECT_TRUE(f->isFocused());
    EXPECT_TRUE(Input::textInputActive());
    EXPECT_EQ(eventSystem->selected(), f->object());
    frame({typed("Mk\xD0\x96")}); // "MkЖ": a two-byte character
    EXPECT_EQ(f->text(), "Mk\xD0\x96");
    EXPECT_EQ(f->textComponent->text, f->text());
    frame({typed("\b")});
    EXPECT_EQ(f->text(), "Mk") << "backspace removes a whole character";
    // The caret goes from 2 to 1, between M and k, so the "2" typed next lands there and leaves
    // the caret at 2.
    frame({key(T::KeyDown, KeyCode::LeftArrow)});
    frame({key(T::KeyUp, KeyCode::LeftArrow), typed("2")});
    EXPECT_EQ(f->text(), "M2k") << "typed at the caret";
    EXPECT_EQ(f->caretPosition(), 2u);
    // Delete takes the character after the caret, here the k, whereas backspace takes the one
    // before it.
    frame({key(T::KeyDown, KeyCode::Delete)});
    EXPECT_EQ(f->text(), "M2");
    frame({key(T::KeyUp, KeyCode::Delete), typed("abcdefgh")});
    EXPECT_EQ(f->text(), "M2abcd") << "cut at the limit";
    EXPECT_TRUE(ended.empty());

    // The caret shows next to the text while editing.
    SceneObject* caret = f->textComponent->object()->find("Caret");
    ASSERT_NE(caret, nullptr);
    EXPECT_TRUE(caret->getComponent<ui::Image>()->enabled());

    frame({typed("\n")});
    EXPECT_FALSE(f->isFocused());
    EXPECT_FALSE(Input::textInputActive());
    EXPECT_EQ(eventSystem->selected(), nullptr);
    EXPECT_EQ(ended, (std::vector<std::string>{"M2abcd"}));
    EXPECT_FALSE(caret->getComponent<ui::Image>()->enabled());
    frame({typed("zz")});
    EXPECT_EQ(f->text(), "M2abcd") << "typing after the edit goes nowhere";

    // A press anywhere else (here on the scene) ends the next edit too.
    click(150, 120);
    // Seven backspaces meet six characters. The last one finds nothing to remove and must not
    // notify.
    frame({typed("\b\b\b\b\b\b\b")});
    EXPECT_EQ(f->text(), "");
    EXPECT_FALSE(placeholder->enabled()) << "hidden while editing";
    click(900, 600);
    // Ending an edit reports the text even when it is empty.
    EXPECT_EQ(ended, (std::vector<std::string>{"M2abcd", ""}));
    EXPECT_TRUE(placeholder->enabled());
    // Listeners hear every single edit, even when several characters arrive in one frame: four
    // steps up to "M2abcd" and six back down to the empty text.
    EXPECT_EQ(changed, (std::vector<std::string>{"M", "Mk", "Mk\xD0\x96", "Mk", "M2k", "M2", "M2a", "M2ab", "M2abc",
                                                 "M2abcd",
                                                 "M2abc", "M2ab", "M2a", "M2", "M", ""}));

    // Text set from code is cut to the limit and told to listeners once.
    f->setText("RocketMk2");
    EXPECT_EQ(f->text(), "Rocket");
    f->setText("Rocket");
    EXPECT_EQ(changed.back(), "Rocket");
    // The sixteen changes above plus one for "Rocket". Setting the same text again is not a
    // change.
    EXPECT_EQ(changed.size(), 17u);
}

TEST_F(Controls, AJoystickKnobIsTheDeflectionAndReturnsOnRelease) {
    Joystick* j = placed(DefaultControls::joystick(canvas, "J"), {100, 100, 160, 160}); // centre (180, 180)
    j->horizontalAxis = "Horizontal";
    j->verticalAxis = "Vertical";
    RectTransform* knob = j->knob.get();

    // The knob travels 45 units at most, so 202.5 - 180 = 22.5 gives a deflection of 0.5.
    frame({finger(T::TouchDown, 3, 202.5f, 180)});
    EXPECT_NEAR(j->horizontal(), 0.5f, 1e-5f);
    EXPECT_NEAR(j->vertical(), 0.0f, 1e-5f);
    EXPECT_NEAR(knob->anchoredPosition().x, 22.5f, 1e-4f);
    // The finger is 220 above the centre, far past the radius, so the knob stops at 45 while the
    // finger keeps control.
    frame({finger(T::TouchMove, 3, 180, 400)});
    EXPECT_NEAR(j->vertical(), 1.0f, 1e-5f) << "held to the radius";
    EXPECT_NEAR(knob->anchoredPosition().y, 45.0f, 1e-4f);
    EXPECT_NEAR(Input::getAxisRaw("Vertical"), 1.0f, 1e-5f);

    // A second finger does not steal it.
    frame({finger(T::TouchDown, 4, 150, 180)});
    EXPECT_NEAR(j->vertical(), 1.0f, 1e-5f);
    // The offset (-18, -24) has length 30, inside the radius of 45, so it is scaled but not
    // clamped.
    frame({finger(T::TouchMove, 3, 180 - 18, 180 - 24)});
    EXPECT_NEAR(j->horizontal(), -18.0f / 45.0f, 1e-5f);
    EXPECT_NEAR(j->vertical(), -24.0f / 45.0f, 1e-5f);
    // Lifting the finger that never held the stick must not release it. Only finger 3 can do that.
    frame({finger(T::TouchUp, 4, 150, 180)});
    EXPECT_TRUE(j->held());

    frame({finger(T::TouchUp, 3, 150, 140)});
    EXPECT_FALSE(j->held());
    EXPECT_EQ(j->value(), Vec2::zero());
    EXPECT_EQ(knob->anchoredPosition(), Vec2::zero());
    // The named input axis must fall back to zero with the knob, or the game would go on seeing
    // the last deflection.
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
}
