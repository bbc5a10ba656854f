/*
 * Turns a released tap into an action on a craft part. lateUpdate filters the release and casts a
 * ray through the pointer, then Tap finds the part that was hit and either sets its
 * ActivationClick or moves the focus to its craft. The request is only a flag; the part's own
 * components act on it and clear it.
 */
#include "partbehaviours/ActivatePart.h"

#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"

namespace ZelvarG {

using namespace zelvar;

namespace {
// The flight body asks every physics step; the node is looked up by name once per scene.
Ref<ActivatePart> cached;
const Scene* cachedScene = nullptr;
} // namespace

ActivatePart::~ActivatePart() = default;

uint32_t ActivatePart::partLayers(const Scene& scene) {
    // A scene without the node leaves the cache empty, so each call searches again and returns
    // layer 13, the same as AllowedLayer's default.
    ActivatePart* a = cached.get();
    if (!a || cachedScene != &scene) {
        a = nullptr;
        if (SceneObject* o = scene.find("ActivatePart")) a = o->getComponent<ActivatePart>();
        cached = a;
        cachedScene = &scene;
    }
    return a ? a->AllowedLayer : (1u << 13);
}

bool ActivatePart::Tap(SceneObject* hitObject) {
    if (!hitObject) return false;
    Log::debug("Atingiu");
    // The collider may sit on the part itself or on a direct child of it; anything nested deeper
    // finds no VABMode and the tap does nothing.
    SceneObject* part = hitObject->getComponent<VABMode>() ? hitObject : hitObject->parent();
    VABMode* v = part ? part->getComponent<VABMode>() : nullptr;
    if (!v) return false;
    SceneObject* craft = part->parent();
    if (v->stageable && craft && craft == RocketManagement::RocketFocused.get()) {
        Log::debug("Requiriu");
        v->ActivationClick = true;
        if (auto* s = getComponent<AudioSource>()) s->play();
        Device::vibrate(50, 25);
        return true;
    }
    // Stageable or not, a part of another craft only passes the focus here, so firing it takes a
    // second tap.
    if (craft && craft != RocketManagement::RocketFocused.get()) {
        RocketManagement::RocketFocused = craft->ref();
        Device::vibrate(50, 25);
        if (SceneObject* notice = TransferredSpaceCraft.get()) {
            notice->setActive(true);
            if (auto* s = notice->getComponent<AudioSource>()) s->play();
        }
        return true;
    }
    return false;
}

void ActivatePart::lateUpdate() {
    if (!Input::getMouseButtonUp(0) || CallScene::GamePaused || Input::touchCount() > 1 ||
        LoadRocket::ViewMode == LoadRocket::ViewModes::Map)
        return;
    // A release that ends a press on a control is the control's.
    if (UITouched::UIT || UITouched::UITD) return;
    Log::debug("Clicou");
    Camera* cam = Camera::main();
    if (!cam) return;
    const Ray ray = cam->screenPointToRay(Input::mousePosition());
    RaycastHit hit;
    if (!Physics::raycast(*scene(), ray.origin, ray.direction, hit, 100.0f, AllowedLayer)) return;
    Tap(hit.object);
}

} // namespace ZelvarG
