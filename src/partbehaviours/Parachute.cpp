/*
 * Runs a parachute from deployment to loss of its canopy. start saves the part's drag coefficient,
 * DeployParachute replaces it, and DestroyParachute puts it back. While the canopy is out, update
 * turns it against the motion each frame and drops it on a second request or when the speed leaves
 * its range.
 */
#include "partbehaviours/Parachute.h"

#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleEmitter.h"
#include "flight/PartGravity.h"
#include "partbehaviours/TemplateValues.h"
#include "shell/CallScene.h"

namespace ZelvarG {

using namespace zelvar;

Parachute::~Parachute() = default;

bool Parachute::canopyOut() const { return ParachuteDeployed && ParachuteCloth; }

void Parachute::start() {
    vab = getComponent<VABMode>();
    if (VABMode* v = vab.get()) beforeDeploymentDragCoefficient = v->DragCoefficient;
}

void Parachute::DeployParachute() {
    if (SceneObject* h = phatch.get()) h->setActive(false);
    if (SceneObject* c = ParachuteCloth.get()) c->setActive(true);
    if (auto* s = getComponent<AudioSource>()) s->play();
    if (!ParachuteDeployed && ParachuteCloth) ++openCanopies;
    ParachuteDeployed = true;
    float cd = afterDeploymentDragCoefficient;
    if (!TemplateValues::nonNegative(cd, object()->name, "Parachute.afterDeploymentDragCoefficient"))
        cd = beforeDeploymentDragCoefficient;
    if (VABMode* v = vab.get()) v->DragCoefficient = cd;
}

void Parachute::ParachuteDirection() {
    SceneObject* cloth = ParachuteCloth.get();
    if (!cloth) return;
    SceneObject* craft = object()->parent();
    const PartGravity* body = craft ? craft->getComponent<PartGravity>() : nullptr;
    const Vec3 v = body ? body->totalVelocity : Vec3();
    const float s = v.magnitude();
    const Vec3 back = (-v).normalized();
    if (back != Vec3()) cloth->setRotation(Quat::lookRotation(back, Vec3::up()));
    // The canopy lasts only between speeds 1 and 400. A craft without a PartGravity counts as
    // speed 0 and so loses it at once.
    if (s < 1.0f || s > 400.0f) DestroyParachute();
}

void Parachute::DestroyParachute() {
    SceneObject* cloth = ParachuteCloth.get();
    if (SceneObject* fx = DestroyParticles.get()) {
        if (cloth) fx->setRotation(cloth->rotation());
        fx->setActive(true);
        if (auto* e = fx->getComponent<ParticleEmitter>()) e->emit(30);
    }
    if (cloth) scene()->destroy(cloth);
    // Must come before the reset, because canopyOut tests the cloth reference. Once that is empty,
    // onDestroy does not lower the count a second time.
    if (canopyOut() && openCanopies > 0) --openCanopies;
    ParachuteCloth.reset();
    if (VABMode* v = vab.get()) v->DragCoefficient = beforeDeploymentDragCoefficient;
}

void Parachute::onDestroy() {
    if (canopyOut() && openCanopies > 0) --openCanopies;
}

void Parachute::update() {
    if (CallScene::VABMode) return;
    VABMode* v = vab.get();
    if (!v) return;
    if (!ParachuteDeployed && v->ActivationClick) {
        DeployParachute();
        v->Activated = true;
        // Cleared here so that the request that opened the canopy does not also cut it below.
        v->ActivationClick = false;
    }
    if (ParachuteDeployed && ParachuteCloth) {
        ParachuteDirection();
        // The cloth is tested again because ParachuteDirection may just have destroyed it.
        if (v->ActivationClick && ParachuteCloth) DestroyParachute();
    }
    // A spent parachute has nothing left to do with a request.
    if (ParachuteDeployed) v->ActivationClick = false;
}

} // namespace ZelvarG
