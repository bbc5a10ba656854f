#pragma once
// A small assembly building for the core's tests: a floor under "Construction", the core with
// its preview child, a main camera on a rig, parts made from the shipped catalogue's templates
// and, for shapes the catalogue lacks, hand-made parts built the same way.
#include "assembly/PartCatalogue.h"
#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "shell/ShellFixture.h"

#include <algorithm>
#include <set>
#include <string>

class AssemblyTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        zelvar::Screen::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        construction = scene->createObject("Construction");
        auto* floor = construction->addComponent<zelvar::MeshCollider>();
        floor->setSharedMesh(zelvar::MeshBuilder::plane(200, 200));
        auto* rig = scene->createObject("CameraRig");
        cameraObject = scene->createObject("Main Camera", rig);
        camera = cameraObject->addComponent<zelvar::Camera>();
        auto* coreObject = scene->createObject("RAUCore");
        auto* preview = scene->createObject("ConnectionPreview", coreObject);
        preview->addComponent<zelvar::MeshFilter>();
        preview->addComponent<zelvar::MeshRenderer>();
        preview->setActive(false);
        core = coreObject->addComponent<ZelvarG::RAUCore>();
        core->setEnabled(false); // the tests drive the core's operations one by one unless they enable it
    }
    void TearDown() override {
        ZelvarG::RAUCore::resetStatics();
        ShellTest::TearDown();
    }

    /// The shipped catalogue; loaded again after the fixture's fresh prefab library.
    const ZelvarG::PartsList& catalogue() {
        if (!catalogue_) {
            std::string error;
            catalogue_ = ZelvarG::PartCatalogue::shared(&error);
            if (!catalogue_) ADD_FAILURE() << error;
            core->Parts = catalogue_;
        }
        return *catalogue_;
    }
    /// An instance of the named catalogue part under "Construction", with a fresh id.
    zelvar::SceneObject* part(const std::string& name, zelvar::Vec3 pos) {
        const auto& list = catalogue();
        const int k = list.indexOf(name);
        zelvar::SceneObject* t = list.part(std::size_t(k));
        if (!t || t->name != name) {
            ADD_FAILURE() << "no catalogue part " << name;
            return nullptr;
        }
        zelvar::SceneObject* p = scene->instantiate(*t, construction);
        vab(p)->id = nextId++;
        vab(p)->type = k;
        p->setPosition(pos);
        return p;
    }

    /// A part like a catalogue template: VABMode on the tagged root, a collision child (0) on
    /// layer 13 whose scale carries the size, and a visual child (1).
    zelvar::SceneObject* makePart(const std::string& name, zelvar::Vec3 pos, float w, float h, float d = 0, bool cylinder = false) {
        auto* root = scene->createObject(name, construction);
        root->tag = "RocketPart";
        auto* vm = root->addComponent<ZelvarG::VABMode>();
        vm->id = nextId++;
        vm->Width = w;
        vm->Height = h;
        vm->Depth = d == 0 ? w : d;
        auto* col = scene->createObject("Collider", root);
        col->setLayer(13);
        auto* mc = col->addComponent<zelvar::MeshCollider>();
        mc->setSharedMesh(cylinder ? zelvar::MeshBuilder::cylinder(1, 1, 2, 12) : zelvar::MeshBuilder::box({2, 2, 2}));
        col->setLocalScale({w, h, vm->Depth});
        scene->createObject("Visual", root);
        root->setPosition(pos);
        return root;
    }
    static ZelvarG::VABMode* vab(zelvar::SceneObject* o) { return o->getComponent<ZelvarG::VABMode>(); }

    void placeCamera(zelvar::Vec3 pos, zelvar::Vec3 lookAt) {
        cameraObject->setPosition(pos);
        cameraObject->lookAt(lookAt);
    }
    /// Points the core's pointer at a world point.
    void aimAt(zelvar::Vec3 world) {
        zelvar::Vec3 s = camera->worldToScreenPoint(world);
        core->pointerPos = {s.x, s.y};
    }
    /// Takes a part in hand as the build tool does after creating it.
    void hold(zelvar::SceneObject* part) {
        ZelvarG::RAUCore::SelectedObject = part;
        ZelvarG::RAUCore::objectSelected = true;
        part->child(0)->setLayer(2);
    }

    /// Links symmetric, no self link, no duplicates.
    ::testing::AssertionResult linksConsistent() {
        auto parts = scene->findAllWithTag("RocketPart");
        for (auto* p : parts) {
            auto* a = vab(p);
            std::set<int> seen;
            for (int id : a->id_connected) {
                if (id == a->id) return ::testing::AssertionFailure() << p->name << " lists itself";
                if (!seen.insert(id).second) return ::testing::AssertionFailure() << p->name << " lists " << id << " twice";
                auto it = std::find_if(parts.begin(), parts.end(), [&](auto* q) { return vab(q)->id == id; });
                if (it == parts.end()) return ::testing::AssertionFailure() << p->name << " lists missing " << id;
                auto& back = vab(*it)->id_connected;
                if (std::count(back.begin(), back.end(), a->id) != 1)
                    return ::testing::AssertionFailure() << (*it)->name << " does not list " << p->name << " back";
            }
        }
        return ::testing::AssertionSuccess();
    }

    zelvar::SceneObject* construction = nullptr;
    zelvar::SceneObject* cameraObject = nullptr;
    zelvar::Camera* camera = nullptr;
    ZelvarG::RAUCore* core = nullptr;
    int nextId = 1;

private:
    std::shared_ptr<ZelvarG::PartsList> catalogue_;
};

inline void expectVec(zelvar::Vec3 actual, zelvar::Vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}
