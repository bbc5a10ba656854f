#pragma once
// What every flight test fixture sets up, on top of the scene fixture it builds on (`Base`,
// whose `scene` it fills): the state flights keep between scenes, fresh before and after each
// test; planets; "Spacecrafts"; the craft loader; crafts and parts made as the loader makes them.
#include "assembly/PartsList.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "flight/KeplerMath.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "flightui/TelemetryRecorder.h"
#include "partbehaviours/Parachute.h"
#include "partbehaviours/RocketGiro.h"
#include "partbehaviours/TemplateValues.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"
#include "world/SpaceCraftLoading.h"

#include <memory>
#include <string>
#include <utility>

template <class Base> class FlightFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        resetFlightState();
        // Tests that start over call SetUp again: nothing may point into the last scene.
        crafts = nullptr;
        loader = nullptr;
    }
    void TearDown() override {
        Base::TearDown();
        resetFlightState();
    }
    static void resetFlightState() {
        ZelvarG::CallScene::resetStatics();
        ZelvarG::RocketManagement::resetStatics();
        ZelvarG::LoadRocket::resetStatics();
        ZelvarG::KeplerMath::resetStatics();
        ZelvarG::SpaceCraftLoading::resetStatics();
        ZelvarG::TelemetryRecorder::resetStatics();
        ZelvarG::RocketGiro::resetStatics();
        ZelvarG::Parachute::resetStatics();
        ZelvarG::TemplateValues::resetStatics();
        ZelvarG::pipeManager::resetStatics();
    }

    /// An object tagged "Planet" at `at` (local to `parent`) with gravity of `radius` [m].
    ZelvarG::gravity* addPlanet(const std::string& name, zelvar::Vec3 at, float radius, zelvar::SceneObject* parent = nullptr) {
        zelvar::SceneObject* o = this->scene->createObject(name, parent);
        o->tag = "Planet";
        o->setLocalPosition(at);
        auto* g = o->addComponent<ZelvarG::gravity>();
        g->Radius = radius;
        return g;
    }
    /// Mass [kg], ocean surface radius [m], reach of its gravity [m] and air `airHeight` [m] deep.
    static void fillPlanet(ZelvarG::gravity& g, float mass, float oceanRadius, float influence, float airHeight = 70000.0f) {
        g.M = mass;
        g.OceanRadius = oceanRadius;
        g.GravityInfluenceDistance = influence;
        g.HasAtmosphere = true;
        g.AtmosphereHeight = airHeight;
    }

    zelvar::SceneObject* addCrafts() {
        crafts = this->scene->createObject("Spacecrafts");
        return crafts;
    }

    /// "SpaceCraftLoadingSystem" with the loader, which awakes with `parts` and "Spacecrafts".
    ZelvarG::SpaceCraftLoading* addLoader(std::shared_ptr<ZelvarG::PartsList> parts, bool enabled = true) {
        zelvar::SceneObject* o = this->scene->createObject("SpaceCraftLoadingSystem");
        o->setActive(false);
        loader = o->addComponent<ZelvarG::SpaceCraftLoading>();
        loader->PartsPrefab = std::move(parts);
        if (crafts) loader->SpacecraftManager = crafts;
        if (!enabled) loader->setEnabled(false);
        o->setActive(true);
        return loader;
    }

    /// A craft in "Spacecrafts" tagged "SpaceCraft" at `at`, with a kinematic rigid body.
    zelvar::SceneObject* addCraft(const std::string& name, zelvar::Vec3 at) {
        zelvar::SceneObject* craft = this->scene->createObject(name, crafts);
        craft->tag = "SpaceCraft";
        craft->setPosition(at);
        craft->addComponent<zelvar::RigidBody>()->setKinematic(true);
        return craft;
    }
    /// A part of `craft` tagged "RocketPart" at `at` in the craft.
    zelvar::SceneObject* addPart(zelvar::SceneObject* craft, const std::string& name, zelvar::Vec3 at) {
        zelvar::SceneObject* p = this->scene->createObject(name, craft);
        p->tag = "RocketPart";
        p->setLocalPosition(at);
        return p;
    }
    /// The craft's flight body over its rigid body, added once the parts are in.
    static ZelvarG::PartGravity* addFlightBody(zelvar::SceneObject* craft) {
        auto* g = craft->addComponent<ZelvarG::PartGravity>();
        g->rb = zelvar::Ref<zelvar::RigidBody>(craft->getComponent<zelvar::RigidBody>());
        return g;
    }

    zelvar::SceneObject* crafts = nullptr;
    ZelvarG::SpaceCraftLoading* loader = nullptr;
};
