/*
 * Runs an engine part in flight. Activation requests are taken in update, which toggles EngineOn
 * through StartEngine and StopEngine; while it is set, fixedUpdate calls EngineFiring to draw
 * propellant, push the craft and pass the delivered power to SetFlameParticles. That leaves heat_
 * behind, from which update warms or cools the nozzle glow. In construction mode neither update
 * does anything.
 */
#include "partbehaviours/RocketEngine.h"

#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/TemplateValues.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"

#include <cmath>

namespace ZelvarG {

using namespace zelvar;

RocketEngine::~RocketEngine() = default;

PartGravity* RocketEngine::craftBody() const {
    SceneObject* craft = object()->parent();
    return craft ? craft->getComponent<PartGravity>() : nullptr;
}

void RocketEngine::start() {
    if (!CallScene::VABMode) {
        // Without its own copy, the glow written in update would show on every renderer sharing
        // the material.
        if (MeshRenderer* nozzle = Nozzle.get(); nozzle && nozzle->material())
            nozzle->setMaterial(std::make_shared<Material>(*nozzle->material()));
    }
    sound = getComponent<AudioSource>();
    vab = getComponent<VABMode>();
    // A negative value means not yet captured. The template is taken once because StopEngine
    // overwrites FireIntensity with 0.
    if (fireTemplate_ < 0.0f) fireTemplate_ = FireIntensity;
}

void RocketEngine::StartEngine() {
    EngineOn = true;
    if (VABMode* v = vab.get()) v->Activated = true;
    if (AudioSource* s = sound.get()) s->play();
    Power = SRB ? 1.0f : LoadRocket::ThrottlePower;
    // A stop zeroes the glow target; a restart heats the nozzle again.
    if (fireTemplate_ >= 0.0f) FireIntensity = fireTemplate_;
}

void RocketEngine::StopEngine() {
    if (SRB) return;
    EngineOn = false;
    if (VABMode* v = vab.get()) v->Activated = false;
    // EngineOn must already be false here: only then does this call mute the sound, hide the flame
    // and zero heat_, instead of leaving a pilot flame.
    SetFlameParticles(0.0f);
    if (AudioSource* s = sound.get()) s->stop();
    FireIntensity = 0.0f;
    totalPower = 0.0f;
}

void RocketEngine::update() {
    if (CallScene::VABMode) return;
    if (VABMode* v = vab.get(); v && v->ActivationClick) {
        if (EngineOn)
            StopEngine();
        else
            StartEngine();
        // The request is used up even when a lit booster ignored it, so it is not tried again
        // every frame.
        v->ActivationClick = false;
    }
    if (NoCooling) {
        const float dt = Time::deltaTime;
        const float target = FireIntensity * heat_;
        // Works out as temperature + 0.25 * dt * (target - temperature), a slow approach to the
        // target. With dt 0.02, temperature 0 and target 1 the step gives 0.005.
        temperature = ((temperature + target * dt * 0.5f) + temperature * (1.0f - dt * 0.5f)) * 0.5f;
        if (MeshRenderer* nozzle = Nozzle.get())
            if (auto m = nozzle->material()) m->setFloat("_Intensity", temperature * 30.0f);
    }
}

void RocketEngine::fixedUpdate() {
    if (CallScene::VABMode || !EngineOn) return;
    EngineFiring();
}

// Keeps the containers found earlier, because searching all the craft's children for each id in
// every physics step would be costly. The list is rebuilt when the craft, its child count or the
// number of joined ids differs, or when a found container is gone or has moved to another craft.
void RocketEngine::resolveSources(SceneObject& craft) {
    const pipeManager* own = getComponent<pipeManager>();
    std::size_t entries = 0;
    if (own) {
        entries = own->connected_id.size();
        for (int id : own->endPipeOrigin_id) entries += id != 0 ? 1 : 0;
    }
    bool valid = sourcesCraft_.get() == &craft && craft.childCount() == sourcesChildCount_ && entries == sourcesEntries_;
    // Ids that led to no container do not invalidate the list; otherwise one such id would force a
    // rebuild in every step.
    if (valid)
        for (const Source& s : sources_)
            if (s.found && (!s.pm || s.pm->object()->parent() != &craft)) valid = false;
    if (valid) return;

    sources_.clear();
    sourcesCraft_ = craft.ref();
    sourcesChildCount_ = craft.childCount();
    sourcesEntries_ = entries;
    if (!own) return;
    for (int id : own->connected_id) sources_.push_back({id, {}, false});
    for (int id : own->endPipeOrigin_id)
        if (id != 0) sources_.push_back({id, {}, false});
    for (Source& s : sources_) {
        for (SceneObject* child : craft.children()) {
            const VABMode* part = child->getComponent<VABMode>();
            if (!part || part->id != s.id) continue;
            if (auto* pm = child->getComponent<pipeManager>()) {
                s.pm = pm;
                s.found = true;
            }
            break;
        }
    }
}

void RocketEngine::EngineFiring() {
    SceneObject* craft = object()->parent();
    // Only the focused craft follows the throttle; a liquid engine on another craft keeps its last
    // Power.
    if (!SRB && craft && RocketManagement::RocketFocused.get() == craft) Power = LoadRocket::ThrottlePower;

    const std::string& partName = object()->name;
    const bool flowOk = TemplateValues::positive(FlowRate, partName, "RocketEngine.FlowRate");
    const bool thrustOk = TemplateValues::positive(Thrust, partName, "RocketEngine.Thrust");
    const bool powerOk = std::isfinite(Power);
    // At any simulation speed other than 1 the engine neither draws propellant nor pushes, though
    // it stays on.
    if (EngineOn && powerOk && Power > 0.0f && RocketManagement::SimulationTime == 1.0f && craft && flowOk) {
        float sum = 0.0f;
        resolveSources(*craft);
        const float rate = Power * FlowRate;
        // Each source is asked for the full rate, not a share of it. If two sources both return 1,
        // the sum 2 is clamped to 1 below, so at Power 0.1 totalPower is 0.1 and not 0.2.
        for (Source& s : sources_)
            if (pipeManager* pm = s.pm.get()) sum += pm->Use(FuelType, rate);
        if (!std::isfinite(sum)) {
            TemplateValues::reportOnce(partName + "/contents", partName + ": a joined container's contents are not a number; no thrust from them");
            sum = 0.0f;
        }
        // Looked up in each step, since the part may by now hang under a different craft.
        rocket = craft->getComponent<RigidBody>();
        totalPower = MathUtil::clamp01(sum) * Power;
        SceneObject* axis = Gimbal ? Gimbal.get() : object();
        const Vec3 d = axis->up();
        if (RigidBody* rb = rocket.get(); rb && thrustOk && totalPower > 0.0f)
            rb->addForceAtPosition(d * (totalPower * Thrust), object()->position());
        SetFlameParticles(totalPower * float(particleintensity));
    } else {
        // EngineOn is still set, so this leaves the small pilot flame showing rather than hiding
        // it.
        SetFlameParticles(0.0f);
        totalPower = 0.0f;
    }
}

void RocketEngine::SetFlameParticles(float Intensity) {
    if (!EngineOn) {
        if (AudioSource* s = sound.get()) s->volume = 0.0f;
        if (SceneObject* f = flame.get()) f->setActive(false);
        heat_ = 0.0f;
        return;
    }
    if (Camera* cam = Camera::main()) distToCamera = Vec3::distance(cam->object()->position(), object()->position());
    // Loudness falls linearly to silence at 200 m: intensity 0.1 heard from 50 m gives 2 * 0.1 *
    // 0.75 = 0.15.
    if (AudioSource* s = sound.get()) s->volume = 2.0f * Intensity * MathUtil::clamp01(1.0f - distToCamera / 200.0f);
    heat_ = MathUtil::clamp01(Intensity);
    if (SceneObject* f = flame.get()) {
        if (!f->activeSelf()) f->setActive(true);
        // The plume grows with the power it shows; a bare pilot flame at zero.
        f->setLocalScale({1.0f, 0.15f + 0.85f * heat_, 1.0f});
    }
    if (ParticleEmitter* e = exhaust.get()) {
        if (changeExhaustLifeTime)
            e->startLifetime = Intensity;
        else
            e->startColor = Rgba(1, 1, 1, Intensity);
    }
    if (ParticleEmitter* s = smoke.get()) {
        s->startLifetime = 3.0f * Intensity;
        const PartGravity* body = craftBody();
        const float at = body ? body->AT : 0.0f;
        // Smoke is clear up to an AT of 0.3 and opaque from about 0.97; 0.5 gives alpha 0.3.
        // Without a craft body AT counts as 0, so no smoke shows.
        s->startColor = Rgba(1, 1, 1, MathUtil::clamp01((at - 0.3f) * 1.5f));
    }
}

} // namespace ZelvarG
