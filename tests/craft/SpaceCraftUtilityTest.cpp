/*
 * Builds crafts and parts in the test world, reads them back through the utility, and compares the
 * result with what was set on the live objects. One test converts a craft to a design record, one
 * converts it to a flight record measured from a planet, and one looks for the parts linked to a
 * given part. The tests change components after the loader has made them, so a value remembered
 * from loading would show up as a mismatch.
 */
#include "world/WorldFixture.h"

#include "craft/SpaceCraftUtility.h"

using namespace zelvar;
using ZelvarG::Utility::SpaceCraftUtility;

namespace {

ZelvarG::pipeManager* pm(const SceneObject* o) { return o->getComponent<ZelvarG::pipeManager>(); }

// Keeps the order of the search result, so comparing with {1, 3} checks the order of the parts as
// well as which ones were found.
std::vector<int> idsOf(const std::vector<SceneObject*>& parts) {
    std::vector<int> out;
    for (const SceneObject* p : parts) out.push_back(p->getComponent<ZelvarG::VABMode>()->id);
    return out;
}

} // namespace

class SpaceCraftUtilityTest : public WorldTest {};

TEST_F(SpaceCraftUtilityTest, BuildDataHoldsEveryChildAndTheTanksCurrentContents) {
    // A craft without parts still gives a record, with an empty part list. The number in the name
    // goes up from craft to craft even when the base name differs: "E" becomes "E(1)" and the next
    // one "S(2)".
    SceneObject* empty = loader->InstantiateSpaceCraft("E", {}, {}, {});
    auto none = SpaceCraftUtility::SceneObjectToBuildData(*empty);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->name, "E(1)");
    EXPECT_TRUE(none->Parts.empty());

    SceneObject* craft = loader->InstantiateSpaceCraft("S", {10, 20, 30}, {0, 45, 0}, {});
    SceneObject* engine = loader->InstantiatePart(entry("Lifter Engine", 1, {2}, {0, -1.5f, 0}), craft);
    SceneObject* t = loader->InstantiatePart(tank(2, {1}, {0, 1, 0}, 800.0f), craft);
    ASSERT_TRUE(engine && t);
    // The tank was created with 800.0f, so finding 123.25 in the record shows that the present
    // contents were read. 123.25 has an exact float form, which lets the vectors be compared with
    // plain equality.
    pm(t)->fluidContent.moles = {123.25f};
    pm(t)->connected_id = {1};
    pm(engine)->endPipeOrigin_id = {2};

    auto sr = SpaceCraftUtility::SceneObjectToBuildData(*craft);
    ASSERT_TRUE(sr);
    EXPECT_EQ(sr->name, "S(2)");
    ASSERT_EQ(sr->Parts.size(), 2u);
    const ZelvarG::Parts& e = sr->Parts[0];
    const ZelvarG::Parts& k = sr->Parts[1];
    EXPECT_EQ(e.name, "Lifter Engine");
    EXPECT_EQ(e.id_connected, (std::vector<int>{2}));
    // Relative to the craft, whatever the craft's own place and turn.
    EXPECT_EQ(e.pos, (Vec3{0, -1.5f, 0}));
    EXPECT_EQ(e.piping.at(0).endPipeOrigin_id, (std::vector<int>{2}));
    EXPECT_TRUE(e.fluid.empty());
    ASSERT_EQ(k.pctm.size(), 1u);
    EXPECT_EQ(k.pctm[0].PaintStyle, 1);
    EXPECT_FLOAT_EQ(k.pctm[0].Width, 0.75f);
    EXPECT_EQ(k.piping.at(0).id_connected, (std::vector<int>{1}));
    ASSERT_EQ(k.fluid.size(), 1u);
    EXPECT_EQ(k.fluid[0].moles, (std::vector<float>{123.25f}));

    // Anything that is not a part spoils the whole record.
    scene->createObject("flame", craft);
    EXPECT_FALSE(SpaceCraftUtility::SceneObjectToBuildData(*craft));
}

