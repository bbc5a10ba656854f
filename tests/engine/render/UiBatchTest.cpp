/*
 * Checks how draw calls for quads, rectangles and text are gathered into one vertex array, one
 * index array and a list of commands. A quad adds four vertices and six indices, and joins the
 * current command while the blend mode matches and its texture is in the run or still has room
 * there. The tests read these arrays directly. Untextured rectangles and glyphs both use the font
 * atlas, which is static state, so the tests that compare atlas pages reset it.
 */
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/render/UiBatch.h"

#include <gtest/gtest.h>

using namespace zelvar;

namespace {

TEST(UiBatchTest, QuadsBatchUntilTheBlendChangesOrTheTexturesRunOut) {
    Font::resetStatics();
    UiBatch b;
    auto t1 = std::make_shared<Texture>(1, 1), t2 = std::make_shared<Texture>(1, 1);
    b.drawQuad({0, 0, 10, 10}, {0, 0, 1, 1}, Rgba::white(), t1);
    b.drawQuad({10, 0, 10, 10}, {0, 0, 1, 1}, Rgba::white(), t1);
    b.drawQuad({20, 0, 10, 10}, {0, 0, 1, 1}, Rgba::white(), t2);
    // The texture stays t2 here, so the blend change alone must open the second command.
    b.setBlend(BlendMode::Additive);
    b.drawQuad({30, 0, 10, 10}, {0, 0, 1, 1}, Rgba::white(), t2);
    b.setBlend(BlendMode::Alpha);
    b.drawRect({40, 0, 10, 10}, Rgba::red());
    ASSERT_EQ(b.commands().size(), 3u);
    // Two textures in one run, each quad naming its own.
    EXPECT_EQ(b.commands()[0].indexCount, 18u);
    EXPECT_EQ(b.commands()[0].textures, (std::vector<std::shared_ptr<Texture>>{t1, t2}));
    // With four vertices per quad, vertex 4 starts the second quad, which reuses t1 in slot 0, and
    // vertex 8 starts the third, which brought in t2 as slot 1.
    EXPECT_FLOAT_EQ(b.vertices()[4].slot, 0);
    EXPECT_FLOAT_EQ(b.vertices()[8].slot, 1);
    EXPECT_EQ(b.commands()[1].firstIndex, 18u);
    EXPECT_EQ(b.commands()[1].blend, BlendMode::Additive);
    EXPECT_EQ(b.commands()[2].texture, Font::atlasPage(0)); // plain quads share the glyph atlas
    EXPECT_EQ(b.quadCount(), 5u);
    EXPECT_EQ(b.indices().size(), 30u);
    // One texture more than a run holds starts the next run.
    b.clear();
    std::vector<std::shared_ptr<Texture>> many;
    // The bound is inclusive, so the loop makes kMaxTextures + 1 distinct textures, the last one
    // too many for the first run.
    for (size_t i = 0; i <= UiBatch::kMaxTextures; ++i) {
        many.push_back(std::make_shared<Texture>(1, 1));
        b.drawQuad({float(i) * 10, 0, 10, 10}, {0, 0, 1, 1}, Rgba::white(), many.back());
    }
    ASSERT_EQ(b.commands().size(), 2u);
    EXPECT_EQ(b.commands()[0].textures.size(), UiBatch::kMaxTextures);
    EXPECT_EQ(b.commands()[1].texture, many.back());
    // Slots are numbered per command, so the texture that overflowed is slot 0 of the new run.
    EXPECT_FLOAT_EQ(b.vertices().back().slot, 0);
    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(b.commands().empty());
}

TEST(UiBatchTest, CornersCarryUvClipAndFill) {
    UiBatch b;
    Rect clip{5, 6, 7, 8};
    QuadFill fill{QuadFill::Method::Radial360, 0.25f, 2, false};
    b.drawQuad({10, 20, 30, 40}, {0.25f, 0.5f, 0.5f, 0.25f}, Rgba(1, 0, 0, 0.5f), std::make_shared<Texture>(1, 1), clip, fill);
    ASSERT_EQ(b.vertices().size(), 4u);
    const auto& v = b.vertices();
    // bottom-left, top-left, top-right, bottom-right
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[0].y, 20);
    EXPECT_FLOAT_EQ(v[2].x, 40);
    EXPECT_FLOAT_EQ(v[2].y, 60);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[2].v, 0.75f);
    EXPECT_FLOAT_EQ(v[2].localX, 1);
    EXPECT_EQ(v[1].r, 255);
    // Colours are packed into bytes with rounding: 0.5 * 255 = 127.5 becomes 128.
    EXPECT_EQ(v[1].a, 128);
    // The clip goes in as position and size but is stored as edges: 5 + 7 = 12 and 6 + 8 = 14.
    EXPECT_FLOAT_EQ(v[3].clip[2], 12);
    EXPECT_FLOAT_EQ(v[3].clip[3], 14);
    EXPECT_FLOAT_EQ(v[0].fill[0], 3);
    EXPECT_FLOAT_EQ(v[0].fill[1], 0.25f);
    EXPECT_FLOAT_EQ(v[0].fill[2], 2);
    EXPECT_FLOAT_EQ(v[0].fill[3], 0);
}

TEST(UiBatchTest, InvisibleQuadsAreDropped) {
    UiBatch b;
    // Each call is invisible for a different reason: zero alpha, a fill amount of zero, and a clip
    // of zero width.
    b.drawRect({0, 0, 10, 10}, Rgba(1, 1, 1, 0));
    b.drawQuad({0, 0, 10, 10}, {0, 0, 1, 1}, Rgba::white(), nullptr, Rect::infinite(), {QuadFill::Method::Horizontal, 0.0f});
    b.drawRect({0, 0, 10, 10}, Rgba::white(), Rect{0, 0, 0, 5});
    EXPECT_TRUE(b.empty());
}

TEST(UiBatchTest, TextBecomesOneQuadPerVisibleGlyphOnAtlasPages) {
    auto font = Font::defaultFont();
    ASSERT_TRUE(font);
    UiBatch b;
    Vec2 size = b.drawText(*font, "任务 失败了", {0, 0, 400, 100}, 30, Rgba::white(), TextAnchor::MiddleCenter);
    EXPECT_EQ(b.quadCount(), 5u);
    EXPECT_GT(size.x, 100.0f);
    for (auto& c : b.commands()) EXPECT_EQ(c.texture, Font::atlasPage(0));
    // A panel behind the text joins the same batch.
    b.drawRect({0, 0, 400, 100}, Rgba(0, 0, 0, 0.5f));
    b.drawText(*font, "失败", {0, 0, 400, 100}, 30, Rgba::white());
    EXPECT_EQ(b.commands().size(), 1u);
    // Glyphs wholly outside the clipping rectangle are not sent at all.
    UiBatch clipped;
    // The centred text straddles x = 200, where this clip ends, so some glyphs survive and some do
    // not.
    clipped.drawText(*font, "任务 失败了", {0, 0, 400, 100}, 30, Rgba::white(), TextAnchor::MiddleCenter, false, Rect{0, 0, 200, 100});
    EXPECT_LT(clipped.quadCount(), 5u);
    EXPECT_GT(clipped.quadCount(), 0u);
    Font::resetStatics();
}

} // namespace
