/*
 * Edits one line of UTF-8 text, with the caret held as a byte index on a character boundary.
 * Selection leads to focus(), which turns on text input; update() then feeds typed characters and
 * keys through edit(), and losing the selection or being disabled leads to endEdit(). Text and
 * caret are stored first, refresh() then copies them to the text component, placeholder and caret
 * image, and listeners run last.
 */
#include "engine/ui/InputField.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Utf8.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace zelvar::ui {

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// In "aé" the bytes are 61 C3 A9: from index 3 the step back lands on A9, a continuation byte, and
// goes on to 1, so the whole é is passed.
size_t previousBoundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && continuation(s[i])) --i;
    return i;
}
size_t nextBoundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && continuation(s[i])) ++i;
    return i;
}
} // namespace

std::string InputField::limited(const std::string& s) const {
    // Malformed bytes become U+FFFD so the text always lays out.
    std::u32string cps = Utf8::decodeLenient(s);
    // Cut by code points before encoding, so the limit can't split a character's bytes.
    if (characterLimit > 0 && cps.size() > size_t(characterLimit)) cps.resize(size_t(characterLimit));
    return Utf8::encode(cps);
}

void InputField::setText(const std::string& s) {
    const std::string next = limited(s);
    if (next == text_) return;
    setTextWithoutNotify(next);
    onValueChanged.invoke(text_);
}

void InputField::setTextWithoutNotify(const std::string& s) {
    text_ = limited(s);
    caret_ = text_.size();
    refresh();
}

void InputField::activateInputField() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Selecting through the event system also deselects the previous control, and comes back
    // through onSelect() to focus().
    if (EventSystem* es = EventSystem::current(); es && es->scene() == scene()) es->setSelected(object());
    else focus();
}

void InputField::deactivateInputField() {
    if (EventSystem* es = EventSystem::current(); es && es->selected() == object()) es->setSelected(nullptr);
    else endEdit();
}

void InputField::onSelect() {
    Selectable::onSelect();
    if (interactable) focus();
}

void InputField::onDeselect() {
    Selectable::onDeselect();
    endEdit();
}

void InputField::focus() {
    if (focused_) return;
    focused_ = true;
    caret_ = text_.size();
    focusTime_ = Time::unscaledTime;
    Input::setTextInputActive(true);
    refresh();
}

void InputField::endEdit() {
    if (!focused_) return;
    // Cleared before listeners run, so one that deactivates the field again finds it unfocused and
    // onEndEdit isn't sent twice.
    focused_ = false;
    Input::setTextInputActive(false);
    refresh();
    onEndEdit.invoke(text_);
}

void InputField::edit(std::string next, size_t caret) {
    caret_ = std::min(caret, next.size());
    // The arrow keys arrive here with the text unchanged: the caret moves, but listeners hear
    // nothing.
    if (next == text_) {
        refresh();
        return;
    }
    text_ = std::move(next);
    focusTime_ = Time::unscaledTime; // the caret stays lit while typing
    refresh();
    onValueChanged.invoke(text_);
}

void InputField::update() {
    if (!focused_) return;
    const std::string& typed = Input::inputString();
    // Utf8::next advances i. Return or a listener can end the edit partway through, and the rest
    // of the typed string is then dropped.
    for (size_t i = 0; i < typed.size() && focused_;) {
        const char32_t c = Utf8::next(typed, i);
        if (c == U'\b') {
            if (caret_ > 0) {
                const size_t from = previousBoundary(text_, caret_);
                edit(text_.substr(0, from) + text_.substr(caret_), from);
            }
        } else if (c == U'\n' || c == U'\r') {
            deactivateInputField();
        } else if (c >= 0x20 && c != 0x7F) {
            if (characterLimit > 0 && Utf8::decodeLenient(text_).size() >= size_t(characterLimit)) continue;
            std::string piece;
            Utf8::append(piece, c);
            edit(text_.substr(0, caret_) + piece + text_.substr(caret_), caret_ + piece.size());
        }
    }
    if (!focused_) return;
    if (Input::getKeyDown(KeyCode::LeftArrow)) edit(text_, previousBoundary(text_, caret_));
    if (Input::getKeyDown(KeyCode::RightArrow)) edit(text_, nextBoundary(text_, caret_));
    if (Input::getKeyDown(KeyCode::Delete) && caret_ < text_.size())
        edit(text_.substr(0, caret_) + text_.substr(nextBoundary(text_, caret_)), caret_);
}

void InputField::lateUpdate() {
    Selectable::lateUpdate();
    refresh();
}

void InputField::onDisable() {
    endEdit();
    Selectable::onDisable();
}

Image* InputField::caretImage() {
    if (Image* img = caretImage_.get()) return img;
    Text* t = textComponent.get();
    if (!t || !scene()) return nullptr;
    // A child of the text's object, anchored at its left edge, so refresh() can use caretOffset()
    // directly as the x position.
    SceneObject* o = scene()->createObject("Caret", t->object());
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.0f, 0.5f};
    auto* img = o->addComponent<Image>();
    img->raycastTarget = false;
    img->setEnabled(false);
    caretImage_ = img;
    return img;
}

void InputField::refresh() {
    Text* t = textComponent.get();
    if (t) t->text = text_;
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty() && !focused_);
    if (!focused_) {
        if (Image* img = caretImage_.get()) img->setEnabled(false);
        return;
    }
    Image* img = caretImage();
    if (!img || !t) return;
    // The caret is lit for the first half of each blink. At 0.85 blinks a second, 0.5 s gives a
    // phase of 0.425 (lit) and 0.8 s gives 0.68 (dark); a rate of 0 or less keeps it lit.
    const double phase = (Time::unscaledTime - focusTime_) * double(caretBlinkRate);
    img->setEnabled(caretBlinkRate <= 0.0f || phase - std::floor(phase) < 0.5);
    img->color = caretColor;
    if (auto* rt = img->getComponent<RectTransform>()) {
        rt->sizeDelta = {caretWidth, t->fontSize * 1.2f};
        rt->setAnchoredPosition({t->caretOffset(caret_), 0.0f});
    }
}

} // namespace zelvar::ui
