// In the flight scene's universe (bodies placed from doubles) a craft far from the focused one
// has its ground patch where the terrain is, and keeps it while the universe moves.
#include "../flight/FlightFixture.h"

#include "engine/physics/Physics.h"
#include "planet/CraftGroundPatches.h"
#include "planet/PlanetMaps.h"
#include "planet/PlanetSurfaceFactory.h"
#include "planet/PlanetTest2.h"

#include <cmath>

using namespace ZelvarG;
using zelvar::Vec3;

TEST_F(FlightTest, AFarCraftsGroundPatchFollowsTheUniverse) {
    PlanetMaps::resetStatics();
    const double R = double(body("Earth").Radius);
    centreBelow("Earth", R + 1.0);
    zelvar::SceneObject* earth = scene->find("Earth");
    PlanetLook look = PlanetLook::forBody("Earth", body("Earth"));
    look.mapWidth = 512;
    look.mapHeight = 256;
    buildPlanetSurface(*scene, *earth, look);
    zelvar::SceneObject* focus = makeCraft("Focus", {});
    RocketManagement::RocketFocused = focus->ref();
    zelvar::SceneObject* far = makeCraft("Far", {});
    const double angle = 6000.0 / R;
    const zelvar::DVec3 up{std::sin(angle), std::cos(angle), 0.0};
    auto place = [&] {
        far->setPosition((universe->worldPosition(body("Earth")) + up * (R + 3000.0)).toVec3());
    };
    place();
    frames(3);
    auto* patches = earth->getComponent<CraftGroundPatches>();
    ASSERT_TRUE(patches);
    EXPECT_EQ(patches->patchCount(), 2u);
    auto groundBelow = [&] {
        zelvar::RaycastHit hit;
        const bool ok = zelvar::Physics::raycast(*scene, far->position(), (-up).toVec3(), hit, 20000.0f, 1u << 12);
        return ok ? (zelvar::DVec3(hit.point) - universe->worldPosition(body("Earth"))).magnitude() : -1.0;
    };
    const double r0 = groundBelow();
    ASSERT_GT(r0, 0.0) << "a collider under the far craft";
    EXPECT_NEAR(r0, R, 6000.0) << "on the terrain, not somewhere in space";
    // The universe moves (the focused craft flies); the patch stays on the ground beneath.
    universe->move({1234.5, -321.0, 77.0});
    place();
    scene->runFixedUpdate(0.02f);
    EXPECT_NEAR(groundBelow(), r0, 0.05);
    PlanetMaps::resetStatics();
}
