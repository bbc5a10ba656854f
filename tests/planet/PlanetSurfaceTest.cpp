// PlanetTest2 and TerrainFF in a scene: when faces rebuild, how the construction is spread
// over frames and replaced at once, and what the surface hands over to the flight scene.
#include "PlanetFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "flight/gravity.h"
#include "planet/CraftGroundPatches.h"
#include "planet/PlanetSurfaceFactory.h"
#include "planet/PlanetTest2.h"
#include "planet/TerrainFF.h"

#include <string>
#include <vector>

using namespace ZelvarG;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

class PlanetSurfaceTest : public ZelvarG::test::PlanetFixture {
protected:
    void SetUp() override {
        PlanetFixture::SetUp();
        zelvar::Log::setLevel(zelvar::LogLevel::Debug);
        zelvar::Log::setSink([this](zelvar::LogLevel, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        zelvar::Log::setSink(nullptr);
        zelvar::Log::setLevel(zelvar::LogLevel::Info);
        PlanetFixture::TearDown();
    }

    /// A small planet of radius 1000 m with a flat map, its centre at `centre`.
    PlanetTest2* planet(Vec3 centre, int levels = 3) {
        SceneObject* o = scene->createObject("Rock");
        o->tag = "Planet";
        o->setPosition(centre);
        auto* p = o->addComponent<PlanetTest2>();
        p->planetSize = 1000.0f;
        p->Resolution = 8;
        p->LODResolution = 4;
        p->lodDistance = {1.0e6f};
        for (int l = 1; l < levels; ++l) p->lodDistance.push_back(600.0f / float(l * l));
        p->FollowQuality = false;
        return p;
    }
    SceneObject* craft(Vec3 at) {
        SceneObject* c = scene->createObject("Craft");
        c->setPosition(at);
        RocketManagement::RocketFocused = c;
        return c;
    }
    int updates() const {
        int n = 0;
        for (const auto& l : log) n += l == "Updating MeshRock";
        return n;
    }
    std::vector<std::string> log;
};

} // namespace

TEST_F(PlanetSurfaceTest, WithoutAFocusedCraftNothingIsBuiltOrLogged) {
    PlanetTest2* p = planet({0, 0, 0});
    frames(5);
    EXPECT_EQ(updates(), 0);
    ASSERT_EQ(p->terrainFaces.size(), 6u);
    for (auto& f : p->terrainFaces) {
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->ready);
        EXPECT_EQ(f->constructions, 0);
        EXPECT_TRUE(f->object()->getComponent<zelvar::MeshFilter>()->mesh->vertices().empty());
    }
}

TEST_F(PlanetSurfaceTest, FacesAreTheFirstSixChildrenOnLayer12InTheDirectionsOfTheTable) {
    PlanetTest2* p = planet({0, 0, 0});
    scene->createObject("Sphere", p->object());
    craft({0, 1010, 0});
    frames(1);
    SceneObject* o = p->object();
    for (int i = 0; i < 6; ++i) {
        SceneObject* face = o->child(size_t(i));
        EXPECT_EQ(face->name, "mesh");
        EXPECT_EQ(face->layer(), 12);
        auto* t = face->getComponent<TerrainFF>();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->localUp, PlanetTest2::kFaceDirections[i]);
        EXPECT_EQ(t->axisA, (Vec3{t->localUp.y, t->localUp.z, t->localUp.x}));
        EXPECT_EQ(t->axisB, Vec3::cross(t->localUp, t->axisA));
        EXPECT_TRUE(face->getComponent<zelvar::MeshCollider>());
    }
    EXPECT_EQ(o->child(6)->name, "Sphere");
}

TEST_F(PlanetSurfaceTest, RebuildsOnlyAfterTenMetresAndOnlyWithinUpdateDistance) {
    PlanetTest2* p = planet({0, -1000, 0});
    SceneObject* c = craft({0, 20, 0});
    frames(1);
    EXPECT_EQ(updates(), 1) << "before the first frame";
    frames(40);
    struct Step { Vec3 move; int expected; };
    // Relative to the last rebuild: 9.9 m is not enough, 10 m is.
    for (const Step s : {Step{{9.9f, 0, 0}, 1}, Step{{10.0f, 0, 0}, 2}, Step{{0, 0, 5}, 2}, Step{{0, 0, 10}, 3}}) {
        c->setPosition(c->position() + s.move);
        frames(40);
        EXPECT_EQ(updates(), s.expected);
    }
    // Far away it never rebuilds again.
    p->UpdateDistance = 5000.0f;
    c->setPosition({0, 9000, 0});
    frames(20);
    EXPECT_EQ(updates(), 3);
}

