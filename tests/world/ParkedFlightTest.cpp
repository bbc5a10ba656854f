// Parked crafts in a flying world: the real solar system, clock and flight bodies, the loader
// and the distant-craft manager, driven by real frames.
#include "../flight/FlightFixture.h"

#include "assembly/PartCatalogue.h"
#include "assembly/PartsList.h"
#include "craft/CraftFiles.h"
#include "craft/CraftTestSupport.h"
#include "craft/SpaceCraftUtility.h"
#include "engine/platform/DataFolder.h"
#include "world/HiddenSpacecraftsManager.h"
#include "world/SpaceCraftLoading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using ZelvarG::HiddenSpacecraftsManager;
using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using ZelvarG::SpaceCrafts;
using zelvar::DVec3;
using zelvar::SceneObject;
using zelvar::Vec3;

class ParkedFlightTest : public FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        // After the fixture's reset of the prefab library, which holds the templates.
        std::string loadError;
        catalogue = ZelvarG::PartCatalogue::loadFile(ZelvarG::PartCatalogue::defaultPath(), loadError);
        ASSERT_TRUE(catalogue) << loadError;
        zelvar::DataFolder::set(data.path());
        std::filesystem::create_directories(data.path() / "Worlds" / "DefaultWorld" / "SpaceCrafts");
        addLoader(catalogue);
        manager = crafts->addComponent<HiddenSpacecraftsManager>();
        manager->scl = loader;
    }
    void TearDown() override {
        catalogue.reset();
        FlightTest::TearDown();
        zelvar::DataFolder::reset();
    }

    /// Build data of a one-tank craft named `name`.
    void writeBuild(const std::string& name) {
        ZelvarG::SavedRocket build;
        build.name = name;
        ZelvarG::Parts p;
        p.name = "C Fuel Tank";
        p.id = 1;
        const auto* v = catalogue->part(std::size_t(catalogue->indexOf(p.name)))->getComponent<ZelvarG::VABMode>();
        p.pctm.push_back({v->Width, v->Height, 0});
        build.Parts = {p};
        std::string error;
        ASSERT_TRUE(ZelvarG::CraftFiles::saveFile(*ZelvarG::SpaceCraftLoading::buildDataFile(name), build, error)) << error;
    }
    /// A parked record around `planet`, its build data written, taken now.
    int park(const std::string& name, const std::string& planet, Vec3 position, Vec3 velocity) {
        writeBuild(name);
        SpaceCrafts r;
        r.buildName = name;
        r.trajectory_elements.ReferencePlanet = planet;
        r.position = position;
        r.velocity = velocity;
        r.parkedAt = manager->worldTime;
        manager->AllSpacecrafts.push_back(r);
        manager->isActive.push_back(false);
        return int(manager->AllSpacecrafts.size()) - 1;
    }
    /// World position of record `i` now, in double.
    DVec3 recordNow(int i, const std::string& planet) {
        return DVec3(manager->PlaceOf(i)->position) + universe->worldPosition(body(planet));
    }
    std::vector<SceneObject*> live() const {
        std::vector<SceneObject*> out;
        for (SceneObject* c : crafts->children())
            if (!c->destroyPending() && c->activeSelf()) out.push_back(c);
        return out;
    }

    std::shared_ptr<ZelvarG::PartsList> catalogue;
    craft_test::TempFolder data;
    HiddenSpacecraftsManager* manager = nullptr;
};

