/*
 * Builds the whole flight interface over a scene small enough to control, then lets tests write
 * the craft's state straight into its components. SetUp lays down the planet, the map copy, the
 * parts catalogue and the canvas before the cameras and the HUD are built, and ends with one
 * frame. A test then calls makeCraft, changes fields on flightBody(), runs frames and reads the
 * interface through find() and the other lookups. The objects belong to the scene, so the raw
 * pointers kept here are good only while the test runs.
 */
#pragma once
// The flight screen as the Launch scene builds it (cameras, interface, map objects), around a
// hand-made planet "Earth" and crafts whose flight bodies are switched off, so each test sets
// the flight state it wants and sees what the interface makes of it.
#include "assembly/PartsList.h"
#include "assembly/VABMode.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/platform/TestFolder.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/CameraShake.h"
#include "flightui/KeplerZelvarRenderer.h"
#include "flightui/LoadRocket.h"
#include "flightui/TelemetryRecorder.h"
#include "partbehaviours/RocketGiro.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/FlightHud.h"
#include "shell/ShellFixture.h"
#include "support/FlightFixture.h"
#include "world/SpaceCraftLoading.h"

#include <memory>
#include <string>
#include <vector>

// Sits on the flight fixture, which supplies the helpers for planets, crafts and parts; a derived
// fixture that overrides SetUp has to call this one first.
class FlightUiTest : public FlightFixture<ShellTest> {
protected:
    static constexpr float kRadius = 637100.0f;
    static constexpr float kMass = 5.97e22f;

    // One part of a craft for makeCraft. The defaults describe a plain part of 100 kg that is
    // neither a tank nor stageable, so {"Capsule", 0} is enough for most tests.
    struct PartSpec {
        std::string name;
        float y = 0.0f;
        bool stageable = false;
        float mass = 100.0f;
        /// Full propellant mass of a tank; 0: not a tank.
        float propellant = 0.0f;
        /// What is left in the tank [kg].
        float left = 0.0f;
    };

    void SetUp() override {
        FlightFixture::SetUp();
        // Static state outlives a test, so it is cleared before anything is created that might
        // read it.
        zelvar::Screen::resetStatics();
        zelvar::Device::resetStatics();
        zelvar::ui::UiSystem::resetStatics();
        zelvar::ui::Canvas::resetStatics();
        zelvar::ui::EventSystem::resetStatics();
        // Files read or written through the data folder land in this test's own folder.
        zelvar::DataFolder::set(data.path());

        // The centre lies one radius below the origin, so the surface is at y = 0 and a craft's y
        // is its altitude.
        planet = addPlanet("Earth", {0, -kRadius, 0}, kRadius);
        earth = planet->object();
        fillPlanet(*planet, kMass, kRadius - 50.0f, 1.0e8f);

        lr = addCrafts()->addComponent<ZelvarG::LoadRocket>();
        zelvar::SceneObject* effects = scene->createObject("Zelvar_Effects");
        scene->createObject("Explosions", effects);
        scene->createObject("Splashes", effects);
        scene->createObject("Orbits_Renderer")->addComponent<ZelvarG::KeplerZelvarRenderer>();
        mapPlanets = scene->createObject("MapPlanets");
        earthMap = scene->createObject("Earth_Map", mapPlanets);
        // Map positions are measured from here, 1000 units along x, so a result that leaves out
        // this offset lands far from where it should.
        earthMap->setPosition({1000, 0, 0});
        mapPlanets->setActive(false);

        catalogue = std::make_shared<ZelvarG::PartsList>();
        // Each template gets its sprite in the same pass, which keeps both lists equally long and
        // a part's index the same in each.
        for (const char* n : {"Engine", "Booster", "Separator", "Solid"}) {
            catalogue->Parts.emplace_back(zelvar::PrefabLibrary::createTemplate(n));
            catalogue->PartsSprites.push_back(std::make_shared<zelvar::Texture>(4, 4));
        }
        addLoader(catalogue);

        // The canvas has to exist before buildFlightHud, which puts the controls on it.
        canvas = zelvar::ui::DefaultControls::canvas(*scene, "UI");
        zelvar::ui::DefaultControls::eventSystem(*scene, "EventSystem");
        scene->createObject("UITouched")->addComponent<ZelvarG::UITouched>();
        ZelvarG::buildFlightCameras(*scene);
        ZelvarG::buildFlightHud(*scene, canvas);
        frames(1);
    }
    void TearDown() override {
        FlightFixture::TearDown();
        // Later tests must not be left pointing at this test's folder. The statics of Screen,
        // Canvas and EventSystem are left for the next SetUp to clear.
        zelvar::DataFolder::reset();
        zelvar::ui::UiSystem::resetStatics();
        zelvar::Device::resetStatics();
    }

