// The build tool of the assembly core: taking parts from the palette, picking up, tapping and
// placing parts, the information panel, and deleting parts.
#include "assembly/PartsList.h"
#include "assembly/RadialSymmetry.h"
#include "assembly/RAUCore.h"
#include "assembly/TouchCamera.h"
#include "assembly/VABMode.h"
#include "craft/Utility.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/TranslationManager.h"
#include "shell/UITouched.h"

#include <cmath>

namespace ZelvarG {

using zelvar::Input;
using zelvar::SceneObject;
using zelvar::Vec2;

namespace {

/// Pixels the pointer may wander and still count as a tap or a hold.
constexpr float kStillDistance = 10.0f;
constexpr float kCreateDelay = 0.1f;  ///< [s]
constexpr float kPickUpDelay = 0.3f;  ///< [s]
constexpr float kTapOrInfo = 0.5f;    ///< [s]
/// A part fresh from the palette shows this far above the finger [px].
constexpr float kLift = 150.0f;
/// Depth at which a new part is held when the camera rig gives none [m].
constexpr float kDefaultDepth = 10.0f;

bool pressBegan() {
    if (Input::touchCount() > 0 && Input::getTouch(0).phase == zelvar::TouchPhase::Began) return true;
    return Input::getMouseButtonDown(0);
}

bool pressReleased() {
    if (Input::touchCount() > 0) {
        const auto ph = Input::getTouch(0).phase;
        if (ph == zelvar::TouchPhase::Ended || ph == zelvar::TouchPhase::Canceled) return true;
    }
    return Input::getMouseButtonUp(0);
}

void play(const zelvar::Ref<zelvar::AudioSource>& s) {
    if (s) s->play();
}

VABMode* partOf(const SceneObject* o) { return o ? o->getComponent<VABMode>() : nullptr; }

} // namespace

bool RAUCore::pointerHeld() {
    if (Input::touchCount() > 0) {
        const auto ph = Input::getTouch(0).phase;
        return ph != zelvar::TouchPhase::Ended && ph != zelvar::TouchPhase::Canceled;
    }
    return Input::getMouseButton(0);
}

bool RAUCore::overInterface() const {
    if (UITouched::UIT) return true;
    // The touch flags follow only a held mouse button, so in the frame the button comes up they
    // say "not over the interface" even above a button; ask the interface itself then.
    return Input::touchCount() == 0 && Input::getMouseButtonUp(0) && UITouched::IsPointerOverUIObject();
}

void RAUCore::BuildTool() {
    const bool began = pressBegan();
    const bool released = pressReleased();
    const bool held = pointerHeld();
    const bool overUi = overInterface();

    if (began) {
        touchTime = 0.0f;
        const Vec2 screen = Input::touchCount() > 0 ? Input::getTouch(0).position : Input::mousePosition();
        initialPointerPos = screen + plusPointerPos;
    } else if (held) {
        touchTime += zelvar::Time::deltaTime;
    }
    const float moved = (pointerPos - initialPointerPos).magnitude();

    if (NextInstantiate == 0) {
        // Taken as a tap, so a press that ends elsewhere leaves the part's links alone.
        if (began && !UITouched::LastUIT) {
            selectedFixed = true;
            TryToSelect();
            if (!SelectedObject) selectedFixed = false;
        }
        if (released && SelectedObject) Eraser();
        return;
    }

    if (NextInstantiate > 0 && held && touchTime > kTapOrInfo && overUi) ShowItem(NextInstantiate - 1);

    if (!SelectedObject && held && !overUi && touchTime > kPickUpDelay && moved < kStillDistance) TryToSelect();

    if (SelectedObject && !selectedFixed) {
        if (held) {
            const bool fromPalette = plusPointerPos.y == kLift;
            if (!(overUi && UITouched::UITD && !fromPalette)) {
                FindConnection();
                MoveObject();
            }
        }
        if (released) {
            if (overUi || UITouched::LastUIT) {
                DestroySelectedObject();
            } else {
                // On the side of another part, the part comes with its radial copies.
                SceneObject* dropped = SelectedObject.get();
                zelvar::Ref<SceneObject> target = sOConnectedTo;
                const bool side = SelectedObjectConnection == SelectedObjectConnectionTypes::Face && target &&
                                  partOf(target.get()) && std::fabs(hitNormal.y) <= 0.3f;
                if (SelectedObjectConnection != SelectedObjectConnectionTypes::NoConnection) CreateSideConnection();
                Deselect();
                if (dropped && side) RadialSymmetry::PlaceSet(*scene(), *dropped, *target);
            }
        }
    } else if (released && !overUi && !UITouched::UITD && touchTime < kTapOrInfo && moved < kStillDistance) {
        // A press that began on the interface is the interface's, also when the control it
        // closed is gone by the release.
        selectedFixed = true;
        TryToSelect();
        if (!SelectedObject) selectedFixed = false;
    }

    if (ConnectionIcon)
        ConnectionIcon->setActive(SelectedObject &&
                                  SelectedObjectConnection != SelectedObjectConnectionTypes::NoConnection);

    if (AdaptableSettingsBar) {
        bool show = false;
        if (NextInstantiate > 0 && Parts)
            if (VABMode* t = partOf(Parts->part(std::size_t(NextInstantiate - 1)))) {
                show = t->adaptModel;
                // A bar never filled shows the chosen part's own size rather than nothing.
                if (show && !SelectedObject && !AdaptableSettingsFilled()) SetAdaptableSettings(t->Width, t->Height);
            }
        if (VABMode* s = partOf(SelectedObject.get())) show = show || s->adaptModel;
        AdaptableSettingsBar->setActive(show);
    }

    // A part chosen on the palette while another sits selected in place: that one lets go, so
    // the new one comes out under the pointer.
    if (NextInstantiate > 0 && SelectedObject && selectedFixed && held && !overUi && UITouched::UITD &&
        touchTime > kCreateDelay)
        Deselect();
    if (held && !overUi && !SelectedObject && touchTime > kCreateDelay) InstantiatePart();
}

void RAUCore::InstantiatePart() {
    if (NextInstantiate <= 0 || !Parts) return;
    const SceneObject* source = Parts->part(std::size_t(NextInstantiate - 1));
    SceneObject* construction = scene()->find("Construction");
    if (!source || !construction) return;
    play(InstantiateSound);
    SceneObject* part = scene()->instantiate(*source, construction);
    part->name = source->name;
    VABMode* vm = partOf(part);
    if (vm) vm->id = Utility::Utility::generateID(*scene());

    SelectedObject = part;
    objectSelected = true;
    selectedFixed = false;
    if (SceneObject* col = part->child(0)) col->setLayer(kIgnoredLayer);
    // This frame's pointer was read without the lift; add it so the part appears above the finger at once.
    pointerPos += Vec2{0, kLift} - plusPointerPos;
    plusPointerPos = {0, kLift};

    oSInitPos = kDefaultDepth;
    if (zelvar::Camera* cam = zelvar::Camera::main())
        if (SceneObject* rig = cam->object()->parent())
            if (auto* tc = rig->getComponent<TouchCamera>(); tc && tc->enabled())
                oSInitPos = -cam->object()->localPosition().z;
    basePosition = zelvar::Vec3::zero();
    SelectedObjectConnection = SelectedObjectConnectionTypes::NoConnection;

    if (vm) {
        vm->IndividualHighlight = Highlight ? std::make_shared<zelvar::Material>(*Highlight) : nullptr;
        if (vm->hasCollisionMesh()) {
            SceneObject* col = vm->collisionChild();
            auto* filter = col->getComponent<zelvar::MeshFilter>();
            if (!filter) filter = col->addComponent<zelvar::MeshFilter>();
            filter->mesh = col->getComponent<zelvar::MeshCollider>()->sharedMesh();
            auto* renderer = col->getComponent<zelvar::MeshRenderer>();
            if (!renderer) renderer = col->addComponent<zelvar::MeshRenderer>();
            renderer->setMaterial(vm->IndividualHighlight);
        }
    }
    ChangeAdaptablePart();
    MoveObject();
    RefreshFairingVisibility();
}

void RAUCore::ShowItem(int Part) {
    if (!ViewItem || !Parts || Part < 0 || !Parts->part(std::size_t(Part))) return;
    const std::size_t k = std::size_t(Part);
    ViewItem->setActive(true);
    if (SceneObject* labels = ViewItem->child(0)) {
        auto set = [&](std::size_t i, const std::string& s) {
            if (SceneObject* o = labels->child(i))
                if (auto* t = o->getComponent<zelvar::ui::Text>()) t->text = s;
        };
        // Names are translated for display only, once per part shown (the table is read anew
        // at every translation); the catalogue keeps the names the files use.
        followLanguage();
        if (shownItem_ != Part) {
            shownItem_ = Part;
            shownName_ = TranslationManager::Translate(Parts->part(k)->name);
            shownMass_ = Parts->massLine(k);
            const std::string english = "Mass: ";
            if (shownMass_.rfind(english, 0) == 0)
                shownMass_ = TranslationManager::Translate(english) + shownMass_.substr(english.size());
        }
        set(0, shownName_);
        set(1, k < Parts->PartsDescription.size() ? Parts->PartsDescription[k] : std::string());
        set(2, shownMass_);
    }
    if (SceneObject* frame = ViewItem->child(1))
        if (SceneObject* o = frame->child(0))
            if (auto* img = o->getComponent<zelvar::ui::Image>())
                img->texture = Parts->sprite(k);
}

void RAUCore::Eraser() {
    if (overInterface()) return;
    SceneObject* chosen = SelectedObject.get();
    Deselect();
    selectedFixed = true;
    TryToSelect();
    SceneObject* now = SelectedObject.get();
    zelvar::Log::debug("Eraser Mode", now ? now->name : std::string("nothing"));
    if (!now) selectedFixed = false;
    else if (now != chosen) Deselect();
    else DestroySelectedObject();
}

void RAUCore::DestroySelectedObject() {
    SceneObject* s = SelectedObject.get();
    if (!s) return;
    RadialSymmetry::RemoveOthers(*scene(), *s); // a set goes as one
    idDisconnectAll();
    scene()->destroy(s);
    play(DeleteSound);
    sOConnectedTo.reset();
    Deselect();
}

} // namespace ZelvarG
