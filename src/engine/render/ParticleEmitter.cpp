/*
 * Moves particles on the CPU and spawns new ones from a fractional debt that grows with time.
 * update() feeds the frame time to simulate(), which ages and moves the live particles, drops the
 * dead and then emits; emit() reaches the same spawnOne() directly, whether or not the emitter is
 * playing. Positions and velocities stay in the simulation space chosen at spawn, and
 * worldPosition() converts them on reading.
 */
#include "engine/render/ParticleEmitter.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <cmath>

namespace zelvar {

// Xorshift would stay at 0 for good, so 0 can mark a stream not yet seeded. The top 24 bits fit a
// float exactly, so the result stays below 1.
float ParticleEmitter::random01() {
    if (rng_ == 0) rng_ = Random::nextStreamSeed(); // its own stream: effects never shift the game's
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::awake() {
    if (playOnAwake) play();
}

void ParticleEmitter::play() {
    emitting_ = true;
    cycleTime_ = 0.0f;
}

void ParticleEmitter::stop(bool clearParticles) {
    emitting_ = false;
    emitDebt_ = 0.0f;
    if (clearParticles) particles_.clear();
}

void ParticleEmitter::emit(int count) {
    for (int i = 0; i < count; ++i) spawnOne();
}

void ParticleEmitter::spawnOne() {
    if (int(particles_.size()) >= std::max(0, maxParticles)) return;
    // A direction inside the cone around +z and a start point on the disc.
    const float half = std::clamp(coneAngle, 0.0f, 180.0f) * MathUtil::kDeg2Rad;
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's solid
    // angle. At 0 degrees cosT is 1 and the direction is exactly +z.
    const float cosT = 1.0f - random01() * (1.0f - std::cos(half));
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = random01() * 2.0f * MathUtil::kPi;
    Vec3 dir{std::cos(phi) * sinT, std::sin(phi) * sinT, cosT};
    // The square root keeps the disc evenly filled: a draw of 0.25 lands at half the radius, which
    // encloses a quarter of the area.
    const float rr = coneRadius * std::sqrt(random01());
    const float phi2 = random01() * 2.0f * MathUtil::kPi;
    Vec3 start{std::cos(phi2) * rr, std::sin(phi2) * rr, 0.0f};

    Particle p;
    p.lifetime = std::max(1e-3f, startLifetime);
    p.size = startSize;
    p.color = startColor;
    if (simulationSpace == SimulationSpace::World) {
        p.position = object()->transformPoint(start);
        p.velocity = object()->transformDirection(dir) * startSpeed;
    } else {
        p.position = start;
        p.velocity = dir * startSpeed;
    }
    particles_.push_back(p);
}

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0.0f) return;
    Vec3 g = Vec3{0, -9.81f, 0} * gravityModifier;
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.0f) g = object()->inverseTransformDirection(g);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    // Removal comes before emission, so the dead free their places under maxParticles and new
    // particles start at age 0, unmoved until the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        cycleTime_ += dt;
        if (!loop && cycleTime_ >= duration) {
            emitting_ = false;
        } else {
            emitDebt_ += std::max(0.0f, rateOverTime) * QualitySettings::current().particleDensity * dt;
            // A long frame spawns at most one full set; the rest would die at once anyway.
            emitDebt_ = std::min(emitDebt_, float(std::max(1, maxParticles)));
            // The fraction carries over: a debt of 2.5 spawns two particles and leaves 0.5 for the
            // next step.
            while (emitDebt_ >= 1.0f) {
                emitDebt_ -= 1.0f;
                spawnOne();
            }
        }
    }
}

Vec3 ParticleEmitter::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position : object()->transformPoint(p.position);
}

void ParticleEmitter::update() { simulate(Time::deltaTime); }

void ParticleEmitter::onEnable() { RenderWorld::of(scene())->add(this); }
void ParticleEmitter::onDisable() { RenderWorld::of(scene())->remove(this); }

} // namespace zelvar
