// The separator's fairing reaching up to the part above it, in the building and in flight.
#include "PartFlightFixture.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "partbehaviours/StageSeparator.h"

using namespace zelvar;
using namespace ZelvarG;

namespace {

// Sets up a building scene with one separator under "Construction". The tests treat the separator
// as the origin, so a block's local y is its distance above it.
class FairingShapeTest : public PartFlightTest {
protected:
    void SetUp() override {
        PartFlightTest::SetUp();
        // Building mode is set before the separator is made, so that the separator is already in
        // it when its own start code runs.
        CallScene::VABMode = true;
        construction = scene->createObject("Construction");
        separatorObj = scene->instantiate(*catalogue->part(std::size_t(catalogue->indexOf("Stage Separator"))), construction);
        separator = separatorObj->getComponent<StageSeparator>();
    }
    /// A plain part of half width w and half height h at p.
    SceneObject* block(Vec3 p, float w, float h) {
        SceneObject* o = scene->createObject("Block", construction);
        auto* v = o->addComponent<VABMode>();
        v->Width = w;
        v->Height = h;
        o->setLocalPosition(p);
        return o;
    }
    // The mesh is fetched anew on every call and not kept, since a refit may put another one in
    // its place. The result is null when the separator has no fairing.
    std::shared_ptr<Mesh> fairingMesh() const {
        return separator->DecouplerFairing->getComponent<MeshFilter>()->mesh;
    }
    SceneObject* construction = nullptr;
    SceneObject* separatorObj = nullptr;
    StageSeparator* separator = nullptr;
};

} // namespace

// The candidates are compared by width over distance: a part of Width 1 at y = 2 has 1/2 = 0.5,
// and one of Width 3 at y = 4 has 3/4 = 0.75 and wins although it is farther away. The first two
// rows hold the same blocks in opposite order, so the choice cannot depend on the order of the
// children.
TEST_F(FairingShapeTest, TheWidestPartAboveWithAGapToBridgeGetsTheFairing) {
    struct Case {
        const char* what;
        std::vector<std::pair<Vec3, Vec2>> blocks; // position, (Width, Height)
        int want;                                  // index into blocks, -1 none
    };
    const Case cases[] = {
        {"ratios 0.5 and 0.75: the second", {{{0, 2, 0}, {1, 0.2f}}, {{0, 4, 0}, {3, 0.2f}}}, 1},
        {"ratios 0.75 and 0.5: the first", {{{0, 4, 0}, {3, 0.2f}}, {{0, 2, 0}, {1, 0.2f}}}, 0},
        {"not in line: 0.05 aside and 0.06 forward", {{{0.05f, 2, 0.06f}, {1, 0.2f}}}, -1},
        {"nothing to bridge: the part sits on it", {{{0, 0.4f, 0}, {0.6f, 0.3f}}}, -1},
        {"below does not count", {{{0, -2, 0}, {1, 0.2f}}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<SceneObject*> made;
        // The blocks are made in table order, so want indexes both c.blocks and made.
        for (const auto& [p, size] : c.blocks) made.push_back(block(p, size.x, size.y));
        // Called directly and without running a frame, so the result comes from this one call.
        separator->AdaptFairing();
        if (c.want < 0) {
            EXPECT_FALSE(separator->connectTo);
            EXPECT_FALSE(fairingMesh()) << "no fairing";
            continue;
        }
        ASSERT_EQ(separator->connectTo.get(), made[std::size_t(c.want)]);
        // Bottom ring on the separator's rim, the rest out to the part above and up to its bottom.
        const auto mesh = fairingMesh();
        ASSERT_TRUE(mesh);
        const Mesh& base = *separator->DecouplerFairingBaseMesh;
        const VABMode* above = vab(made[std::size_t(c.want)]);
        const VABMode* self = vab(separatorObj);
        const float D = made[std::size_t(c.want)]->localPosition().y;
        ASSERT_EQ(mesh->vertices().size(), base.vertices().size());
        for (std::size_t i = 0; i < base.vertices().size(); ++i) {
            const Vec3 b = base.vertices()[i], v = mesh->vertices()[i];
            // The ring at y = 0 takes the separator's own Width, and every other vertex takes the
            // Width of the part above. Heights are scaled by half the gap because the base mesh is
            // 2 units tall. In the first row D is 4 and the part's Height 0.2, so the top lies at
            // 3.8 less the separator's Height.
            const Vec3 want = b.y == 0 ? Vec3{b.x * self->Width, 0, b.z * self->Width}
                                       : Vec3{b.x * above->Width, b.y * (D - above->Height - self->Height) * 0.5f, b.z * above->Width};
            ASSERT_LT((v - want).magnitude(), 1e-4f) << "vertex " << i;
        }
        // Only the vertices move; the triangles index them in the same order as in the base mesh.
        EXPECT_EQ(mesh->triangles(), base.triangles());
    }
}

TEST_F(FairingShapeTest, InTheBuildingTheFairingFollowsThePartAbove) {
    SceneObject* above = block({0, 2, 0}, 0.625f, 0.5f);
    frames(1); // the separator's start shapes it
    ASSERT_EQ(separator->connectTo.get(), above);
    const float top = [&] {
        float y = 0;
        for (const Vec3& v : fairingMesh()->vertices()) y = std::max(y, v.y);
        return y;
    }();
    // Height is a half height, so the part's bottom is at 2 - 0.5 = 1.5. The separator's own
    // Height comes off as well, because the fairing's vertices are measured from the separator's
    // top.
    EXPECT_NEAR(top, 2 - 0.5f - vab(separatorObj)->Height, 1e-4f) << "up to the part's bottom";
    above->setLocalPosition({0, 3, 0});
    // Nothing but a frame runs after the move, so the separator has to notice the new position by
    // itself and make the fairing one unit taller.
    frames(1);
    float y = 0;
    for (const Vec3& v : fairingMesh()->vertices()) y = std::max(y, v.y);
    EXPECT_NEAR(y, 3 - 0.5f - vab(separatorObj)->Height, 1e-4f) << "refit after the move";
}
