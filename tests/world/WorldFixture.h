#pragma once
// A flight scene in small: the real catalogue, a temporary data folder, "Earth" and "Moon"
// (tagged "Planet", with gravity), the launch base on Earth, "Spacecrafts" with the distant-craft
// manager and "SpaceCraftLoadingSystem" with the loader. Nothing runs frames: tests call the
// operations themselves.
#include "assembly/CatalogueFixture.h"
#include "craft/CraftFiles.h"
#include "craft/CraftTestSupport.h"
#include "craft/GameFolders.h"
#include "engine/LogCapture.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "support/FlightFixture.h"
#include "world/HiddenSpacecraftsManager.h"
#include "world/SpaceCraftLoading.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class WorldTest : public FlightFixture<CatalogueTest> {
protected:
    static constexpr float kEarthRadius = 637100.0f;

    void SetUp() override {
        FlightFixture::SetUp();
        zelvar::DataFolder::set(data.path());
        for (const char* f : {"Rockets/Persistent", "Worlds/DefaultWorld/SpaceCrafts"})
            std::filesystem::create_directories(data.path() / f);
        // Not the run's first frame: the loader launches only when asked to.
        zelvar::Time::frameCount = 1;
        earth = addPlanet("Earth", {0, -kEarthRadius, 0}, kEarthRadius)->object();
        moon = addPlanet("Moon", {0, -kEarthRadius, 1.2e7f}, 173700.0f)->object();
        base = scene->createObject("Zelvar_DefaultConstructionBase", earth);
        base->setLocalPosition({0, kEarthRadius, 0});
        openScene();
    }
    void TearDown() override {
        FlightFixture::TearDown();
        zelvar::App::resetStatics();
        zelvar::DataFolder::reset();
    }

    /// "Spacecrafts" with its manager and the loader, as the scene makes them.
    void openScene() {
        manager = addCrafts()->addComponent<ZelvarG::HiddenSpacecraftsManager>();
        manager->scl = addLoader(catalogue);
    }

    /// Leaves the scene (everything but the planets and the base goes) and opens it again.
    void reopenScene() {
        for (zelvar::SceneObject* o : scene->findAllWithTag("SpaceCraft")) scene->destroy(o);
        scene->destroy(crafts);
        scene->destroy(loader->object());
        scene->flushDestroyed();
        ZelvarG::RocketManagement::resetStatics();
        openScene();
    }

    /// A part record of catalogue part `name`.
    static ZelvarG::Parts entry(const std::string& name, int id, std::vector<int> links, zelvar::Vec3 pos) {
        ZelvarG::Parts p;
        p.name = name;
        p.id = id;
        p.id_connected = std::move(links);
        p.pos = pos;
        return p;
    }
    /// A tank record painted with style 1, sized 0.75 x 1.25 and holding `moles` of C.
    static ZelvarG::Parts tank(int id, std::vector<int> links, zelvar::Vec3 pos, float moles) {
        ZelvarG::Parts p = entry("C Fuel Tank", id, std::move(links), pos);
        p.pctm.push_back({0.75f, 1.25f, 1});
        ZelvarG::Piping piping;
        piping.id_connected = p.id_connected;
        p.piping.push_back(piping);
        ZelvarG::FluidContent f;
        f.chemical_formula = {"C"};
        f.moles = {moles};
        p.fluid.push_back(f);
        return p;
    }

    void writePersistent(const ZelvarG::SavedRocket& build) {
        std::string error;
        ASSERT_TRUE(ZelvarG::CraftFiles::saveFile(persistent(), build, error)) << error;
    }

    /// The catalogue template's part height of `name` [m].
    float heightOf(const std::string& name) const {
        return vab(catalogue->part(std::size_t(catalogue->indexOf(name))))->Height;
    }

    std::vector<zelvar::SceneObject*> liveCrafts() const {
        std::vector<zelvar::SceneObject*> out;
        for (zelvar::SceneObject* c : crafts->children())
            if (!c->destroyPending() && c->activeSelf()) out.push_back(c);
        return out;
    }
    static ZelvarG::PartGravity* body(const zelvar::SceneObject* craft) {
        return craft->getComponent<ZelvarG::PartGravity>();
    }

    std::filesystem::path persistent() const { return data.path() / "Rockets" / "Persistent" / "Persistent.build"; }
    std::filesystem::path worldFolder() const { return data.path() / "Worlds" / "DefaultWorld"; }
    std::filesystem::path worldFile() const { return worldFolder() / "World.info"; }
    std::filesystem::path buildData(const std::string& craft) const {
        return worldFolder() / "SpaceCrafts" / (craft + ".build");
    }

    ZelvarG::World readWorld() const {
        ZelvarG::World w;
        std::string error;
        EXPECT_TRUE(ZelvarG::CraftFiles::loadFile(worldFile(), w, error)) << error;
        return w;
    }

    /// Every file below the data folder.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(data.path()))
            if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), data.path()).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    craft_test::TempFolder data;
    zelvar::SceneObject* earth = nullptr;
    zelvar::SceneObject* moon = nullptr;
    zelvar::SceneObject* base = nullptr;
    ZelvarG::HiddenSpacecraftsManager* manager = nullptr;
};