TEST_F(SpaceCraftUtilityTest, FlightStateIsRelativeToTheNearestPlanet) {
    // The offset {3, 4, 0} has length 5. At coordinates in the millions a float can no longer hold
    // such small steps exactly, hence the tolerance of 1 on the distance below.
    const Vec3 planets[] = {{0, 0, 0}, {1000, -2000, 3000}, {0, -kEarthRadius, 1.2e7f}};
    for (const Vec3& at : planets) {
        moon->setPosition(at);
        SceneObject* craft = loader->InstantiateSpaceCraft("F", at + Vec3{3, 4, 0}, {10, 20, 0}, {});
        auto* b = body(craft);
        // The record's position and its reference planet name are both expected to follow this
        // field, so it has to be set before the conversion.
        b->NearestPlanet = moon;
        b->totalVelocity = {1, 2, 3};
        b->M2 = 5000.0f;
        const ZelvarG::SpaceCrafts r = SpaceCraftUtility::SpaceCraftToData(*craft);
        EXPECT_NEAR(r.position.magnitude(), 5.0f, 1.0f) << at.z;
        EXPECT_EQ(r.velocity, (Vec3{1, 2, 3}));
        EXPECT_FLOAT_EQ(r.mass, 5000.0f);
        EXPECT_EQ(r.buildName, craft->name);
        EXPECT_NEAR(r.rotation.x, 10.0f, 1e-2f);
        EXPECT_EQ(r.trajectory_elements.ReferencePlanet, "Moon");
        // The live elements carry the planet's name too.
        EXPECT_EQ(b->OE.ReferencePlanet, "Moon");
        EXPECT_EQ(r.id, 0);
        EXPECT_TRUE(r.state.empty());
    }
    // Near the origin the offset is exact.
    moon->setPosition({1000, -2000, 3000});
    // All coordinates here are whole numbers that a float holds exactly: -1995 minus -2000 is 5,
    // so the check needs no tolerance.
    SceneObject* craft = loader->InstantiateSpaceCraft("G", {1000, -1995, 3000}, {}, {});
    body(craft)->NearestPlanet = moon;
    EXPECT_EQ(SpaceCraftUtility::SpaceCraftToData(*craft).position, (Vec3{0, 5, 0}));
}

// Two crafts built alike (part ids 1-2-3 in a chain plus a loose 4); only the one asked for counts.
TEST_F(SpaceCraftUtilityTest, ConnectedPartsAreSoughtWithinOneCraftOnly) {
    SceneObject* a = loader->InstantiateSpaceCraft("A", {}, {}, {});
    SceneObject* b = loader->InstantiateSpaceCraft("B", {0, 50, 0}, {}, {});
    for (SceneObject* c : {a, b}) {
        loader->InstantiatePart(entry("Lifter Engine", 1, {2}, {0, 0, 0}), c);
        loader->InstantiatePart(entry("Stage Separator", 2, {1, 3}, {0, 1, 0}), c);
        loader->InstantiatePart(tank(3, {2}, {0, 2, 0}, 1.0f), c);
        loader->InstantiatePart(tank(4, {}, {5, 2, 0}, 1.0f), c);
    }
    // In craft B the separator's upper link is cut on both sides.
    vab(b->child(1))->id_connected = {1};
    // Children are numbered in creation order, so child(1) is the separator and child(2) the tank
    // with id 3. One remaining link would be enough to join them, which is why both lists change.
    vab(b->child(2))->id_connected = {};

    // The first number is the part's id, the second the craft's. The part asked about is not in
    // its own result, so 2 yields 1 and 3.
    auto inA = SpaceCraftUtility::FindConnectedTransforms(2, 1, *scene);
    EXPECT_EQ(idsOf(inA), (std::vector<int>{1, 3}));
    for (SceneObject* p : inA) EXPECT_EQ(p->parent(), a);
    auto inB = SpaceCraftUtility::FindConnectedTransforms(2, 2, *scene);
    EXPECT_EQ(idsOf(inB), (std::vector<int>{1}));
    for (SceneObject* p : inB) EXPECT_EQ(p->parent(), b);
    // A part without links and a craft id that nobody carries both give an empty list, not an
    // error.
    EXPECT_TRUE(SpaceCraftUtility::FindConnectedTransforms(4, 1, *scene).empty());
    EXPECT_TRUE(SpaceCraftUtility::FindConnectedTransforms(2, 9, *scene).empty());
}
