#pragma once
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

class Texture;

/// Where text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// One placed glyph: where it goes on screen and where it is in the atlas.
struct GlyphQuad {
    Rect rect; ///< pixels, origin bottom left
    Rect uv;   ///< in the atlas page, v up
    int page = 0;
    char32_t codepoint = 0;
};

/// Glyphs of a text placed in a rectangle.
struct TextLayout {
    std::vector<GlyphQuad> quads;
    /// The extent of the lines [px]: widest line by the height of all lines.
    Vec2 size;
    int lineCount = 0;
};

/// A TrueType font rendered through FreeType into a glyph atlas shared by all fonts, filled on
/// demand at each pixel size used. Characters a font lacks come from its fallbacks.
/// Sizes are in pixels (the em size).
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// nullptr (with a log line) when the file cannot be read as a font.
    static std::shared_ptr<Font> load(const std::string& path);
    /// DejaVu Sans (Latin, Cyrillic) falling back to Droid Sans Fallback (CJK); made once.
    /// nullptr when neither file is installed.
    static std::shared_ptr<Font> defaultFont();
    /// Drops the shared font and the atlas (tests).
    static void resetStatics();

    /// Searched, in order, for characters this font lacks.
    void addFallback(std::shared_ptr<Font> fallback);
    const std::string& familyName() const;

    /// Some font of the chain has a glyph for it.
    bool hasGlyph(char32_t c) const;
    /// The characters of the text no font of the chain can draw (white space aside).
    std::u32string missingGlyphs(std::string_view utf8) const;

    struct LineMetrics {
        float ascender = 0;   ///< above the baseline [px]
        float descender = 0;  ///< below the baseline, negative [px]
        float lineHeight = 0; ///< baseline to baseline [px]
    };
    LineMetrics metrics(float size) const;

    /// Extent of the text [px]; lines break at '\n' and, with wrapWidth > 0, to fit that width.
    Vec2 measure(std::string_view utf8, float size, float wrapWidth = 0.0f);
    /// Places the text in `box`; with `wrap` lines break to fit its width. Glyph positions
    /// are snapped to whole pixels.
    void layout(std::string_view utf8, const Rect& box, float size, TextAnchor alignment, bool wrap,
                TextLayout& out, float lineSpacing = 1.0f);

    /// A glyph's rendered picture and metrics at a pixel size.
    struct Glyph {
        float advance = 0;
        float bearingX = 0; ///< from the pen to the bitmap's left edge [px]
        float bearingY = 0; ///< from the baseline up to the bitmap's top edge [px]
        int width = 0, height = 0;
        int page = -1;      ///< -1 when it has no bitmap (spaces)
        Rect uv;
        bool found = false; ///< false: the fallback box of a missing character
    };
    /// Rasterises into the atlas on first use.
    const Glyph& glyph(char32_t c, int pixelSize);

    /// The atlas pages (RGBA: white with coverage in alpha), shared by every font.
    static const std::shared_ptr<Texture>& atlasPage(int index);
    static int atlasPageCount();
    /// A spot of opaque white on atlas page 0: plain quads drawn with it batch with text.
    static const std::shared_ptr<Texture>& whiteTexel(Rect& uv);
    /// Side of an atlas page [px].
    static constexpr int kPageSize = 1024;

private:
    struct Impl;
    Font();
    std::unique_ptr<Impl> impl_;
};

} // namespace zelvar
