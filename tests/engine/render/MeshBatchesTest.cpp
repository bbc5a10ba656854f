#include "GlFixture.h"

#include "engine/render/MeshBatches.h"
#include "engine/render/RenderWorld.h"

#include <functional>
#include <string>
#include <vector>

using namespace zelvar;
using zelvar::test::GlFixture;

namespace {

bool clearlyRed(const uint8_t* p) { return p[0] > 60 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
bool greenish(const uint8_t* p) { return p[1] > 60 && p[1] > 2 * p[0] && p[1] > 2 * p[2]; }

// A row of boxes of one shared material, seen from the front; every frame is a new frame count
// so the batches' settling runs as in the game.
class MeshBatchesTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!window) return;
        boxes.clear();
        cam = addCamera({0, 0, -12}, {0, 0, 0});
        red = unlitLike(Rgba::red());
        RenderSettings::ambientLight = Rgba::white();
        for (int i = 0; i < kBoxes; ++i) boxes.push_back(addSolid(MeshBuilder::box({0.8f, 0.8f, 0.8f}), red, at(i)));
    }

    static Vec3 at(int i) { return {float(i - kBoxes / 2) * 1.6f, 0, 0}; }

    // One frame; the draw calls it made.
    int frame(Image& img) {
        ++Time::frameCount;
        const int before = renderer->stats().drawCalls;
        img = renderToImage(*cam);
        return renderer->stats().drawCalls - before;
    }

    const uint8_t* pixelAt(const Image& img, Vec3 p) {
        const Vec3 s = cam->worldToScreenPoint(p);
        return img.pixel(int(s.x), int(s.y));
    }

    MeshBatches& batches() { return *MeshBatches::of(scene.get()); }

    static constexpr int kBoxes = 7;
    Camera* cam = nullptr;
    std::shared_ptr<Material> red;
    std::vector<MeshRenderer*> boxes;
};

TEST_F(MeshBatchesTest, RenderersSharingAMaterialDrawInOneCallAndAllShow) {
    Image img;
    EXPECT_EQ(frame(img), 1);
    for (int i = 0; i < kBoxes; ++i) EXPECT_TRUE(clearlyRed(pixelAt(img, at(i)))) << "box " << i;
    for (MeshRenderer* b : boxes) EXPECT_TRUE(batches().batched(*b));
    EXPECT_EQ(renderer->stats().glErrors, 0);

    // A material alike in every value joins the batch; a second colour is a second batch; with
    // batching off every box draws alone.
    boxes[5]->setMaterial(unlitLike(Rgba::red()));
    EXPECT_EQ(frame(img), 1);
    boxes[0]->setMaterial(unlitLike(Rgba::green()));
    boxes[1]->setMaterial(boxes[0]->material());
    EXPECT_EQ(frame(img), 2);
    MeshBatches::enabled = false;
    EXPECT_EQ(frame(img), kBoxes);
    MeshBatches::enabled = true;
    EXPECT_TRUE(greenish(pixelAt(img, at(0))));
    EXPECT_TRUE(clearlyRed(pixelAt(img, at(2))));
}

