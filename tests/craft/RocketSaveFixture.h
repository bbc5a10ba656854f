#pragma once
// An assembly building with the real catalogue, a temporary data folder, the design-name field
// and "FileSystem" with RocketSave; and a three-part rocket with a pipe to save and load.
#include "assembly/CatalogueFixture.h"
#include "craft/CraftFiles.h"
#include "craft/CraftTestSupport.h"
#include "craft/GameFolders.h"
#include "craft/RocketSave.h"
#include "engine/LogCapture.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Material.h"
#include "engine/ui/InputField.h"

#include <filesystem>
#include <set>
#include <string>

class RocketSaveTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        zelvar::DataFolder::set(data.path());
        for (const char* f : {"Saves", "Thumbs", "Persistent"})
            std::filesystem::create_directories(data.path() / "Rockets" / f);
        ZelvarG::CallScene::VABMode = true;
        ZelvarG::RocketSave::resetStatics();
        construction = scene->createObject("Construction");
        name = scene->createObject("RocketName")->addComponent<zelvar::ui::InputField>();
        fileSystem = scene->createObject("FileSystem");
        fileSystem->setActive(false);
        save = fileSystem->addComponent<ZelvarG::RocketSave>();
        save->PartsPrefab = catalogue;
        save->RocketName = name;
        save->Highlight = std::make_shared<zelvar::Material>("highlight");
        fileSystem->setActive(true);
    }
    void TearDown() override {
        scene.reset();
        ZelvarG::RocketSave::resetStatics();
        zelvar::App::resetStatics();
        zelvar::Input::resetStatics();
        zelvar::DataFolder::reset();
        CatalogueTest::TearDown();
    }

    struct Rocket {
        zelvar::SceneObject *engine, *tank, *pump;
    };
    /// A Lifter Engine (id 1) under a resized, painted, filled C Fuel Tank (id 2), and a Fuel Pump
    /// (id 3) on the tank's side whose outlet 0 feeds the engine's inlet 0.
    Rocket buildRocket() {
        Rocket r{make("Lifter Engine", construction), make("C Fuel Tank", construction),
                 make("Fuel Pump", construction)};
        r.engine->setLocalPosition({0, 0.6f, 0});
        r.tank->setLocalPosition({0, 2.7f, 0});
        r.pump->setLocalPosition({1.3f, 2.7f, 0});
        r.pump->setLocalEulerAngles({0, 90, 0});
        const int ids[] = {1, 2, 3};
        zelvar::SceneObject* parts[] = {r.engine, r.tank, r.pump};
        for (int i = 0; i < 3; ++i) vab(parts[i])->id = ids[i];
        vab(r.engine)->id_connected = {2};
        vab(r.tank)->id_connected = {1, 3};
        vab(r.pump)->id_connected = {2};
        vab(r.tank)->AdaptObject(0.625f, 1.5f);
        vab(r.tank)->SetColor(2, catalogue->paint(2));
        pm(r.tank)->fluidContent.moles = {1234.5f};
        pm(r.pump)->originPipeEnd_id[0] = 1;
        pm(r.pump)->originPipeEnd_pipemanager_id[0] = 0;
        pm(r.engine)->endPipeOrigin_id[0] = 3;
        pm(r.engine)->endPipeOrigin_pipemanager_id[0] = 0;
        return r;
    }
    static ZelvarG::pipeManager* pm(const zelvar::SceneObject* o) { return o->getComponent<ZelvarG::pipeManager>(); }

    /// Destroys every part of the construction now.
    void clearConstruction() {
        for (zelvar::SceneObject* p : std::vector<zelvar::SceneObject*>(construction->children())) scene->destroy(p);
        scene->flushDestroyed();
    }
    /// The live part with that id under the construction, or nullptr.
    zelvar::SceneObject* part(int id) const {
        for (zelvar::SceneObject* p : construction->children())
            if (!p->destroyPending() && vab(p) && vab(p)->id == id) return p;
        return nullptr;
    }

    std::filesystem::path saves() const { return data.path() / "Rockets" / "Saves"; }
    std::filesystem::path thumbs() const { return data.path() / "Rockets" / "Thumbs"; }
    std::filesystem::path persistent() const { return data.path() / "Rockets" / "Persistent" / "Persistent.build"; }

    ZelvarG::SavedRocket readBuild(const std::filesystem::path& path) const {
        ZelvarG::SavedRocket r;
        std::string error;
        EXPECT_TRUE(ZelvarG::CraftFiles::loadFile(path, r, error)) << error;
        return r;
    }

    /// Every file below the data folder with its content, to show that nothing changed.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(data.path()))
            out[std::filesystem::relative(e.path(), data.path()).string()] =
                e.is_regular_file() ? craft_test::readFile(e.path()) : std::string("<folder>");
        return out;
    }

    craft_test::TempFolder data;
    zelvar::SceneObject* construction = nullptr;
    zelvar::ui::InputField* name = nullptr;
    zelvar::SceneObject* fileSystem = nullptr;
    ZelvarG::RocketSave* save = nullptr;
};
