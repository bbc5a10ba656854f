/*
 * Checks text layout with the default font, and the lenient UTF-8 decoder. The font tests lay out
 * a string in a box and inspect the resulting quads: how many there are, whether their atlas
 * pixels are covered, and where they sit. y grows upwards, so the top of a box is yMax. Font
 * statics are reset after each font test, and the fixture fetches the font again before the next.
 */
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/platform/Utf8.h"

#include <gtest/gtest.h>

using namespace zelvar;

namespace {

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::defaultFont();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, which would
        // dereference a null font.
        ASSERT_TRUE(font) << "fonts-dejavu-core and fonts-droid-fallback are needed";
    }
    void TearDown() override { Font::resetStatics(); }
    // Pixels of the atlas under a glyph quad that have any coverage.
    static int coveredPixels(const GlyphQuad& q) {
        const auto& page = Font::atlasPage(q.page);
        const Image& img = page->image();
        // uv is a fraction of the atlas; adding 0.5 rounds to the nearest pixel, where a bare cast
        // would turn 255.99 into 255. The loops then read one atlas pixel for each pixel of the
        // quad.
        int x0 = int(q.uv.x * float(img.width()) + 0.5f), y0 = int(q.uv.y * float(img.height()) + 0.5f);
        int covered = 0;
        for (int y = 0; y < int(q.rect.height); ++y)
            for (int x = 0; x < int(q.rect.width); ++x) covered += img.pixel(x0 + x, y0 + y)[3] > 64;
        return covered;
    }
    std::shared_ptr<Font> font;
};

TEST_F(FontTest, LatinCyrillicAndChineseAllHaveGlyphsWithInk) {
    struct Case {
        const char* text;
        size_t glyphs; // without spaces
    };
    // Spaces make no quad: "Mission failed" has 7 + 6 = 13.
    const Case cases[] = {
        {"Mission failed", 13},
        {"Миссия провалена", 15},
        {"Ракета готова: ёЁїЇ", 17},
        {"任务失败了", 5},
        {"例如火箭", 4},
        {"Mixed Смесь 混合", 12},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(font->missingGlyphs(c.text).empty()) << c.text;
        TextLayout l;
        font->layout(c.text, {0, 0, 2000, 100}, 32, TextAnchor::UpperLeft, false, l);
        ASSERT_EQ(l.quads.size(), c.glyphs) << c.text;
        for (const auto& q : l.quads) {
            EXPECT_GT(coveredPixels(q), 8) << c.text << " U+" << std::hex << uint32_t(q.codepoint);
        }
        EXPECT_EQ(l.lineCount, 1);
    }
}

TEST_F(FontTest, CharactersNoFontHasAreReported) {
    std::u32string missing = font->missingGlyphs("ok \xEE\x80\x80!"); // U+E000, a private-use point
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], U'\uE000');
    // It still lays out (as the missing-glyph box), so text never vanishes silently.
    TextLayout l;
    font->layout("\xEE\x80\x80", {0, 0, 100, 100}, 20, TextAnchor::UpperLeft, false, l);
    EXPECT_EQ(l.quads.size(), 1u);
}

TEST_F(FontTest, MeasureGrowsWithTextAndSizeAndCountsLines) {
    Vec2 a = font->measure("Hello", 20), b = font->measure("Hello, world", 20), c = font->measure("Hello", 40);
    EXPECT_GT(a.x, 20.0f);
    EXPECT_GT(b.x, a.x);
    EXPECT_NEAR(c.x, 2 * a.x, 0.15f * a.x);
    EXPECT_GT(c.y, a.y);
    Vec2 two = font->measure("Hello\nworld", 20);
    // The second line adds one line height, whatever the words.
    EXPECT_NEAR(two.y - a.y, font->metrics(20).lineHeight, 1.0f);
    EXPECT_EQ(font->measure("", 20).x, 0.0f);
}

