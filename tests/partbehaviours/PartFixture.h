#pragma once
#include "assembly/VABMode.h"
#include "engine/core/CoreFixture.h"
#include "engine/core/SceneObject.h"
#include "flight/RocketManagement.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"

#include <string>
#include <vector>

/// What a test part is made of: its identity, size and its container.
struct PartSetup {
    int id = 1;
    std::vector<std::string> formulas{"C"};
    std::vector<float> moles{0.0f};
    float volume = 1.0f;   ///< VABMode.actualVolume
    float width = 1.0f;    ///< VABMode.Width
    float dryMass = 0.0f;  ///< VABMode.Mass
    bool tank = true;
    bool engine = false;
    std::vector<zelvar::Vec3> outlets;
    std::vector<zelvar::Vec3> inlets;
};

/// A fresh scene with the game's shared state reset, and parts built the way templates are: the
/// object stays inactive while its components are set up, so they awake with their values.
class PartTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        ZelvarG::CallScene::resetStatics();
        ZelvarG::RocketManagement::resetStatics();
        ZelvarG::pipeManager::resetStatics();
    }
    void TearDown() override {
        CoreTest::TearDown();
        ZelvarG::pipeManager::resetStatics();
    }

    /// A part tagged "RocketPart" with a collision child, a second child and the pipe holder
    /// (child 2), carrying VABMode and pipeManager.
    ZelvarG::pipeManager* makePart(const PartSetup& setup, zelvar::SceneObject* parent = nullptr,
                                   bool pipeHolder = true) {
        zelvar::SceneObject* o = scene->createObject("Part" + std::to_string(setup.id), parent);
        o->setActive(false);
        o->tag = "RocketPart";
        scene->createObject("collision", o);
        scene->createObject("model", o);
        if (pipeHolder) scene->createObject("pipes", o);
        auto* vab = o->addComponent<ZelvarG::VABMode>();
        vab->id = setup.id;
        vab->Width = setup.width;
        vab->Height = 1.0f;
        vab->Mass = setup.dryMass;
        vab->actualVolume = setup.volume;
        auto* pm = o->addComponent<ZelvarG::pipeManager>();
        pm->typeOfTank = setup.tank;
        pm->typeOfEngine = setup.engine;
        pm->originPipe = setup.outlets;
        pm->endPipe = setup.inlets;
        pm->fluidContent.chemical_formula = setup.formulas;
        pm->fluidContent.moles = setup.moles;
        o->setActive(true);
        return pm;
    }
    static ZelvarG::VABMode& part(ZelvarG::pipeManager* pm) { return *pm->getComponent<ZelvarG::VABMode>(); }
};