// Two crafts in one 100 km orbit, 5 km apart along it: the player flies one for ten orbits at
// 1000x while the other is parked, and finds it where it should be.
TEST_F(ParkedFlightTest, AParkedSatelliteKeepsItsPlaceOnTheOrbitThroughAWarp) {
    SceneObject* flown = orbitingCraft("Earth", 100000);
    const double r = double(body("Earth").Radius) + 100000.0;
    frames(2); // the loader opens the (empty) world, the flight body finds Earth
    manager->BecomeSafeToLoad();
    // Ahead of the flown craft along its orbit, at the same radius and speed.
    const State s = stateAround(flown, "Earth");
    const double theta = 5000.0 / s.r.magnitude();
    const DVec3 u = s.r / s.r.magnitude(), t = s.v / s.v.magnitude();
    const DVec3 p = (u * std::cos(theta) + t * std::sin(theta)) * s.r.magnitude();
    const DVec3 v = (t * std::cos(theta) - u * std::sin(theta)) * s.v.magnitude();
    const int sat = park("Sat(7)", "Earth", p.toVec3(), v.toVec3());
    frames(2);
    const double start = (recordNow(sat, "Earth") - DVec3(flown->position())).magnitude();
    EXPECT_NEAR(start, 5000.0, 1.0);

    const double period = 2.0 * 3.14159265358979 * std::sqrt(r * r * r / mu("Earth"));
    RocketManagement::actualSimulationTime = 1000;
    for (int i = 0; manager->worldTime < 10 * period; ++i) {
        frames(1);
        ASSERT_EQ(live().size(), 1u) << "frame " << i; // never within reach, never re-created
    }
    RocketManagement::actualSimulationTime = 1;
    frames(2);
    // The parked craft is exact (its own tests hold it to centimetres per orbit); what moves
    // the two apart is the flown craft's way into and out of the warp, one integrated 20 s step
    // each way as the clock takes them, measured at 56 m over the ten orbits. 150 m leaves room
    // for that; a parked craft one warp step off would be 147 km away, one left standing where
    // it was parked would be on the far side of the planet.
    const double apart = (recordNow(sat, "Earth") - DVec3(flown->position())).magnitude();
    EXPECT_NEAR(apart, 5000.0, 150.0);

    // The player closes in: the satellite comes back where its orbit puts it.
    const DVec3 there = recordNow(sat, "Earth");
    const DVec3 toward = there - DVec3(flown->position());
    flown->setPosition((DVec3(flown->position()) + toward * (1.0 - 500.0 / toward.magnitude())).toVec3());
    const DVec3 expected = recordNow(sat, "Earth");
    manager->Manage();
    ASSERT_EQ(live().size(), 2u);
    SceneObject* back = live()[1];
    EXPECT_EQ(back->name.rfind("Sat(7)(", 0), 0u) << back->name;
    EXPECT_LT((DVec3(back->position()) - expected).magnitude(), 1.0);
    EXPECT_EQ(back->childCount(), 1u);
    EXPECT_TRUE(manager->isActive[std::size_t(sat)]);
}

// From the map's list: a craft standing on the Moon comes back live on its surface and stays
// standing; the Earth craft flown before is parked.
TEST_F(ParkedFlightTest, SwitchingToACraftOnTheMoonBringsItBackStanding) {
    SceneObject* flown = orbitingCraft("Earth", 100000);
    scene->createObject("SurfaceTile", universeObject)->addComponent<ZelvarG::SurfaceTile>();
    frames(2);
    manager->BecomeSafeToLoad();
    const float h = catalogue->part(std::size_t(catalogue->indexOf("C Fuel Tank")))->getComponent<ZelvarG::VABMode>()->Height;
    const float R = body("Moon").Radius;
    const int lander = park("Lander(2)", "Moon", Vec3(0, R + h + 0.01f, 0), Vec3());
    frames(100); // time passes: a landed craft does not move
    const std::string flownName = flown->name;

    SceneObject* craft = manager->SwitchTo(lander);
    ASSERT_TRUE(craft);
    EXPECT_EQ(RocketManagement::RocketFocused.get(), craft);
    // The world was brought to it: it is made near the origin, where floats are fine.
    EXPECT_LT(craft->position().magnitude(), 0.01f);
    ASSERT_EQ(manager->AllSpacecrafts.size(), 2u);
    EXPECT_EQ(manager->AllSpacecrafts[1].buildName, flownName); // parked: it is on another planet
    frames(1);
    EXPECT_EQ(live(), (std::vector<SceneObject*>{craft}));

    const DVec3 start = DVec3(craft->position()) - universe->worldPosition(body("Moon"));
    EXPECT_NEAR(start.y, double(R + h), 0.05);
    frames(250); // 5 s
    ASSERT_FALSE(craft->destroyPending());
    auto* g = craft->getComponent<PartGravity>();
    EXPECT_EQ(g->NearestPlanet->name, "Moon");
    const DVec3 now = DVec3(craft->position()) - universe->worldPosition(body("Moon"));
    EXPECT_LT((now - start).magnitude(), 0.1);
    EXPECT_LT(g->totalVelocity.magnitude(), 0.1f);
}

} // namespace
