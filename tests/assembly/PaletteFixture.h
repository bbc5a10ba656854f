/*
 * Drives the assembly interface from pointer to parts: a test queues events, runs whole frames and
 * reads the parts, links and buttons that result. SetUp registers build() as a scene and lets the
 * scene manager load it, which fills the fixture's pointers. Much of what lies behind is static
 * state, so resetShared() runs before and after every test. The touch flag sends the same gestures
 * as a finger or as the mouse.
 */
#pragma once
// The assembly building as the player meets it: the shipped catalogue (loaded once per suite),
// the core running its frame step, the palette and the trash can on a canvas with the real
// event system, a floor, a camera, and pointer input fed frame by frame.
#include "assembly/ChangePartSelection.h"
#include "assembly/PInstantiate.h"
#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "assembly/TrashCanRAU.h"
#include "assembly/VABMode.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PointerOverInterface.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "scenes/PaletteUi.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

class PaletteTest : public ::testing::Test {
protected:
    using T = zelvar::InputEvent::Type;

    static void SetUpTestSuite() {
        // Clears whatever another suite in the same process may have left before the catalogue is
        // loaded.
        zelvar::PrefabLibrary::resetStatics();
        catalogue = ZelvarG::PartCatalogue::loadFile(ZelvarG::PartCatalogue::defaultPath(), loadError);
    }
    static void TearDownTestSuite() {
        catalogue.reset();
        ZelvarG::PartCatalogue::resetStatics();
        zelvar::PrefabLibrary::resetStatics();
    }

    void SetUp() override {
        ASSERT_TRUE(catalogue) << loadError;
        // Has to come before the settings below, since it resets the same time, audio, frame loop
        // and scene statics.
        resetShared();
        // Fixes a frame at 0.02 s whatever the machine's speed. hold() counts on this number:
        // hold(0.1f) runs int(5 + 0.5) = 5 frames, so the two must change together.
        zelvar::Time::forcedFrameTime = 0.02f;
        auto device = std::make_unique<zelvar::NullAudioDevice>();
        zelvar::AudioSystem::setDevice(std::move(device));
        // The loop gets the address of a member, so TearDown has to reset the loop before the
        // fixture is destroyed.
        zelvar::FrameLoop::addHook(&input);
        zelvar::FrameLoop::addHook(&zelvar::AudioSystem::frameHook());
        // Set ahead of the load, so the scene's objects find it from their first frame.
        ZelvarG::CallScene::VABMode = true;
        // The callback captures this and must not outlive the test; TearDown resets the scene
        // manager for that reason.
        zelvar::SceneManager::registerScene("PaletteTest", [this](zelvar::Scene& s) { build(s); });
        ASSERT_TRUE(zelvar::SceneManager::loadScene("PaletteTest"));
        // Valid only after the load. build() gets its scene as an argument because this member is
        // not yet set while it runs.
        scene = zelvar::SceneManager::activeScene();
        frames(1); // the palette makes its buttons and the canvas lays them out
    }
    void TearDown() override {
        zelvar::SceneManager::resetStatics();
        resetShared();
    }
    // A new static that the core, the palette or the input path relies on belongs in this list, or
    // its value carries over into the next test.
    static void resetShared() {
        zelvar::SceneManager::resetStatics();
        zelvar::FrameLoop::resetStatics();
        zelvar::Time::resetStatics();
        zelvar::Input::resetStatics();
        zelvar::PointerOverInterface::resetStatics();
        zelvar::ui::UiSystem::resetStatics();
        zelvar::Screen::resetStatics();
        zelvar::Device::resetStatics();
        zelvar::AudioSystem::resetStatics();
        ZelvarG::CallScene::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        ZelvarG::UITouched::resetStatics();
        ZelvarG::ChangePartSelection::resetStatics();
    }