TEST_F(MeshBatchesTest, AChangeToOnePartShowsInTheNextFrame) {
    const int k = 3;
    struct Case {
        std::string name;
        std::function<void()> change;
        std::function<void(const Image&)> check;
    };
    const Vec3 beside = at(k) + Vec3{0, 0.75f, 0}; // above the box, inside a box twice its size
    const std::vector<Case> cases = {
        {"paint", [this] { boxes[k]->setMaterial(unlitLike(Rgba::green())); },
         [this](const Image& img) { EXPECT_TRUE(greenish(pixelAt(img, at(k)))); }},
        {"size: a new mesh", [this] { boxes[k]->getComponent<MeshFilter>()->mesh = MeshBuilder::box({1.6f, 1.6f, 1.6f}); },
         [this, beside](const Image& img) { EXPECT_TRUE(clearlyRed(pixelAt(img, beside))); }},
        {"size: a scale", [this] { boxes[k]->object()->setLocalScale({2, 2, 2}); },
         [this, beside](const Image& img) { EXPECT_TRUE(clearlyRed(pixelAt(img, beside))); }},
        {"move", [this] { boxes[k]->object()->setPosition(at(k) + Vec3{0, 2, 0}); },
         [this](const Image& img) {
             EXPECT_FALSE(clearlyRed(pixelAt(img, at(k))));
             EXPECT_TRUE(clearlyRed(pixelAt(img, at(k) + Vec3{0, 2, 0})));
         }},
        {"removed", [this] {
             scene->destroy(boxes[k]->object());
             scene->flushDestroyed();
         },
         [this](const Image& img) { EXPECT_FALSE(clearlyRed(pixelAt(img, at(k)))); }},
        {"deactivated", [this] { boxes[k]->object()->setActive(false); },
         [this](const Image& img) { EXPECT_FALSE(clearlyRed(pixelAt(img, at(k)))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Image img;
        for (int i = 0; i < 3; ++i) frame(img);
        ASSERT_TRUE(clearlyRed(pixelAt(img, at(k))));
        c.change();
        frame(img);
        c.check(img);
        // Its neighbours stay as they were, and the change holds once the part has settled back
        // into a batch.
        EXPECT_TRUE(clearlyRed(pixelAt(img, at(k - 1))));
        EXPECT_TRUE(clearlyRed(pixelAt(img, at(k + 1))));
        for (int i = 0; i < MeshBatches::kSettleFrames + 1; ++i) frame(img);
        c.check(img);
        EXPECT_TRUE(clearlyRed(pixelAt(img, at(k + 1))));
    }
}

TEST_F(MeshBatchesTest, AMovingPartDrawsAloneAndRejoinsWhenStill) {
    Image img;
    frame(img);
    const int64_t built = batches().rebuilds();
    for (int i = 0; i < 5; ++i) frame(img);
    EXPECT_EQ(batches().rebuilds(), built) << "nothing changed, nothing rebuilt";

    // Dragged along for a while: one rebuild to let it go, none while it moves.
    for (int i = 0; i < 10; ++i) {
        boxes[0]->object()->setPosition(at(0) + Vec3{0, 0.1f * float(i + 1), 0});
        EXPECT_EQ(frame(img), 2);
        EXPECT_FALSE(batches().batched(*boxes[0]));
    }
    EXPECT_EQ(batches().rebuilds(), built + 1);
    for (int i = 0; i < MeshBatches::kSettleFrames + 1; ++i) frame(img);
    EXPECT_TRUE(batches().batched(*boxes[0]));
    EXPECT_EQ(frame(img), 1);
    EXPECT_TRUE(clearlyRed(pixelAt(img, at(0) + Vec3{0, 1.0f, 0})));
}

TEST_F(MeshBatchesTest, AWholeGroupMovingTogetherKeepsItsBatch) {
    SceneObject* craft = scene->createObject("craft");
    for (MeshRenderer* b : boxes) b->object()->setParent(craft, true);
    Image img;
    frame(img);
    const int64_t built = batches().rebuilds();
    for (int i = 1; i <= 5; ++i) {
        craft->setPosition({0, 0.3f * float(i), 0});
        craft->setRotation(Quat::euler(0, 0, 2.0f * float(i)));
        EXPECT_EQ(frame(img), 1);
    }
    EXPECT_EQ(batches().rebuilds(), built);
    for (int i = 0; i < kBoxes; ++i) EXPECT_TRUE(clearlyRed(pixelAt(img, craft->transformPoint(at(i))))) << "box " << i;
}

TEST_F(MeshBatchesTest, AClearHighlightDrawsNothingAndATintedOneShows) {
    auto highlight = std::make_shared<Material>("highlight");
    highlight->setColor({0, 1, 0, 0});
    SceneObject* o = scene->createObject("highlight", boxes[2]->object());
    o->setLocalScale({1.1f, 1.1f, 1.1f});
    o->addComponent<MeshFilter>()->mesh = MeshBuilder::box({0.8f, 0.8f, 0.8f});
    o->addComponent<MeshRenderer>()->setMaterial(highlight);
    Image img;
    EXPECT_EQ(frame(img), 1);
    EXPECT_TRUE(clearlyRed(pixelAt(img, at(2))));
    highlight->setColor({0, 1, 0, 0.9f});
    EXPECT_EQ(frame(img), 2);
    EXPECT_FALSE(clearlyRed(pixelAt(img, at(2))));
}

// Far-apart renderers of one material make separate batches, so the camera's culling still
// drops the ones behind it.
TEST_F(MeshBatchesTest, BatchesStayCompactSoCullingStillDropsWhatIsBehind) {
    SceneObject* site = scene->createObject("site");
    for (MeshRenderer* b : boxes) b->object()->setParent(site, true);
    for (int i = 0; i < kBoxes; ++i) {
        MeshRenderer* behind = addSolid(MeshBuilder::box({0.8f, 0.8f, 0.8f}), red, at(i) + Vec3{0, 0, -60});
        behind->object()->setParent(site, true);
    }
    const int64_t before = renderer->stats().triangles;
    Image img;
    EXPECT_EQ(frame(img), 1);
    EXPECT_EQ(renderer->stats().triangles - before, int64_t(kBoxes) * 12);
    EXPECT_EQ(batches().drawn().size(), 2u);
    for (int i = 0; i < kBoxes; ++i) EXPECT_TRUE(clearlyRed(pixelAt(img, at(i)))) << "box " << i;
}

// Culling never drops what the camera sees, and drops what is behind it or off to the side.
TEST_F(MeshBatchesTest, CullingDropsOnlyWhatTheCameraCannotSee) {
    for (MeshRenderer* b : boxes) b->object()->setActive(false);
    struct Case {
        Vec3 pos;
        bool seen;
    };
    // The camera at z = -12 looks along +z with a 60 degree vertical field; at z = 0 the view
    // is about 13.9 m high and 18.5 m wide at this 4:3 aspect.
    const Case cases[] = {
        {{0, 0, 0}, true},        {{9.5f, 0, 0}, true},   {{0, 7.2f, 0}, true},    {{-9.5f, -7.2f, 0}, true},
        {{0, 0, -11.5f}, true},   {{0, 0, -14}, false},   {{0, 0, -40}, false},    {{12, 0, 0}, false},
        {{0, -9, 0}, false},      {{0, 0, 900}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("box at " + std::to_string(c.pos.x) + ", " + std::to_string(c.pos.y) + ", " + std::to_string(c.pos.z));
        MeshRenderer* r = addSolid(MeshBuilder::box({1, 1, 1}), red, c.pos);
        Image img;
        EXPECT_EQ(frame(img), c.seen ? 1 : 0);
        EXPECT_EQ(r->lastRenderedFrame() == Time::frameCount, c.seen);
        r->object()->setActive(false);
    }
}

TEST_F(MeshBatchesTest, ShadowCastersStopAtTheShadowDistance) {
    QualitySettings::setLevel(3);
    addSun({0.3f, -1, 0.4f});
    for (MeshRenderer* b : boxes) b->object()->setActive(false);
    const float reach = QualitySettings::current().shadowDistance;
    // A colour each: no batching.
    addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::red()), {0, 0, 0});
    addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::green()), {0, 0, reach * 0.5f});
    addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::blue()), {0, 0, reach * 6.0f});
    addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::white()), {0, reach * 12.0f, reach * 2.0f});
    const int before = renderer->stats().shadowCasters;
    Image img;
    frame(img);
    EXPECT_EQ(renderer->stats().shadowCasters - before, 2);
}