TEST_F(PlanetSurfaceTest, ConstructionSpreadsOverFramesAndReplacesTheMeshAtOnce) {
    PlanetTest2* p = planet({0, -1000, 0});
    p->PatchesPerFrame = 1;
    craft({0, 5, 0});
    frames(1);
    TerrainFF* top = p->terrainFaces[0].get();
    auto mesh = p->meshFilters[0]->mesh;
    EXPECT_FALSE(top->ready);
    int framesTaken = 1;
    while (!top->ready && framesTaken < 500) {
        EXPECT_TRUE(mesh->vertices().empty()) << "nothing shows until the construction ends";
        frame();
        ++framesTaken;
    }
    ASSERT_TRUE(top->ready);
    EXPECT_FALSE(mesh->vertices().empty());
    EXPECT_EQ(mesh->normals().size(), mesh->vertices().size());
    EXPECT_EQ(mesh->colors().size(), mesh->vertices().size());
    EXPECT_EQ(mesh->uvs().size(), mesh->vertices().size());
    // One patch a frame (two at the start of a level) plus five frames of conversions.
    EXPECT_GT(framesTaken, 10);
    EXPECT_EQ(top->object()->getComponent<zelvar::MeshCollider>()->sharedMesh(), mesh);
    // A rebuild at the same place changes nothing and leaves the mesh alone.
    const uint64_t version = mesh->version();
    const int replaced = top->replacements;
    p->lastUpdatePos = {0, -100, 0};
    frames(300);
    EXPECT_EQ(top->replacements, replaced);
    EXPECT_EQ(mesh->version(), version);
}

TEST_F(PlanetSurfaceTest, AFaceWhoseMeshWentAwayStillBecomesIdle) {
    PlanetTest2* p = planet({0, -1000, 0});
    craft({0, 5, 0});
    frames(1);
    TerrainFF* top = p->terrainFaces[0].get();
    ASSERT_FALSE(top->ready);
    p->meshFilters[0]->mesh.reset();
    top->object()->getComponent<zelvar::MeshCollider>()->setSharedMesh(nullptr);
    frames(300);
    EXPECT_TRUE(top->ready);
    EXPECT_EQ(top->replacements, 0);
}

