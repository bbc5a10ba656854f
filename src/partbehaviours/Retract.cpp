/*
 * Turns a part's activation requests into a swing of two hinged objects between their normal and
 * extended angles. OpenPart and RetractPart only set the targets; update moves the current angles
 * towards them each frame, so a press in mid-swing simply reverses the motion from where it is.
 */
#include "partbehaviours/Retract.h"

#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Smoothing.h"
#include "shell/CallScene.h"

namespace ZelvarG {

using namespace zelvar;

Retract::~Retract() = default;

void Retract::awake() {
    // Target and current start equal, so nothing moves until the first press.
    targetAngle1 = currentAngle1 = normalAngle1;
    targetAngle2 = currentAngle2 = normalAngle2;
    vab = getComponent<VABMode>();
}

void Retract::OpenPart() {
    if (auto* s = getComponent<AudioSource>()) s->play();
    opened = true;
    targetAngle1 = extendAngle1;
    targetAngle2 = extendAngle2;
}

void Retract::RetractPart() {
    if (auto* s = getComponent<AudioSource>()) s->play();
    opened = false;
    targetAngle1 = normalAngle1;
    targetAngle2 = normalAngle2;
}

void Retract::update() {
    if (CallScene::VABMode) return;
    if (VABMode* v = vab.get(); v && v->ActivationClick) {
        if (!opened) {
            OpenPart();
            v->Activated = true;
        } else {
            RetractPart();
            v->Activated = false;
        }
        // Left set, the request would toggle the part again on the next frame.
        v->ActivationClick = false;
    }
    const float dt = Time::deltaTime;
    // A zero or negative time falls back to 1 s.
    const float smooth = time > 0.0f ? time : 1.0f;
    currentAngle1 = Smoothing::smoothDampAngle(currentAngle1, targetAngle1, refAngle1, smooth, dt);
    currentAngle2 = Smoothing::smoothDampAngle(currentAngle2, targetAngle2, refAngle2, smooth, dt);
    if (SceneObject* o = RetractObject1.get()) o->setLocalEulerAngles({currentAngle1, 180.0f, 0.0f});
    if (SceneObject* o = RetractObject2.get()) o->setLocalEulerAngles({currentAngle2, 180.0f, 0.0f});
}

} // namespace ZelvarG
