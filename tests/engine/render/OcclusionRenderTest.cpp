#include "GlFixture.h"

#include "engine/render/MeshBatches.h"
#include "engine/render/OcclusionCuller.h"

using namespace zelvar;
using zelvar::test::GlFixture;

namespace {

class OcclusionRenderTest : public GlFixture {
protected:
    void TearDown() override {
        OcclusionCuller::enabled = true;
        GlFixture::TearDown();
    }
};

// A wall with parts behind it: some wholly hidden (merged into one batch, and one drawn on its
// own), one peeking out past the wall's edge, one beside it, and one transparent.
TEST_F(OcclusionRenderTest, ThePictureWithCullingIsThePictureWithout) {
    Camera* cam = addCamera({0.7f, 1.2f, -12}, {0, 0, 0});
    addSun({0.3f, -0.8f, 0.5f});
    RenderSettings::ambientLight = Rgba(0.3f, 0.3f, 0.3f, 1);
    addSolid(MeshBuilder::box({6, 6, 0.5f}), unlitLike(Rgba(0.6f, 0.6f, 0.6f, 1)), {0, 0, 0});
    auto red = unlitLike(Rgba(0.9f, 0.1f, 0.1f, 1));
    for (int i = 0; i < 9; ++i) addSolid(MeshBuilder::box({0.8f, 0.8f, 0.8f}), red, {float(i % 3) - 1.0f, float(i / 3) - 1.0f, 3});
    addSolid(MeshBuilder::box({1.2f, 0.8f, 0.8f}), red, {3.3f, 0, 3});                               // peeks out
    addSolid(MeshBuilder::sphere(0.9f), unlitLike(Rgba(0.1f, 0.8f, 0.2f, 1)), {0.5f, 0.5f, 6}); // hidden, on its own
    addSolid(MeshBuilder::box({1, 1, 1}), red, {-5, 0, 2});                                      // beside
    auto glass = std::make_shared<Material>("preview");
    glass->setColor(Rgba(0.2f, 0.4f, 1, 0.5f));
    addSolid(MeshBuilder::box({1, 1, 1}), glass, {0, 0, 2}); // transparent: never culled

    Image on;
    for (int i = 0; i < int(MeshBatches::kSettleFrames) + 3; ++i) {
        ++Time::frameCount;
        on = renderToImage(*cam);
    }
    ++Time::frameCount;
    const int before = renderer->stats().occluded;
    on = renderToImage(*cam);
    EXPECT_EQ(renderer->stats().occluded - before, 10) << "the nine hidden boxes and the sphere";
    ASSERT_FALSE(MeshBatches::of(scene.get())->drawn().empty()) << "the red boxes merged";

    OcclusionCuller::enabled = false;
    ++Time::frameCount;
    const Image off = renderToImage(*cam);
    ASSERT_EQ(on.width(), off.width());
    ASSERT_EQ(on.height(), off.height());
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (std::memcmp(on.pixel(x, y), off.pixel(x, y), 4) != 0 && differing++ == 0) firstX = x, firstY = y;
    EXPECT_EQ(differing, 0) << "first at " << firstX << ", " << firstY;
    // The peeking box and the one beside it show.
    int redPixels = 0;
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) redPixels += off.pixel(x, y)[0] > 2 * off.pixel(x, y)[1] + 20;
    EXPECT_GT(redPixels, 20);
}

} // namespace