// Behind the camera a caster still counts when its shadow falls forward into the view, and not
// when it falls further away.
TEST_F(MeshBatchesTest, CastersWhoseShadowCannotReachTheViewAreLeftOut) {
    QualitySettings::setLevel(3);
    for (MeshRenderer* b : boxes) b->object()->setActive(false);
    Light* sun = addSun({0, -1, 0.5f});
    // A colour each: no batching. The camera stands at z = -12 looking along +z.
    addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::red()), {0, 0, 0});
    MeshRenderer* behind = addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::green()), {0, 2, -16});
    struct Case {
        Vec3 sunTravel;
        int casters;
    };
    for (Case c : {Case{{0, -1, 0.5f}, 2}, Case{{0, -1, -0.5f}, 1}}) {
        SCOPED_TRACE(std::to_string(c.sunTravel.z));
        sun->object()->setRotation(Quat::lookRotation(c.sunTravel));
        const int before = renderer->stats().shadowCasters;
        Image img;
        frame(img);
        EXPECT_EQ(renderer->stats().shadowCasters - before, c.casters);
    }
    // In a batch, the member behind is left out of the shadow map the same way.
    SceneObject* group = scene->createObject("group");
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{0, 2, -16}}) addSolid(MeshBuilder::box({1, 1, 1}), red, p)->object()->setParent(group, true);
    behind->object()->setActive(false);
    Image img;
    frame(img);
    const int64_t before = renderer->stats().shadowTriangles;
    frame(img);
    ASSERT_EQ(batches().drawn().size(), 1u);
    EXPECT_EQ(renderer->stats().shadowTriangles - before, 12 + 12) << "the red box alone and the batch's front member";
}

