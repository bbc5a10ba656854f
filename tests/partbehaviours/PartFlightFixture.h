#pragma once
// A small flight world for the part behaviours: a tenth-size Earth with air (and, when asked, an
// ocean) whose ground is a box at altitude 0, the universe the clock moves around the focused
// craft, the craft container with the clock and the flight controller, the craft loader with
// the shipped catalogue (loaded once per suite), and the tap handler. Crafts are made the way
// the loader makes them.
#include "assembly/ExampleRocket.h"
#include "assembly/PartCatalogue.h"
#include "assembly/PartComponentTypes.h"
#include "assembly/PartsList.h"
#include "assembly/VABMode.h"
#include "craft/CraftFiles.h"
#include "craft/Utility.h"
#include "engine/core/CoreFixture.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/ActivatePart.h"
#include "partbehaviours/FluidSystem.h"
#include "partbehaviours/Parachute.h"
#include "partbehaviours/RocketGiro.h"
#include "partbehaviours/TemplateValues.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"
#include "support/FlightFixture.h"
#include "world/SpaceCraftLoading.h"

#include <memory>
#include <string>
#include <vector>

/// One part of a test craft: a catalogue name, its place in the craft and its links.
struct PartSpec {
    std::string name;
    int id = 0;
    std::vector<int> links;
    zelvar::Vec3 pos;
    zelvar::Vec3 rot;
    /// Outlet 0 of this part feeds inlet 0 of the part with this id (0: no pipe).
    int pipeTo = 0;
};

class PartFlightTest : public FlightFixture<CoreTest> {
protected:
    static constexpr float kRadius = 637100.0f;
    static constexpr float kAtmosphere = 70000.0f;
    static constexpr float kG = 9.81f;

    PartFlightTest() { keepPrefabs = true; }
    static void SetUpTestSuite() {
        ZelvarG::PartComponentTypes::registerBuiltTypes();
        catalogue = ZelvarG::PartCatalogue::loadFile(ZelvarG::PartCatalogue::defaultPath(), loadError);
    }
    static void TearDownTestSuite() {
        catalogue.reset();
        ZelvarG::PartCatalogue::resetStatics();
        zelvar::PrefabLibrary::resetStatics();
    }
    void SetUp() override {
        ASSERT_TRUE(catalogue) << loadError;
        FlightFixture::SetUp();
    }

    /// The world, with the focused craft's origin `altitude` [m] above the ground; an ocean
    /// surface `oceanDepth` [m] above the ground when positive.
    void buildWorld(float altitude, float oceanDepth = 0.0f) {
        using namespace zelvar;
        SceneObject* universeObj = scene->createObject("Zelvar_Universe");
        universe = universeObj->addComponent<ZelvarG::Universe>();
        planet = addPlanet("Earth", {}, kRadius, universeObj);
        earth = planet->object();
        fillPlanet(*planet, kG * kRadius * kRadius / ZelvarG::PartGravity::G,
                   oceanDepth > 0.0f ? kRadius + oceanDepth : kRadius - 1000.0f, 1.0e9f, kAtmosphere);
        universe->position = -DVec3(0, double(kRadius) + double(altitude), 0);
        universe->setAnchor(earth);
        universe->sync();
        ground = scene->createObject("Ground", universeObj);
        ground->setLayer(12);
        ground->addComponent<BoxCollider>()->setSize({4000, 10, 4000});
        universe->attach(*ground, *earth, DVec3(0, double(kRadius) - 5.0, 0));
        universe->sync();

        addCrafts()->addComponent<ZelvarG::RocketManagement>();
        controller = crafts->addComponent<ZelvarG::LoadRocket>();
        // The tests set the engine command and the attitude input themselves.
        controller->setEnabled(false);
        crafts->addComponent<ZelvarG::FluidSystem>()->transferScale = ZelvarG::FluidSystem::kFlightTransferScale;
        // Only its craft-making operations: no world file is opened or written.
        addLoader(catalogue, false)->ReentryMaterial = std::make_shared<Material>("reentry");
        scene->createObject("ActivatePart")->addComponent<ZelvarG::ActivatePart>();
    }

