#pragma once
#include "assembly/VABMode.h"
#include "engine/core/CoreFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/math/DVec3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "flight/KeplerMath.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/SolarSystem.h"
#include "flight/SurfaceTile.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "shell/CallScene.h"
#include "support/FlightFixture.h"

#include <cmath>
#include <string>

/// The game's solar system in a fresh scene, with "Spacecrafts" and its clock, and crafts made
/// of box parts: everything the flight scene has but its interface, driven by real frames.
class FlightTest : public FlightFixture<CoreTest> {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        std::string error;
        ASSERT_TRUE(ZelvarG::SolarSystem::load(ZelvarG::SolarSystem::defaultFile(), system, error)) << error;
        universeObject = scene->createObject("Zelvar_Universe");
        universe = universeObject->addComponent<ZelvarG::Universe>();
        ZelvarG::SolarSystem::build(*scene, system, *universeObject, nullptr, 14);
        clock = addCrafts()->addComponent<ZelvarG::RocketManagement>();
    }

    ZelvarG::gravity& body(const std::string& name) { return *scene->find(name)->getComponent<ZelvarG::gravity>(); }
    double mu(const std::string& name) { return double(body(name).M) * 6.67408e-11; }

    /// Puts the universe so that `name`'s centre lies `r` below the world origin [m].
    void centreBelow(const std::string& name, double r) {
        universe->position = -(body(name).positionD + zelvar::DVec3(0, r, 0));
        universe->setAnchor(scene->find(name));
        universe->sync();
    }

    /// A craft of `parts` box parts (2 m cubes stacked along y, 1000 kg each) at the world
    /// origin, as the loader makes them: kinematic until its flight body splits the velocity.
    zelvar::SceneObject* makeCraft(const std::string& name, zelvar::Vec3 velocity, int parts = 1,
                                   zelvar::Vec3 at = {}) {
        zelvar::SceneObject* craft = addCraft(name, at);
        craft->getComponent<zelvar::RigidBody>()->setAngularDrag(3.0f);
        for (int i = 0; i < parts; ++i) {
            zelvar::SceneObject* p = addPart(craft, "Box", {0, 2.0f * float(i), 0});
            p->setActive(false);
            p->setLayer(13);
            zelvar::SceneObject* c = scene->createObject("collision", p);
            c->setLayer(13);
            c->addComponent<zelvar::BoxCollider>()->setSize({2, 2, 2});
            auto* v = p->addComponent<ZelvarG::VABMode>();
            v->id = i + 1;
            v->Width = v->Depth = v->Height = 1.0f;
            v->Mass = 1000.0f;
            p->setActive(true);
        }
        auto* g = addFlightBody(craft);
        g->id = ++craftCount;
        g->fixVelocity = g->lastVelocity = velocity;
        return craft;
    }

    /// The focused craft on a circular orbit `altitude` above `name`, moving along +x.
    zelvar::SceneObject* orbitingCraft(const std::string& name, double altitude) {
        const double r = double(body(name).Radius) + altitude;
        centreBelow(name, r);
        const float v = float(std::sqrt(mu(name) / r));
        zelvar::SceneObject* craft = makeCraft("Orbiter", {v, 0, 0});
        ZelvarG::RocketManagement::RocketFocused = craft->ref();
        return craft;
    }

    /// Position [m] and velocity [m/s] of a craft relative to a body's centre, from doubles.
    struct State {
        zelvar::DVec3 r, v;
    };
    State stateAround(zelvar::SceneObject* craft, const std::string& name) {
        const auto* g = craft->getComponent<ZelvarG::PartGravity>();
        return {zelvar::DVec3(craft->position()) - universe->worldPosition(body(name)), zelvar::DVec3(g->totalVelocity)};
    }
    /// Semi-major axis [m] and eccentricity of a state, in double.
    static std::pair<double, double> conic(const State& s, double mu) {
        const double r = s.r.magnitude(), v2 = s.v.sqrMagnitude();
        const double a = 1.0 / (2.0 / r - v2 / mu);
        const zelvar::DVec3 h = zelvar::DVec3::cross(s.r, s.v);
        const zelvar::DVec3 e = zelvar::DVec3::cross(s.v, h) / mu - s.r / r;
        return {a, e.magnitude()};
    }

    ZelvarG::SolarSystemDef system;
    zelvar::SceneObject* universeObject = nullptr;
    ZelvarG::Universe* universe = nullptr;
    ZelvarG::RocketManagement* clock = nullptr;
    int craftCount = 0;
};