// A mesh draws its full form near by, its coarse form smaller on screen and its far form when
// tiny, on its own and in a batch; in a batch each member is judged, and culled, on its own.
TEST_F(MeshBatchesTest, SmallOnScreenAMeshShowsACoarserForm) {
    for (MeshRenderer* b : boxes) b->object()->setActive(false);
    auto mesh = MeshBuilder::cylinder(0.5f, 0.5f, 1.0f, 32);
    const int64_t full = int64_t(mesh->triangleCount());
    mesh->setLodTriangles({mesh->triangles().begin(), mesh->triangles().begin() + long(full / 4) * 3});
    mesh->setFarTriangles({mesh->triangles().begin(), mesh->triangles().begin() + long(full / 8) * 3});
    const int64_t sizes[3] = {full, full / 4, full / 8};
    // About 180 px tall at 1 m: coarse beyond some 2.3 m, far beyond some 6.4 m.
    struct Case {
        float distance;
        int copies;
        int level;
    };
    for (Case c : {Case{1.5f, 1, 0}, Case{4, 1, 1}, Case{200, 1, 2}, Case{1.5f, 3, 0}, Case{4, 3, 1}, Case{200, 3, 2}}) {
        SCOPED_TRACE(std::to_string(c.distance) + " m, " + std::to_string(c.copies) + " copies");
        std::vector<MeshRenderer*> made;
        for (int i = 0; i < c.copies; ++i)
            made.push_back(addSolid(mesh, red, cam->object()->position() + Vec3{float(i) * 0.3f, 0, c.distance}));
        const int64_t before = renderer->stats().triangles;
        Image img;
        frame(img);
        EXPECT_EQ(renderer->stats().triangles - before, sizes[c.level] * c.copies);
        if (c.level == 0) {
            EXPECT_TRUE(clearlyRed(pixelAt(img, made[0]->object()->position())));
        }
        for (MeshRenderer* r : made) r->object()->setActive(false);
    }

    // One batch: a member near by, one at middle distance, one far off and one behind the camera.
    SceneObject* group = scene->createObject("group");
    const Vec3 eye = cam->object()->position();
    for (float d : {1.5f, 4.0f, 20.0f, -5.0f}) {
        MeshRenderer* r = addSolid(mesh, red, eye + Vec3{0.2f, 0, d});
        r->object()->setParent(group, true);
    }
    Image img;
    EXPECT_EQ(frame(img), 1);
    ASSERT_EQ(batches().drawn().size(), 1u);
    const int64_t before = renderer->stats().triangles;
    EXPECT_EQ(frame(img), 1);
    EXPECT_EQ(renderer->stats().triangles - before, sizes[0] + sizes[1] + sizes[2]);
    EXPECT_TRUE(clearlyRed(pixelAt(img, eye + Vec3{0.2f, 0, 1.5f})));

    // A camera taking a picture of its own (a thumbnail) draws every member in full.
    cam->targetTexture = std::make_shared<RenderTarget>(kWidth, kHeight);
    const int64_t pictureBefore = renderer->stats().triangles;
    ++Time::frameCount;
    ASSERT_TRUE(renderer->renderCamera(*cam));
    EXPECT_EQ(renderer->stats().triangles - pictureBefore, sizes[0] * 3);
}

// With skipping on, a frame that would show what the last one showed is not drawn; any change
// to what is seen draws again.
TEST_F(MeshBatchesTest, AnUnchangedFrameIsNotDrawnAgain) {
    renderer->skipUnchangedFrames = true;
    auto render = [&] {
        ++Time::frameCount;
        renderer->render(*scene);
        return !renderer->frameSkipped();
    };
    EXPECT_TRUE(render());
    EXPECT_FALSE(render());
    EXPECT_FALSE(render());
    EXPECT_EQ(renderer->stats().drawCalls, 0);
    struct Case {
        std::string name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a part moves", [&] { boxes[1]->object()->setPosition({0, 3, 0}); }},
        {"a colour", [&] { red->setColor(Rgba::blue()); }},
        {"a material", [&] { boxes[2]->setMaterial(unlitLike(Rgba::green())); }},
        {"the camera turns", [&] { cam->object()->lookAt({1, 0, 0}); }},
        {"a part goes", [&] { boxes[3]->object()->setActive(false); }},
        {"the interface", [&] { renderer->addOverlayDrawer([](UiBatch& ui) { ui.drawQuad({1, 1, 5, 5}, {0, 0, 1, 1}, Rgba::white(), nullptr, {0, 0, 160, 120}); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(render());
        EXPECT_GT(renderer->stats().drawCalls, 0);
        EXPECT_FALSE(render());
    }
    // Setting a colour to what it already is changes nothing.
    red->setColor(Rgba::blue());
    EXPECT_FALSE(render());
    // A camera re-deriving its rotation flips a last bit back and forth: nothing to draw.
    const Quat q = cam->object()->rotation();
    cam->object()->setRotation({std::nextafter(q.x, 1.0f), q.y, q.z, q.w});
    EXPECT_FALSE(render());
    cam->object()->setRotation(q);
    EXPECT_FALSE(render());
    cam->object()->setPosition(cam->object()->position() + Vec3{0.001f, 0, 0});
    EXPECT_TRUE(render()) << "a millimetre is a move";
    // New pixels in a texture the interface shows, with the same quads.
    auto icon = std::make_shared<Texture>(2, 2, Rgba::white());
    renderer->addOverlayDrawer([&](UiBatch& ui) { ui.drawQuad({20, 20, 8, 8}, {0, 0, 1, 1}, Rgba::white(), icon); });
    EXPECT_TRUE(render());
    EXPECT_FALSE(render());
    icon->image().fill(Rgba::red());
    icon->apply();
    EXPECT_TRUE(render());
    renderer->invalidate();
    EXPECT_TRUE(render());
}

} // namespace