    /// A craft of catalogue parts made as the loader makes one, at `where` with `velocity`.
    zelvar::SceneObject* makeCraft(const std::vector<PartSpec>& specs, zelvar::Vec3 where = {}, zelvar::Vec3 velocity = {},
                                   bool focus = true) {
        using namespace zelvar;
        // Assembled as in the building (behaviours idle), recorded, and gone before the launch.
        ZelvarG::CallScene::VABMode = true;
        SceneObject* construction = scene->createObject("Construction");
        for (const PartSpec& s : specs) {
            const int k = catalogue->indexOf(s.name);
            EXPECT_EQ(catalogue->part(std::size_t(k))->name, s.name);
            SceneObject* p = scene->instantiate(*catalogue->part(std::size_t(k)), construction);
            auto* v = p->getComponent<ZelvarG::VABMode>();
            v->id = s.id;
            v->id_connected = s.links;
            p->setLocalPosition(s.pos);
            p->setLocalEulerAngles(s.rot);
            // Tanks leave the building full.
            if (auto* pm = p->getComponent<ZelvarG::pipeManager>(); pm && pm->typeOfTank) {
                pm->fluidContent.moles.assign(1, v->actualVolume * 100.0f);
            }
        }
        for (const PartSpec& s : specs) {
            if (s.pipeTo == 0) continue;
            auto find = [&](int id) -> ZelvarG::pipeManager* {
                for (auto* c : construction->children())
                    if (c->getComponent<ZelvarG::VABMode>()->id == id) return c->getComponent<ZelvarG::pipeManager>();
                return nullptr;
            };
            ZelvarG::pipeManager* from = find(s.id);
            ZelvarG::pipeManager* to = find(s.pipeTo);
            EXPECT_TRUE(from && to && !from->originPipe.empty() && !to->endPipe.empty());
            if (!from || !to) continue;
            from->originPipeEnd_id.assign(from->originPipe.size(), 0);
            from->originPipeEnd_pipemanager_id.assign(from->originPipe.size(), 0);
            to->endPipeOrigin_id.assign(to->endPipe.size(), 0);
            to->endPipeOrigin_pipemanager_id.assign(to->endPipe.size(), 0);
            from->originPipeEnd_id[0] = s.pipeTo;
            to->endPipeOrigin_id[0] = s.id;
        }
        ZelvarG::SavedRocket build = ZelvarG::ExampleRocket::record(*construction, "Test");
        scene->destroy(construction);
        scene->flushDestroyed();
        ZelvarG::CallScene::VABMode = false;
        return launch(build, where, velocity, focus);
    }

    /// The shipped example rocket.
    zelvar::SceneObject* makeExample(zelvar::Vec3 where = {}, zelvar::Vec3 velocity = {}) {
        std::string text, error;
        EXPECT_TRUE(ZelvarG::ExampleRocket::text(*catalogue, text, error)) << error;
        ZelvarG::SavedRocket build;
        EXPECT_TRUE(ZelvarG::CraftFiles::read(text, build, error)) << error;
        return launch(build, where, velocity, true);
    }

    zelvar::SceneObject* launch(ZelvarG::SavedRocket build, zelvar::Vec3 where, zelvar::Vec3 velocity, bool focus) {
        using namespace zelvar;
        Vec3 centre;
        for (const auto& p : build.Parts) centre += p.pos;
        if (!build.Parts.empty()) centre = centre / float(build.Parts.size());
        SceneObject* craft = loader->InstantiateSpaceCraft(build.name, where, {}, velocity);
        for (auto& p : build.Parts) {
            p.pos = p.pos - centre;
            EXPECT_NE(loader->InstantiatePart(p, craft), nullptr) << p.name;
        }
        ZelvarG::Utility::Utility::connectPipes(*scene);
        if (focus) ZelvarG::RocketManagement::RocketFocused = craft;
        return craft;
    }

    static ZelvarG::PartGravity* body(zelvar::SceneObject* craft) { return craft->getComponent<ZelvarG::PartGravity>(); }
    static ZelvarG::VABMode* vab(zelvar::SceneObject* part) { return part->getComponent<ZelvarG::VABMode>(); }
    /// The first part of that name in the craft.
    static zelvar::SceneObject* part(zelvar::SceneObject* craft, const std::string& name) {
        for (auto* c : craft->children())
            if (c->name == name) return c;
        return nullptr;
    }
    /// Altitude of the craft's centre of mass above the ground [m].
    float altitude(zelvar::SceneObject* craft) const {
        return zelvar::Vec3::distance(craft->getComponent<zelvar::RigidBody>()->worldCenterOfMass(), earth->position()) - kRadius;
    }

    static inline std::shared_ptr<ZelvarG::PartsList> catalogue;
    static inline std::string loadError;
    ZelvarG::Universe* universe = nullptr;
    zelvar::SceneObject* earth = nullptr;
    ZelvarG::gravity* planet = nullptr;
    zelvar::SceneObject* ground = nullptr;
    ZelvarG::LoadRocket* controller = nullptr;
};
