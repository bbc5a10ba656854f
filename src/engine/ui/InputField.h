#pragma once
#include "engine/math/Rgba.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

#include <string>

namespace zelvar::ui {

class Graphic;
class Image;
class Text;

/// A single-line text field. Selecting it (a press on it) starts editing: the platform is asked
/// for typed text, characters are inserted at the caret, Backspace and Delete remove them, the
/// arrow keys move the caret. Return, or a press anywhere else, ends the edit.
class InputField : public Selectable {
public:
    /// Shows the field's text.
    Ref<Text> textComponent;
    /// Shown while the text is empty.
    Ref<Graphic> placeholder;
    /// Most characters (code points) the text may hold; 0 for no limit.
    int characterLimit = 0;
    Rgba caretColor{0.1f, 0.1f, 0.12f, 1.0f};
    /// [canvas units]
    float caretWidth = 2.0f;
    /// Blinks per second.
    float caretBlinkRate = 0.85f;
    /// After every change of the text while editing, and after setText.
    UiEvent<const std::string&> onValueChanged;
    /// When an edit ends.
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    /// Replaces the text (cut to the limit); listeners hear of a change.
    void setText(const std::string& s);
    void setTextWithoutNotify(const std::string& s);
    bool isFocused() const { return focused_; }
    /// Byte index into the text, at a character boundary.
    size_t caretPosition() const { return caret_; }

    /// Starts editing (selects the field through the event system when there is one).
    void activateInputField();
    /// Ends editing.
    void deactivateInputField();

    void onSelect() override;
    void onDeselect() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override;

private:
    void focus();
    void endEdit();
    void edit(std::string next, size_t caret);
    std::string limited(const std::string& s) const;
    void refresh();
    Image* caretImage();

    std::string text_;
    size_t caret_ = 0;
    bool focused_ = false;
    double focusTime_ = 0.0;
    Ref<Image> caretImage_;
};

} // namespace zelvar::ui
