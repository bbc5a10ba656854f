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
    /// A text too big for its rectangle is drawn smaller until it fits, never below
    /// minFontSize; an unwrapped line that still does not fit breaks onto more lines when the
    /// rectangle has the height (labels of small buttons, whose words grow in other languages).
    bool shrinkToFit = false;
    /// The least size a fitted text is drawn at [canvas units].
    float minFontSize = kReadableSize;
    /// The smallest text size that reads comfortably on a phone held at arm's length [canvas units].
    static constexpr float kReadableSize = 12.0f;
    /// nullptr: Font::defaultFont().
    std::shared_ptr<Font> font;

    Text() { raycastTarget = false; }

    /// The font drawn with (nullptr when no font is installed).
    Font* resolvedFont() const;
    /// Extent of a string at this text's size, on one line [canvas units].
    Vec2 measure(std::string_view s) const;
    /// How the text is drawn in a box: its size [canvas units] and whether lines break.
    struct Fit {
        float size = 0.0f;
        bool wrap = false;
    };
    /// The size and wrapping the text is drawn with in a box of `box` [canvas units].
    Fit fitIn(Vec2 box) const;
    /// The size the text is drawn at in a rectangle `width` wide and unlimited in height.
    float drawnSize(float width) const;
    /// The extent of the text as drawn in a box of `box` [canvas units].
    Vec2 drawnExtent(Vec2 box) const;
    /// Distance from the rectangle's left edge to the point before byte `index` of the text,
    /// for a single line (the input field's caret) [canvas units].
    float caretOffset(size_t index) const;

    void draw(UiBatch& batch, const Affine2& toScreen, const Rect& rect, const Rect& clip) override;

private:
    /// The extent of the text broken into lines `width` wide, its widest word counted whole.
    Vec2 wrappedExtent(Font& f, float size, float width) const;
    TextLayout layout_;
};

} // namespace zelvar::ui