TEST_F(FontTest, WrappingKeepsEveryLineInsideTheWidth) {
    struct Case {
        const char* text;
        float width;
        int minLines;
    };
    const Case cases[] = {
        {"A quick brown fox jumps over the lazy dog and keeps on running", 200, 3},
        {"Съешь же ещё этих мягких французских булок да выпей чаю", 180, 3},
        {"装载了一个示例火箭。用它作为你自己的火箭基地!", 150, 3}, // no spaces: breaks between characters
        {"Supercalifragilisticexpialidocious", 90, 2},             // a word longer than the line
    };
    for (const Case& c : cases) {
        TextLayout l;
        font->layout(c.text, {100, 100, c.width, 400}, 20, TextAnchor::UpperLeft, true, l);
        EXPECT_GE(l.lineCount, c.minLines) << c.text;
        EXPECT_LE(l.size.x, c.width + 0.5f) << c.text;
        // Quads may stick out 3 px on either side, more than the half pixel the measured width
        // gets.
        for (const auto& q : l.quads) {
            EXPECT_GE(q.rect.x, 100.0f - 3.0f) << c.text;
            EXPECT_LE(q.rect.xMax(), 100.0f + c.width + 3.0f) << c.text;
        }
        TextLayout unwrapped;
        // The same text on one line gives the count to compare with. Spaces make no quads, so one
        // dropped at a line break does not change it.
        font->layout(c.text, {100, 100, c.width, 400}, 20, TextAnchor::UpperLeft, false, unwrapped);
        EXPECT_EQ(unwrapped.lineCount, 1);
        EXPECT_EQ(unwrapped.quads.size(), l.quads.size()) << "wrapping loses no glyph: " << c.text;
    }
}

TEST_F(FontTest, AlignmentPlacesTheTextInTheBox) {
    const Rect box{100, 50, 400, 200};
    auto extent = [&](TextAnchor a) {
        TextLayout l;
        font->layout("Align me", box, 24, a, false, l);
        // Starts from the first quad and grows to the union of them all; front() needs the layout
        // to have at least one quad.
        Rect r = l.quads.front().rect;
        for (auto& q : l.quads) r = Rect::fromMinMax(Vec2{std::min(r.x, q.rect.x), std::min(r.y, q.rect.y)},
                                                     Vec2{std::max(r.xMax(), q.rect.xMax()), std::max(r.yMax(), q.rect.yMax())});
        return r;
    };
    // The box runs from x 100 to 500 and y 50 to 250 with its middle at (300, 150), so the upper
    // left text must top out above 240 and at most at 250.
    Rect ul = extent(TextAnchor::UpperLeft), mc = extent(TextAnchor::MiddleCenter), lr = extent(TextAnchor::LowerRight);
    EXPECT_NEAR(ul.x, box.x, 3);
    EXPECT_LE(ul.yMax(), box.yMax());
    EXPECT_GT(ul.yMax(), box.yMax() - 10);
    EXPECT_NEAR(mc.center().x, box.center().x, 3);
    EXPECT_NEAR(mc.center().y, box.center().y, 6);
    EXPECT_NEAR(lr.xMax(), box.xMax(), 3);
    EXPECT_GE(lr.y, box.y - 6); // descenders may reach a little below the baseline's box
    EXPECT_LT(lr.y, box.y + 10);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    // A broken sequence becomes a single U+FFFD however many bytes it has, as the three bytes of
    // the surrogate show.
    const Case cases[] = {
        {"abc", U"abc"},
        {"\xD0\x9C\xD0\xB8", U"Ми"},
        {"\xE4\xBB\xBB\xE5\x8A\xA1", U"任务"},
        {"\xF0\x9F\x9A\x80", U"\U0001F680"},
        {"a\xFFz", U"a\uFFFDz"},              // a byte that starts nothing
        {"\xE4\xBB", U"\uFFFD"},               // cut short
        {"\xC0\xAF", U"\uFFFD"},               // overlong slash
        {"\xED\xA0\x80", U"\uFFFD"},           // a surrogate
        {"\xE4x", U"\uFFFDx"},                 // continuation missing: the next character survives
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8::decodeLenient(c.bytes), c.expected) << c.bytes;
        // Only intact text can be encoded back to the same bytes; U+FFFD would encode as its own
        // three bytes, not as the broken ones.
        if (c.expected.find(U'\uFFFD') == std::u32string::npos) {
            EXPECT_EQ(Utf8::encode(c.expected), c.bytes);
        }
    }
}

} // namespace
