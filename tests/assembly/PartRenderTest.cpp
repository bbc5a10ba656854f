// Every catalogue part drawn by the real renderer: something shows, nothing fails in GL.
#include "assembly/PartCatalogue.h"
#include "assembly/VABMode.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/render/GlFixture.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"

using namespace zelvar;

namespace {

// The catalogue, pipeManager, CallScene and the prefab library keep static state that outlives a
// test, so each is reset once the base fixture has torn down.
class PartRenderTest : public zelvar::test::GlFixture {
protected:
    void TearDown() override {
        GlFixture::TearDown();
        ZelvarG::PartCatalogue::resetStatics();
        ZelvarG::pipeManager::resetStatics();
        ZelvarG::CallScene::resetStatics();
        PrefabLibrary::resetStatics();
    }
};

} // namespace

TEST_F(PartRenderTest, EveryPartDrawsWithoutGlErrors) {
    std::string error;
    auto catalogue = ZelvarG::PartCatalogue::loadFile(ZelvarG::PartCatalogue::defaultPath(), error);
    ASSERT_TRUE(catalogue) << error;
    const Rgba clear{0.1f, 0.1f, 0.3f, 1};
    Camera* cam = addCamera({2.5f, 2.0f, -5.0f}, {0, 0, 0}, clear);
    addSun({0.4f, -0.7f, 0.6f});
    for (std::size_t k = 0; k < catalogue->size(); ++k) {
        const SceneObject* t = catalogue->part(k);
        SCOPED_TRACE(t->name);
        SceneObject* p = scene->instantiate(*t);
        // Fit the part to the view whatever its size.
        const auto* v = p->getComponent<ZelvarG::VABMode>();
        // The largest dimension ends up 1.2 units long: a part 4 high gets a scale of 0.3. The
        // floor of 0.05 keeps a part with zero dimensions from dividing by zero and caps the scale
        // at 24.
        const float s = 1.2f / std::max({v->Width, v->Height, v->Depth, 0.05f});
        p->setLocalScale({s, s, s});
        const Image img = renderToImage(*cam);
        EXPECT_EQ(renderer->stats().glErrors, 0);
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) drawn += !near(img.pixel(x, y), clear, 6);
        // Half a percent of the image must differ from the clear colour, so a few stray pixels do
        // not pass for a part.
        EXPECT_GT(drawn, img.width() * img.height() / 200) << "the part barely shows";
        // Removed before the next part is instantiated, so each image counts the pixels of one
        // part alone.
        scene->destroy(p);
        scene->flushDestroyed();
    }
}