TEST_F(PlanetSurfaceTest, ProvidedFaceNodesAreKeptAndOnlyReconfigured) {
    SceneObject* o = scene->createObject("Rock");
    std::vector<zelvar::Ref<zelvar::MeshFilter>> filters;
    for (int i = 0; i < 6; ++i) {
        SceneObject* f = scene->createObject("authored " + std::to_string(i), o);
        f->addComponent<zelvar::MeshRenderer>();
        auto* mf = f->addComponent<zelvar::MeshFilter>();
        mf->mesh = std::make_shared<zelvar::Mesh>();
        filters.emplace_back(mf);
    }
    auto* p = o->addComponent<PlanetTest2>();
    p->planetSize = 1000.0f;
    p->lodDistance = {1.0e6f};
    p->meshFilters = filters;
    frames(1);
    EXPECT_EQ(o->childCount(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(o->child(size_t(i))->name, "authored " + std::to_string(i));
        EXPECT_EQ(p->terrainFaces[i]->mesh.lock(), filters[i]->mesh);
    }
}

TEST_F(PlanetSurfaceTest, OnceBuiltTheStandInSphereAndGroundTileGo) {
    SceneObject* universe = scene->createObject("Zelvar_Universe");
    SceneObject* tile = scene->createObject("SurfaceTile", universe);
    PlanetTest2* p = planet({0, -1000, 0});
    p->object()->setParent(universe);
    SceneObject* sphere = scene->createObject("Sphere", p->object());
    craft({0, 5, 0});
    frames(2);
    EXPECT_TRUE(sphere->activeSelf());
    EXPECT_TRUE(tile->activeSelf());
    frames(300);
    EXPECT_TRUE(p->surfaceBuilt());
    EXPECT_FALSE(sphere->activeSelf());
    EXPECT_FALSE(tile->activeSelf());
}

// The collider is the rendered mesh itself: a ray meets it where the surface is drawn, and a
// box dropped on it comes to rest there, on a slope and on the sea floor alike.
TEST_F(PlanetSurfaceTest, CraftsRestOnTheColliderWhereTheSurfaceIsDrawn) {
    SceneObject* universe = scene->createObject("Zelvar_Universe");
    SceneObject* body = scene->createObject("Earth", universe);
    body->tag = "Planet";
    auto* g = body->addComponent<gravity>();
    g->Radius = 637100.0f;
    g->OceanRadius = 637050.0f;
    g->HasAtmosphere = true;
    PlanetLook look = PlanetLook::forBody("Earth", *g);
    look.mapWidth = 512;
    look.mapHeight = 256;
    auto maps = PlanetMaps::shared(look);
    // Stand-points: the pad, a mountain slope and the sea floor, found on the map.
    struct Spot { const char* what; Vec3 dir; };
    std::vector<Spot> spots{{"pad", {0, 1, 0}}};
    // The map's radius at a direction (nearest pixel: the spots are on level ground).
    auto groundRadius = [&](Vec3 d) {
        const auto& hm = maps->height;
        const double lon = std::atan2(d.z, d.x), lat = std::asin(std::clamp(d.y, -1.0f, 1.0f));
        const int x = int(std::lround((lon / (2 * M_PI) + 0.5) * hm.width())) % hm.width();
        const int y = std::clamp(int(std::lround((lat / M_PI + 0.5) * hm.height())), 0, hm.height() - 1);
        return maps->planetSize * (1.0f + hm.pixel(x, y)[0] / 255.0f * maps->hScale);
    };
    const auto& h = maps->height;
    Vec3 slope, floor;
    float best = 0, flattest = 1e9f;
    for (int y = 40; y < h.height() - 40; ++y)
        for (int x = 1; x < h.width(); ++x) {
            const int v = h.pixel(x, y)[0], d = std::abs(v - h.pixel(x - 1, y)[0]);
            const double lon = (double(x) / h.width() - 0.5) * 2 * M_PI, lat = (double(y) / h.height() - 0.5) * M_PI;
            const Vec3 dir{float(std::cos(lat) * std::cos(lon)), float(std::sin(lat)), float(std::cos(lat) * std::sin(lon))};
            // A moderate slope (a few degrees), where a box does not slide.
            if (v > maps->padByte + 40 && d > best && d <= 12) { best = float(d); slope = dir; }
            // Deep sea floor where it is level.
            const int dy = std::abs(v - h.pixel(x, y + 1)[0]);
            if (v < maps->padByte - 30 && d + dy < flattest) { flattest = float(d + dy); floor = dir; }
        }
    spots.push_back({"mountain slope", slope});
    spots.push_back({"sea floor", floor});
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.what);
        // The craft at the origin, the planet placed so that the spot lies just below it.
        body->setPosition(-s.dir * (groundRadius(s.dir) + 60.0f));
        buildPlanetSurface(*scene, *body, look);
        auto* p = body->getComponent<PlanetTest2>();
        SceneObject* c = craft({0, 0, 0});
        frames(400);
        ASSERT_TRUE(p->surfaceBuilt());
        zelvar::RaycastHit hit;
        ASSERT_TRUE(zelvar::Physics::raycast(*scene, {0, 0, 0}, -s.dir, hit, 20000.0f, 1u << 12));
        EXPECT_EQ(hit.object->layer(), 12);
        // Where the ray meets the collider, the drawn surface (the mesh) is.
        const float r = (hit.point - body->position()).magnitude();
        EXPECT_GT(Vec3::dot(hit.normal, s.dir), 0.3f) << "the front face looks up";
        // Drop a box onto that point and let it settle.
        SceneObject* box = scene->createObject("box");
        box->setPosition(hit.point + s.dir * 3.0f);
        box->setRotation(zelvar::Quat::fromToRotation(Vec3::up(), s.dir));
        box->addComponent<zelvar::BoxCollider>()->setSize({2, 2, 2});
        auto* rb = box->addComponent<zelvar::RigidBody>();
        rb->setMass(1000.0f);
        rb->setUseGravity(false);
        for (int i = 0; i < 300; ++i) {
            rb->addForce(-s.dir * 9.81f * rb->mass());
            scene->runFixedUpdate(0.02f);
        }
        // The box's underside against the surface drawn below its centre.
        zelvar::RaycastHit under;
        ASSERT_TRUE(zelvar::Physics::raycast(*scene, box->position(), -s.dir, under, 100.0f, 1u << 12));
        EXPECT_NEAR(under.distance - 1.0f, 0.0f, 0.1f);
        // On the pad it is at rest; elsewhere the map's slopes may let it creep.
        EXPECT_LT(rb->velocity().magnitude(), s.what == std::string("pad") ? 0.05f : 0.5f);
        EXPECT_NEAR(r, (under.point - body->position()).magnitude(), 0.5f);
        // A box arriving at 300 m/s stops on the surface: it does not pass through it.
        SceneObject* fast = scene->createObject("fast");
        fast->setPosition(hit.point + s.dir * 40.0f + Vec3::cross(s.dir, {0.3f, 0.5f, 0.8f}).normalized() * 5.0f);
        fast->addComponent<zelvar::BoxCollider>()->setSize({2, 2, 2});
        auto* frb = fast->addComponent<zelvar::RigidBody>();
        frb->setMass(1000.0f);
        frb->setVelocity(-s.dir * 300.0f);
        float lowest = 1e9f;
        for (int i = 0; i < 25; ++i) {
            scene->runFixedUpdate(0.02f);
            lowest = std::min(lowest, (fast->position() - body->position()).magnitude());
        }
        EXPECT_GT(lowest, r - 1.0f) << "tunnelled";
        scene->destroy(fast);
        // Fresh planet for the next spot.
        scene->destroy(box);
        for (size_t i = body->childCount(); i-- > 0;) scene->destroy(body->child(i));
        scene->destroy(p);
        scene->flushDestroyed();
        (void)c;
    }
}

