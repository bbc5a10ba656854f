/*
 * Casts a ray from the camera through the pointer each frame and lights the outline of the tagged
 * object it hits. prevController remembers which outline is lit, so a new target puts out the old
 * one first, and a miss puts it out too.
 */
#include "shell/Outline_Lookat.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "shell/Outline_Controller.h"

namespace ZelvarG {

void Outline_Lookat::update() {
    zelvar::Camera* c = cam.get();
    if (!c) return;
    const zelvar::Ray ray = c->screenPointToRay(zelvar::Input::mousePosition());
    zelvar::RaycastHit hit;
    if (zelvar::Physics::raycast(*scene(), ray.origin, ray.direction, hit, dist) && hit.object &&
        hit.object->compareTag("Interact")) {
        // A tagged object without a controller gives null here, so the old outline goes out and
        // none is lit.
        currentController = hit.object->getComponent<Outline_Controller>();
        if (!(currentController == prevController)) {
            if (Outline_Controller* prev = prevController.get()) prev->HideOutline();
            prevController.reset();
            if (Outline_Controller* cur = currentController.get()) cur->ShowOutline();
        }
        prevController = currentController;
    } else {
        if (Outline_Controller* prev = prevController.get()) prev->HideOutline();
        prevController.reset();
    }
}

} // namespace ZelvarG
