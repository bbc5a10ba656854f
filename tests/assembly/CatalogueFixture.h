/*
 * Gives tests real catalogue parts by name in an otherwise empty scene. The catalogue lives as
 * long as the suite and the scene as long as one test. The core and scene-call statics are cleared
 * on both sides of a test, so neither an earlier suite nor this one leaks into the next.
 */
#pragma once
// The shipped catalogue, loaded once per test suite (templates are read-only), and a fresh scene
// with the shared assembly and scene state reset for every test.
#include "assembly/PartCatalogue.h"
#include "assembly/PartComponentTypes.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        catalogue = ZelvarG::PartCatalogue::loadFile(ZelvarG::PartCatalogue::defaultPath(), loadError);
    }
    static void TearDownTestSuite() {
        catalogue.reset();
        ZelvarG::PartCatalogue::resetStatics();
        zelvar::PrefabLibrary::resetStatics();
    }

    void SetUp() override {
        // A failed assertion here makes gtest skip the test body, and loadError tells why the
        // catalogue is missing.
        ASSERT_TRUE(catalogue) << loadError;
        ZelvarG::CallScene::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        zelvar::Time::resetStatics();
        scene = std::make_unique<zelvar::Scene>("catalogue test");
    }
    void TearDown() override {
        // The scene goes first, so whatever its objects write to the statics while being destroyed
        // is cleared by the resets below.
        scene.reset();
        ZelvarG::CallScene::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        ZelvarG::pipeManager::resetStatics();
    }

    /// An instance of the named catalogue part in the test scene.
    zelvar::SceneObject* make(const std::string& name, zelvar::SceneObject* parent = nullptr) {
        // The name is compared as well, since an index alone does not prove a match.
        const int k = catalogue->indexOf(name);
        EXPECT_EQ(catalogue->part(std::size_t(k))->name, name) << "no catalogue part " << name;
        return scene->instantiate(*catalogue->part(std::size_t(k)), parent);
    }
    static ZelvarG::VABMode* vab(const zelvar::SceneObject* o) { return o->getComponent<ZelvarG::VABMode>(); }

    // Read in binary, so line endings reach the caller unchanged.
    static std::string shippedText() {
        std::ifstream in(ZelvarG::PartCatalogue::defaultPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static inline std::shared_ptr<ZelvarG::PartsList> catalogue;
    static inline std::string loadError;
    std::unique_ptr<zelvar::Scene> scene;
};
