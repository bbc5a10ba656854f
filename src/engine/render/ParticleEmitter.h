#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/RenderWorld.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar {

class Material;

enum class SimulationSpace { Local, World };

/// CPU particles drawn as camera-facing quads. They leave the object's +z inside a cone.
/// Changes to the start values apply to particles emitted from then on.
class ParticleEmitter : public Component {
public:
    bool playOnAwake = true;
    bool loop = true;
    /// Length of one emission cycle when not looping [s].
    float duration = 5.0f;
    /// Particles per second.
    float rateOverTime = 10.0f;
    float startLifetime = 2.0f; ///< [s]
    float startSpeed = 5.0f;    ///< [m/s]
    float startSize = 1.0f;     ///< [m]
    Rgba startColor = Rgba::white();
    /// Colour at the end of a life, multiplied in gradually (white keeps the start colour).
    Rgba endColor = Rgba::white();
    /// Size at the end of a life as a multiple of the start size.
    float endSizeScale = 1.0f;
    /// Half angle of the emission cone [deg]; 0 emits straight along +z.
    float coneAngle = 15.0f;
    /// Particles start on a disc of this radius [m].
    float coneRadius = 0.0f;
    /// Multiple of the standard gravity (9.81 m/s² down) acting on the particles.
    float gravityModifier = 0.0f;
    /// Local particles move with the object; world particles stay where they were emitted.
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    /// nullptr draws with the standard particle material.
    std::shared_ptr<Material> material;

    struct Particle {
        Vec3 position; ///< in the simulation space
        Vec3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        Rgba color;
    };

    void play();
    /// Stops emitting; live particles fade out unless `clearParticles`.
    void stop(bool clearParticles = false);
    void clear() { particles_.clear(); }
    /// Emits `count` particles at once.
    void emit(int count);
    bool isEmitting() const { return emitting_; }
    /// Emitting or still showing particles.
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Advances the simulation by dt [s] (update() does this with the frame time).
    void simulate(float dt);
    /// A particle's position in world space.
    Vec3 worldPosition(const Particle& p) const;

    void awake() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderWorld;
    float random01();
    void spawnOne();
    RenderSlot slot_;
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float emitDebt_ = 0.0f;
    float cycleTime_ = 0.0f;
    uint32_t rng_ = 0;
};

} // namespace zelvar
