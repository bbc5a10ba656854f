#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/JsonRecord.h"

#include <string>
#include <vector>

namespace zelvar {
class AudioSource;
class MeshRenderer;
class ParticleEmitter;
class RigidBody;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class PartGravity;
class VABMode;
class pipeManager;

/// An engine part: started and stopped by its activation request, it draws its propellant from
/// the containers it is joined to, pushes the craft at the engine node and drives its flame,
/// exhaust, smoke, sound and nozzle glow from the power it delivers. A solid booster runs at
/// full power once lit and cannot be stopped.
class RocketEngine : public zelvar::Component {
public:
    ~RocketEngine() override;

    bool SRB = false;
    /// Compound the engine burns (a container formula).
    std::string FuelType = "C";
    /// The nozzle heats and glows while the engine fires.
    bool NoCooling = false;
    /// Nozzle renderer; its own material copy carries the glow ("_Intensity").
    zelvar::Ref<zelvar::MeshRenderer> Nozzle;
    zelvar::Ref<zelvar::RigidBody> rocket;
    bool EngineOn = false;
    /// Force at power 1 [N]; a liquid engine's power is at most 0.1 (the throttle / 10).
    float Thrust = 0.0f;
    zelvar::Ref<zelvar::SceneObject> flame;
    zelvar::Ref<zelvar::ParticleEmitter> exhaust;
    zelvar::Ref<zelvar::ParticleEmitter> smoke;
    /// Exhaust intensity shows as particle lifetime (true) or start alpha (false).
    bool changeExhaustLifeTime = true;
    zelvar::Ref<zelvar::AudioSource> sound;
    /// Power setting: the throttle command, 1 for a solid booster.
    float Power = 0.0f;
    /// Power delivered in the last physics step (propellant fraction × Power).
    float totalPower = 0.0f;
    /// When set, thrust acts along this node's up axis.
    zelvar::Ref<zelvar::SceneObject> Gimbal;
    /// Delivered power to flame intensity.
    int particleintensity = 1;
    /// Demand at power 1 from each joined container [mol/s].
    float FlowRate = 250.0f;
    zelvar::Ref<VABMode> vab;
    /// Nozzle glow level.
    float temperature = 0.0f;
    /// Level the nozzle glow tends to while the engine fires at full intensity.
    float FireIntensity = 0.0f;
    /// From the main camera, as last measured [m].
    float distToCamera = 0.0f;

    void StartEngine();
    void StopEngine();
    /// One physics step of a running engine.
    void EngineFiring();
    /// Sound, flame, exhaust and smoke for a flame intensity.
    void SetFlameParticles(float Intensity);

    void start() override;
    void update() override;
    void fixedUpdate() override;

    ZELVAR_FIELDS(SRB, FuelType, NoCooling, Thrust, changeExhaustLifeTime, particleintensity, FlowRate, FireIntensity)

private:
    struct Source {
        int id = 0;
        zelvar::Ref<pipeManager> pm;
        bool found = false;
    };
    /// Re-resolves the joined containers when the craft changed since the last step.
    void resolveSources(zelvar::SceneObject& craft);
    PartGravity* craftBody() const;

    std::vector<Source> sources_;
    zelvar::Ref<zelvar::SceneObject> sourcesCraft_;
    std::size_t sourcesChildCount_ = 0;
    std::size_t sourcesEntries_ = 0;
    /// Template FireIntensity, restored at every start.
    float fireTemplate_ = -1.0f;
    /// Flame intensity of the last step, clamped to 0..1: the nozzle heats by it.
    float heat_ = 0.0f;
};

} // namespace ZelvarG