// The faces' collider covers the ground near the focused craft only: a craft 6 km away stands on
// its own patch of the same finest grid, which goes when the craft leaves the ground or goes.
TEST_F(PlanetSurfaceTest, EveryCraftNearTheGroundHasAColliderUnderItFarFromTheFocusedOne) {
    SceneObject* universe = scene->createObject("Zelvar_Universe");
    SceneObject* body = scene->createObject("Earth", universe);
    body->tag = "Planet";
    auto* g = body->addComponent<gravity>();
    g->Radius = 637100.0f;
    g->OceanRadius = 637050.0f;
    PlanetLook look = PlanetLook::forBody("Earth", *g);
    look.mapWidth = 512;
    look.mapHeight = 256;
    body->setPosition({0, -(637100.0f + 1.0f), 0});
    buildPlanetSurface(*scene, *body, look);
    auto* patches = body->getComponent<CraftGroundPatches>();
    ASSERT_TRUE(patches);
    SceneObject* focus = craft({0, 0, 0});
    focus->tag = "SpaceCraft";
    frames(400);
    ASSERT_TRUE(body->getComponent<PlanetTest2>()->surfaceBuilt());
    EXPECT_EQ(patches->patchCount(), 1u);

    // Under the focused craft the patch and the faces' collider are one surface.
    auto hitBelow = [&](Vec3 from, Vec3 down) {
        zelvar::RaycastHit hit;
        const bool ok = zelvar::Physics::raycast(*scene, from, down, hit, 200.0f, 1u << 12);
        return ok ? hit.point : Vec3{NAN, NAN, NAN};
    };
    const Vec3 both = hitBelow({0, 20, 0}, {0, -1, 0});
    SceneObject* patchNode = body->find("GroundPatch");
    ASSERT_TRUE(patchNode);
    patchNode->setActive(false);
    scene->runFixedUpdate(0.02f);
    const Vec3 faces = hitBelow({0, 20, 0}, {0, -1, 0});
    patchNode->setActive(true);
    EXPECT_NEAR(both.y, faces.y, 0.02f);

    // 6 km east over a hill or plain: the faces' collider does not reach, the patch does.
    const float angle = 6000.0f / 637100.0f;
    const Vec3 up{std::sin(angle), std::cos(angle), 0.0f};
    const Vec3 centre = body->position();
    const Vec3 high = centre + up * (637100.0f + 6000.0f);
    zelvar::RaycastHit none;
    EXPECT_FALSE(zelvar::Physics::raycast(*scene, high, -up, none, 20000.0f, 1u << 12)) << "no collider there yet";
    SceneObject* box = scene->createObject("far craft");
    box->tag = "SpaceCraft";
    box->setPosition(high);
    frame();
    EXPECT_EQ(patches->patchCount(), 2u);
    scene->runFixedUpdate(0.02f);
    zelvar::RaycastHit ground;
    ASSERT_TRUE(zelvar::Physics::raycast(*scene, high, -up, ground, 20000.0f, 1u << 12));
    EXPECT_GT(Vec3::dot(ground.normal, up), 0.3f) << "its front face looks up";
    // Dropped there, it comes to rest on it (the patch follows it down cell by cell).
    box->setPosition(ground.point + up * 3.0f);
    box->setRotation(zelvar::Quat::fromToRotation(Vec3::up(), up));
    box->addComponent<zelvar::BoxCollider>()->setSize({2, 2, 2});
    auto* rb = box->addComponent<zelvar::RigidBody>();
    rb->setMass(1000.0f);
    rb->setUseGravity(false);
    for (int i = 0; i < 300; ++i) {
        rb->addForce(-up * 9.81f * rb->mass());
        scene->runFixedUpdate(0.02f);
        if (i % 3 == 0) frame(0.06f);
    }
    EXPECT_NEAR((box->position() - ground.point).magnitude(), 1.0f, 0.1f) << "resting on the patch";
    EXPECT_LT(rb->velocity().magnitude(), 0.5f);

    // Lifted above the reach of any ground, its patch goes; so it does when the craft goes.
    box->setPosition(centre + up * (637100.0f * (1.0f + 0.02f) + patches->reach + 10000.0f));
    frame();
    EXPECT_EQ(patches->patchCount(), 1u);
    box->setPosition(ground.point + up * 3.0f);
    frame();
    EXPECT_EQ(patches->patchCount(), 2u);
    scene->destroy(box);
    frame();
    frame();
    EXPECT_EQ(patches->patchCount(), 1u);
}
