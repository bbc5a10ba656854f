// The thumbnail of a saved design, drawn by the real renderer offscreen.
#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "craft/CraftTestSupport.h"
#include "craft/RocketSave.h"
#include "craft/ThumbTaker.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/GlFixture.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/InputField.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/BrowserUi.h"
#include "shell/CallScene.h"

#include <cmath>
#include <filesystem>

using namespace zelvar;
using ZelvarG::RocketSave;
using ZelvarG::ThumbTaker;
namespace fs = std::filesystem;

namespace {

// Sets up a construction scene with the shipped part catalogue in a temporary data folder, so that
// a save goes through the same objects as in the editor. The tests save through RocketSave, step a
// frame with nextFrame and then inspect the file and the camera.
class ThumbTakerTest : public zelvar::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A skip inside the base SetUp returns from that function alone, so this one must stop by
        // itself before it touches a scene or renderer.
        if (IsSkipped()) return;
        // Saves and pictures are written below this folder, so it is set before the file system
        // objects are built.
        DataFolder::set(data.path());
        ZelvarG::CallScene::VABMode = true;
        RocketSave::resetStatics();
        ThumbTaker::resetStatics();
        scene->createObject("Construction");
        SceneObject* canvas = ui::DefaultControls::canvas(*scene);
        ui::DefaultControls::inputField(canvas, "RocketName", "Design name");
        addSun({0.3f, -0.6f, 0.7f});
        ZelvarG::buildFileSystem(*scene);
        save = scene->find("FileSystem")->getComponent<RocketSave>();
        ASSERT_TRUE(save->PartsPrefab) << "the shipped catalogue did not load";
        // The raw pointers kept here belong to the scene and are valid until TearDown resets it.
        // The assertions stop the setup before a null one is followed.
        thumbObject = save->ThumbCamera.get();
        ASSERT_TRUE(thumbObject);
        thumbCamera = thumbObject->getComponent<Camera>();
    }
    // Runs even when SetUp skipped or failed part way. The scene goes first, while the graphics
    // fixture and the static state its components may use are still there; the statics are then
    // cleared so the next test starts fresh.
    void TearDown() override {
        scene.reset();
        GlFixture::TearDown();
        RocketSave::resetStatics();
        ThumbTaker::resetStatics();
        ZelvarG::CallScene::resetStatics();
        ZelvarG::pipeManager::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        ZelvarG::PartCatalogue::resetStatics();
        PrefabLibrary::resetStatics();
        DataFolder::reset();
    }

    void name(const std::string& n) {
        scene->find("Canvas")->find("RocketName")->getComponent<ui::InputField>()->setText(n);
    }
    /// One frame after a save: optionally the frame's render, then the next frame's late update.
    void nextFrame(bool frameRenders) {
        // The frame count rises after the render and before the updates, so the late update sees
        // the render as belonging to the previous frame. Passing false leaves a frame in which
        // nothing was drawn.
        if (frameRenders) renderer->render(*scene);
        ++Time::frameCount;
        scene->runUpdate();
        scene->runLateUpdate();
    }

    /// How many pixels differ from the camera's background.
    int drawnPixels(const Image& img) const {
        // Each pixel farther than the tolerance of 6 from the background adds one, so slight
        // rounding in the stored colours does not count as drawing.
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) drawn += !near(img.pixel(x, y), thumbCamera->backgroundColor, 6);
        return drawn;
    }

    // Destroyed with the fixture, after TearDown, so the folder outlives the scene that writes to
    // it.
    craft_test::TempFolder data;
    RocketSave* save = nullptr;
    SceneObject* thumbObject = nullptr;
    Camera* thumbCamera = nullptr;
};

} // namespace