    // Order matters: the core and its catalogue must be ready before buildPalette, which takes the
    // core by reference.
    void build(zelvar::Scene& s) {
        construction = s.createObject("Construction");
        // The floor's collider sits on the construction object itself, which is also the parent of
        // the parts made by place().
        construction->addComponent<zelvar::MeshCollider>()->setSharedMesh(zelvar::MeshBuilder::plane(200, 200));
        zelvar::SceneObject* rig = s.createObject("CameraRig");
        cameraObject = s.createObject("Main Camera", rig);
        cameraObject->tag = "MainCamera";
        // Tests turn world points into screen points through this view, so moving the camera
        // shifts where their presses land.
        cameraObject->setPosition({0, 6, -10});
        cameraObject->lookAt({0, 1, 0});
        camera = cameraObject->addComponent<zelvar::Camera>();
        s.createObject("Touch routing")->addComponent<ZelvarG::UITouched>();

        zelvar::SceneObject* coreObject = s.createObject("RAUCore");
        // The preview is the core's child and starts hidden, with a filter and a renderer but no
        // mesh yet.
        zelvar::SceneObject* preview = s.createObject("ConnectionPreview", coreObject);
        preview->addComponent<zelvar::MeshFilter>();
        preview->addComponent<zelvar::MeshRenderer>();
        preview->setActive(false);
        core = coreObject->addComponent<ZelvarG::RAUCore>();
        core->Parts = catalogue;
        core->Highlight = std::make_shared<zelvar::Material>("highlight");
        core->ConnectionIcon = s.createObject("ConnectionIcon");
        core->AdaptableSettingsBar = s.createObject("AdaptableSettingsBar");

        zelvar::ui::DefaultControls::eventSystem(s);
        zelvar::SceneObject* canvas = zelvar::ui::DefaultControls::canvas(s);
        palette = ZelvarG::buildPalette(s, canvas, *core)->getComponent<ZelvarG::ChangePartSelection>();
        trashRoot = ZelvarG::buildTrashCan(s, canvas);
    }

