#pragma once
#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace zelvar::ui {

/// A text in an element's rectangle. Sizes are in canvas units, so text scales with the canvas.
class Text : public Graphic {
public:
    std::string text;
    /// The em size [canvas units].
    float fontSize = 24.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Breaks lines to fit the rectangle's width; otherwise lines run past it.
    bool wrap = true;
    /// An unwrapped line wider than the rectangle is drawn smaller until it fits (labels of
    /// small buttons, whose words grow in other languages).
    bool shrinkToFit = false;
    /// nullptr: Font::defaultFont().
    std::shared_ptr<Font> font;

    Text() { raycastTarget = false; }

    /// The font drawn with (nullptr when no font is installed).
    Font* resolvedFont() const;
    /// Extent of a string at this text's size, on one line [canvas units].
    Vec2 measure(std::string_view s) const;
    /// The size the text is drawn at in a rectangle `width` wide [canvas units].
    float drawnSize(float width) const;
    /// Distance from the rectangle's left edge to the point before byte `index` of the text,
    /// for a single line (the input field's caret) [canvas units].
    float caretOffset(size_t index) const;

    void draw(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip) override;

private:
    TextLayout layout_;
};

} // namespace zelvar::ui