TEST_F(ThumbTakerTest, ASavedDesignGetsAPictureOfItselfAfterTheNextRender) {
    // The two parts name each other by id. A link to an id that no part carries would make the
    // save fail, as the last test shows.
    SceneObject* engine = save->InstantiatePart("Lifter Engine", 1, {2}, {0, 0.6f, 0}, {});
    SceneObject* tank = save->InstantiatePart("C Fuel Tank", 2, {1}, {0, 2.7f, 0}, {});
    ASSERT_TRUE(engine && tank);
    const fs::path png = data.path() / "Rockets" / "Thumbs" / "Mk1.png";
    struct Case {
        const char* what;
        bool frameRenders;
    };
    std::vector<uint8_t> first;
    for (const Case& c : {Case{"drawn by the frame", true}, Case{"no render in the frame: it draws itself", false}}) {
        SCOPED_TRACE(c.what);
        // Removes the picture of the previous round; otherwise the check that no file exists yet
        // would fail in the second case.
        fs::remove(png);
        name("Mk1");
        ASSERT_TRUE(save->SaveFile(false));
        EXPECT_TRUE(thumbObject->activeSelf());
        ASSERT_TRUE(thumbCamera->targetTexture);
        EXPECT_EQ(thumbCamera->targetTexture->width(), 256);
        EXPECT_EQ(thumbCamera->targetTexture->depthFormat(), DepthFormat::Depth16);
        // In front of the vehicle on its -z side, as far out as its top is high, plus two.
        const Vec3 centre = ThumbTaker::CenterOfMassOf(*scene->find("Construction"));
        // The top of the vehicle is the tank's y of 2.7 plus its Height. The same figure gives the
        // view size and, with 2 added, the distance from the centre.
        const float height = 2.7f + tank->getComponent<ZelvarG::VABMode>()->Height;
        EXPECT_NEAR(thumbObject->position().z, centre.z - height - 2, 1e-4f);
        EXPECT_NEAR(thumbObject->position().y, centre.y, 1e-4f);
        EXPECT_FLOAT_EQ(thumbCamera->orthographicSize, height);
        EXPECT_FALSE(fs::exists(png)) << "the picture waits for a render";

        nextFrame(c.frameRenders);
        EXPECT_EQ(renderer->stats().glErrors, 0);
        ASSERT_TRUE(fs::exists(png));
        EXPECT_FALSE(thumbObject->activeSelf()) << "the camera rests between captures";
        EXPECT_FALSE(thumbCamera->targetTexture);
        const auto bytes = craft_test::readFile(png);
        auto img = Image::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width(), 256);
        EXPECT_EQ(img->height(), 256);
        const int drawn = drawnPixels(*img);
        // 65536 / 50 is 1310, so the rocket must cover more than about two percent of the picture.
        EXPECT_GT(drawn, 256 * 256 / 50) << "the rocket hardly shows";
        EXPECT_LT(drawn, 256 * 256) << "no background left: not a picture of the rocket";
        // The vehicle is centred: both halves of the picture show some of it.
        int left = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 128; ++x) left += !near(img->pixel(x, y), thumbCamera->backgroundColor, 6);
        // The left half must hold between one and four fifths of the drawn pixels: of 10000, more
        // than 2000 and fewer than 8000.
        EXPECT_GT(left, drawn / 5);
        EXPECT_LT(left, drawn - drawn / 5);
        // Overwritten in each round, so after the loop it holds the picture from the second case.
        first.assign(bytes.begin(), bytes.end());
    }

    // Saving under the same name replaces the picture.
    engine->setActive(false);
    scene->destroy(engine);
    // The tank still lists the engine's id 1. Without clearing that link the next save would refer
    // to a missing part and be refused.
    tank->getComponent<ZelvarG::VABMode>()->id_connected.clear();
    scene->flushDestroyed();
    ASSERT_TRUE(save->SaveFile(false));
    nextFrame(true);
    const auto again = craft_test::readFile(png);
    EXPECT_NE(std::vector<uint8_t>(again.begin(), again.end()), first);
}

TEST_F(ThumbTakerTest, AFailedSaveTakesNoPicture) {
    // No part carries id 9, so the save is refused because of this link.
    save->InstantiatePart("C Fuel Tank", 2, {9}, {0, 2.7f, 0}, {});
    name("Broken links");
    EXPECT_FALSE(save->SaveFile(false));
    EXPECT_FALSE(thumbObject->activeSelf());
    // A full frame with a render is given, so a capture that had been requested by mistake would
    // have its chance to write a file.
    nextFrame(true);
    const fs::path thumbs = data.path() / "Rockets" / "Thumbs";
    // The folder may be absent altogether. That is tested first because is_empty throws on a path
    // that does not exist.
    EXPECT_TRUE(!fs::exists(thumbs) || fs::is_empty(thumbs));
}
