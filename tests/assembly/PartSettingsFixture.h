#pragma once
// The assembly building with the shipped catalogue, the resize bar and the piping overlay on a
// 1280 x 720 canvas with an event system, the camera looking at the parts from the front, and
// pointer input fed by hand.
#include "assembly/AssemblyFixture.h"
#include "assembly/PartCatalogue.h"
#include "assembly/PartsList.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFixture.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/PartSettingsUi.h"

#include <memory>
#include <string>

class PartSettingsTest : public AssemblyTest {
protected:
    using T = zelvar::InputEvent::Type;

    void SetUp() override {
        AssemblyTest::SetUp();
        resetInterfaceState();
        zelvar::ui::Canvas::resetStatics();
        zelvar::ui::EventSystem::resetStatics();
        ZelvarG::pipeManager::resetStatics();
        ZelvarG::CallScene::VABMode = true;
        std::string error;
        // Each test loads its own catalogue: the prefab library holding the templates is reset
        // with the scene.
        catalogue = ZelvarG::PartCatalogue::loadFile(ZelvarG::PartCatalogue::defaultPath(), error);
        ASSERT_TRUE(catalogue) << error;
        core->Parts = catalogue;
        cameraObject->tag = "MainCamera";
        placeCamera({0, 1.5f, -6}, {0, 1, 0});

        canvas = zelvar::ui::DefaultControls::canvas(*scene);
        zelvar::ui::DefaultControls::eventSystem(*scene);
        settings = ZelvarG::buildPartSettingsBar(*scene, canvas, *core);
        overlay = ZelvarG::buildPipingSystem(*scene, canvas);
        core->PipingSystem = overlay;
        core->pipeRep = overlay->child(2);
        bar = core->AdaptableSettingsBar.get();
    }
    void TearDown() override {
        AssemblyTest::TearDown();
        resetInterfaceState();
        ZelvarG::pipeManager::resetStatics();
    }

    /// A catalogue part under "Construction" with the given id.
    zelvar::SceneObject* part(const std::string& name, zelvar::Vec3 pos, int id) {
        const int k = catalogue->indexOf(name);
        zelvar::SceneObject* t = catalogue->part(std::size_t(k));
        EXPECT_EQ(t->name, name);
        zelvar::SceneObject* o = scene->instantiate(*t, construction, pos, zelvar::Quat::identity());
        vab(o)->id = id;
        return o;
    }
    /// Selects a part by a tap, as the tools do.
    void tap(zelvar::SceneObject* p) {
        core->selectedFixed = true;
        core->Select(p);
    }

    zelvar::ui::InputField* field(int row) const { return bar->child(size_t(row))->child(0)->getComponent<zelvar::ui::InputField>(); }
    zelvar::ui::Slider* slider(int row) const { return bar->child(size_t(row))->child(1)->getComponent<zelvar::ui::Slider>(); }

    static zelvar::InputEvent mouse(T type, zelvar::Vec2 at) {
        zelvar::InputEvent e;
        e.type = type;
        e.position = at;
        return e;
    }
    static zelvar::InputEvent typed(const std::string& s) {
        zelvar::InputEvent e;
        e.type = T::Text;
        e.text = s;
        return e;
    }
    void frame(std::initializer_list<zelvar::InputEvent> events = {}) {
        for (const auto& e : events) zelvar::Input::queueEvent(e);
        frames(1);
    }
    /// The centre of an interface element on the screen [px].
    static zelvar::Vec2 centreOf(const zelvar::SceneObject* o) {
        return o->getComponent<zelvar::ui::RectTransform>()->screenRect().center();
    }
    void click(zelvar::Vec2 at) {
        frame({mouse(T::MouseMove, at), mouse(T::MouseDown, at)});
        frame({mouse(T::MouseUp, at)});
    }
    zelvar::Vec2 screenOf(zelvar::Vec3 world) const {
        const zelvar::Vec3 s = camera->worldToScreenPoint(world);
        return {s.x, s.y};
    }

    std::shared_ptr<ZelvarG::PartsList> catalogue;
    zelvar::SceneObject* canvas = nullptr;
    zelvar::SceneObject* settings = nullptr;
    zelvar::SceneObject* overlay = nullptr;
    zelvar::SceneObject* bar = nullptr;
};