    /// A focused craft `altitude` above the surface with these parts; its flight body is off.
    zelvar::SceneObject* makeCraft(const std::vector<PartSpec>& parts, float altitude = 0.0f) {
        zelvar::SceneObject* craft = addCraft("Craft", {0, altitude, 0});
        for (const PartSpec& s : parts) {
            zelvar::SceneObject* p = addPart(craft, s.name, {0, s.y, 0});
            auto* v = p->addComponent<ZelvarG::VABMode>();
            v->stageable = s.stageable;
            v->Mass = s.mass;
            // Mass is the part without propellant and actualMass what it weighs now: 100 kg with
            // 40 kg left makes 140.
            v->actualMass = s.mass + s.left;
            // Only a part with a full propellant mass becomes a tank; giving left alone adds
            // weight but no tank.
            if (s.propellant > 0.0f) {
                auto* t = p->addComponent<ZelvarG::pipeManager>();
                t->typeOfTank = true;
                t->initialMass = s.propellant;
            }
        }
        auto* g = addFlightBody(craft);
        // Switched off before any frame runs, so the values below, and those a test sets later,
        // are not worked out anew.
        g->setEnabled(false);
        g->NearestPlanet = earth->ref();
        g->Altitude = altitude;
        // Measured from the planet's centre: at an altitude of 100000 m this is 737100 m.
        g->Distance = kRadius + altitude;
        g->spacecraftHeight = 20.0f;
        // Each call moves the focus, so with several crafts the last one made is the one the
        // interface follows.
        ZelvarG::RocketManagement::RocketFocused = craft->ref();
        return craft;
    }
    ZelvarG::PartGravity* flightBody(zelvar::SceneObject* craft) const { return craft->getComponent<ZelvarG::PartGravity>(); }

    zelvar::SceneObject* find(const std::string& name) const;
    // Accepts null, so it can be wrapped around find() without a check in between.
    zelvar::ui::Text* textOf(zelvar::SceneObject* o) const { return o ? o->getComponentInChildren<zelvar::ui::Text>(true) : nullptr; }
    zelvar::SceneObject* stats(int i) const { return lr->OrbitStats->child(size_t(i)); }
    ZelvarG::CameraShake* shake() const { return zelvar::Camera::main()->getComponent<ZelvarG::CameraShake>(); }

    zelvar::test::TestFolder data;
    zelvar::SceneObject* earth = nullptr;
    ZelvarG::gravity* planet = nullptr;
    ZelvarG::LoadRocket* lr = nullptr;
    zelvar::SceneObject* mapPlanets = nullptr;
    zelvar::SceneObject* earthMap = nullptr;
    zelvar::SceneObject* canvas = nullptr;
    std::shared_ptr<ZelvarG::PartsList> catalogue;
};

inline zelvar::SceneObject* FlightUiTest::find(const std::string& name) const {
    // Goes through the scene's full list, so inactive objects are found too, which tests need to
    // switch them on. An object already marked for destruction is passed over, and null means that
    // no other has the name.
    for (const auto& o : scene->objects())
        if (o->name == name && !o->destroyPending()) return o.get();
    return nullptr;
}