    // --- catalogue parts placed by hand ---------------------------------------------------------
    /// An instance of the named catalogue part standing on the floor at (x, z), with the given id.
    zelvar::SceneObject* place(const std::string& name, int id, zelvar::Vec3 at) {
        const int k = catalogue->indexOf(name);
        // An index alone does not prove the right part was found. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_EQ(catalogue->part(std::size_t(k))->name, name);
        zelvar::SceneObject* o = scene->instantiate(*catalogue->part(std::size_t(k)), construction);
        // Links refer to parts by id, so the caller must give each part a different one.
        vab(o)->id = id;
        // All three coordinates are used as given; the caller supplies the height at which the
        // part rests.
        o->setPosition(at);
        return o;
    }
    // Writes both sides without looking for an existing link. Linking the same pair twice leaves
    // duplicates, which linksConsistent() reports.
    static void link(zelvar::SceneObject* a, zelvar::SceneObject* b) {
        vab(a)->id_connected.push_back(vab(b)->id);
        vab(b)->id_connected.push_back(vab(a)->id);
    }
    static ZelvarG::VABMode* vab(const zelvar::SceneObject* o) { return o->getComponent<ZelvarG::VABMode>(); }
    std::vector<zelvar::SceneObject*> parts() const { return scene->findAllWithTag("RocketPart"); }
    // Names need not be unique: the first match wins, and null means no such part.
    zelvar::SceneObject* partNamed(const std::string& name) const {
        for (auto* p : parts())
            if (p->name == name) return p;
        return nullptr;
    }
    bool lists(const zelvar::SceneObject* o, int id) const {
        const auto& l = vab(o)->id_connected;
        return std::find(l.begin(), l.end(), id) != l.end();
    }
    /// Links symmetric, no self link, no duplicates, no link to a missing part.
    ::testing::AssertionResult linksConsistent() const {
        auto all = parts();
        // Every entry is checked from its own side. If part 1 lists 2 but part 2 does not list 1,
        // the visit to part 1 reports that 2 misses it.
        for (auto* p : all) {
            std::set<int> seen;
            for (int id : vab(p)->id_connected) {
                if (id == vab(p)->id) return ::testing::AssertionFailure() << p->name << " lists itself";
                // insert() returns false in second when the id was already in the set.
                if (!seen.insert(id).second) return ::testing::AssertionFailure() << p->name << " lists " << id << " twice";
                auto it = std::find_if(all.begin(), all.end(), [&](auto* q) { return vab(q)->id == id; });
                // Must come before the symmetry check, which dereferences the iterator.
                if (it == all.end()) return ::testing::AssertionFailure() << p->name << " lists missing " << id;
                if (!lists(*it, vab(p)->id)) return ::testing::AssertionFailure() << (*it)->name << " misses " << p->name;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // --- the interface ------------------------------------------------------------------------
    zelvar::SceneObject* grid(int tab) const { return palette->ItemsGrid->child(std::size_t(tab)); }
    std::vector<std::string> buttonNames(int tab) const {
        std::vector<std::string> out;
        for (auto* b : grid(tab)->children()) out.push_back(b->name);
        return out;
    }
    zelvar::SceneObject* button(int tab, const std::string& name) const {
        for (auto* b : grid(tab)->children())
            if (b->name == name) return b;
        // Records the failure and carries on, so the caller still receives null.
        ADD_FAILURE() << "no button " << name << " in tab " << tab;
        return nullptr;
    }
    // Meaningful only once the canvas has laid out its children, which is why SetUp runs a frame.
    static zelvar::Vec2 centre(const zelvar::SceneObject* o) {
        return o->getComponent<zelvar::ui::RectTransform>()->screenRect().center();
    }
    // Drops the depth, so a point hidden behind another part yields the same position as the part
    // in front.
    zelvar::Vec2 screen(zelvar::Vec3 world) const {
        const zelvar::Vec3 s = camera->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    zelvar::SceneObject* trashCan() const { return trashRoot->child(0); }

    // --- pointer input: the mouse's left button or finger 0 -------------------------------------
    zelvar::InputEvent event(T type, zelvar::Vec2 at) const {
        zelvar::InputEvent e;
        e.type = type;
        e.position = at;
        return e;
    }
    void frame(std::initializer_list<zelvar::InputEvent> events = {}) {
        // Everything queued by one call is handled in the same frame, in this order.
        for (const auto& e : events) zelvar::Input::queueEvent(e);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) zelvar::FrameLoop::runFrame(0.0f);
    }
    void press(zelvar::Vec2 at) {
        // A finger arrives together with its position, while the mouse is first moved there and
        // then pressed, within one frame.
        if (touch) frame({event(T::TouchDown, at)});
        else frame({event(T::MouseMove, at), event(T::MouseDown, at)});
    }
    void moveTo(zelvar::Vec2 at) { frame({event(touch ? T::TouchMove : T::MouseMove, at)}); }
    void release(zelvar::Vec2 at) {
        if (touch) frame({event(T::TouchUp, at)});
        else frame({event(T::MouseMove, at), event(T::MouseUp, at)});
    }
    /// Held still for `seconds` more (whole frames).
    void hold(float seconds) { frames(int(seconds / 0.02f + 0.5f)); }
    /// Slides the held pointer from `a` to `b` over `steps` frames.
    void slide(zelvar::Vec2 a, zelvar::Vec2 b, int steps) {
        // Starts one step past a and ends exactly on b: four steps stop at 1/4, 1/2, 3/4 and the
        // whole way. Zero steps send nothing.
        for (int i = 1; i <= steps; ++i) moveTo(a + (b - a) * (float(i) / float(steps)));
    }

    static inline std::shared_ptr<ZelvarG::PartsList> catalogue;
    static inline std::string loadError;

    // Read anew for every event, so it must not change between a press and its release.
    // Parameterised fixtures set it from GetParam().
    bool touch = false;
    zelvar::InputSystem input;
    // This pointer and the ones below belong to the loaded scene and are not to be used after
    // TearDown.
    zelvar::Scene* scene = nullptr;
    zelvar::SceneObject* construction = nullptr;
    zelvar::SceneObject* cameraObject = nullptr;
    zelvar::Camera* camera = nullptr;
    ZelvarG::RAUCore* core = nullptr;
    ZelvarG::ChangePartSelection* palette = nullptr;
    zelvar::SceneObject* trashRoot = nullptr;
};

// The tolerance applies to each axis separately and not to the distance between the points.
inline void expectNear(zelvar::Vec3 a, zelvar::Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

/// Names the touch/mouse instances of a parameterised pointer test.
inline std::string inputName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Touch" : "Mouse"; }
