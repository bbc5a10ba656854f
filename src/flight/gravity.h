#pragma once
#include "craft/OrbitalElements.h"
#include "craft/SpaceCrafts.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/DVec3.h"
#include "engine/math/Vec3.h"
#include "engine/platform/JsonRecord.h"

namespace ZelvarG {

/// A planet or moon: its physical constants and, for a body that orbits another, its orbit.
/// Every frame a body with an OrbitingPlanet advances itself along that orbit (Gravity).
class gravity : public zelvar::Component {
public:
    ~gravity() override;

    /// Of the solid surface [m].
    float Radius = 0.0f;
    /// Of the ocean surface [m].
    float OceanRadius = 0.0f;
    /// [kg]; μ = M × G.
    float M = 0.0f;
    /// Spacecraft closer than this may take the body as their nearest planet [m].
    float GravityInfluenceDistance = 10000.0f;
    bool HasAtmosphere = false;
    /// Above Radius [m].
    float AtmosphereHeight = 0.0f;
    /// [kg/m^3]
    float groundLevelAirDensity = 1.2f;
    /// [kg/m^3]
    float oceanFluidDensity = 997.0f;
    /// The body this one orbits; none for the central body.
    zelvar::Ref<zelvar::SceneObject> OrbitingPlanet;
    /// As last derived by Gravity [m/s].
    zelvar::Vec3 totalVelocity;
    /// Orbit around OrbitingPlanet; its EccentricAnomaly advances every Gravity step.
    OrbitalElements OE;
    /// Scratch: only EccentricAnomaly, the advanced value.
    OrbitalElements OEAfterTime;
    /// Centre relative to the universe's origin, in double (see Universe) [m]. Written by the
    /// scene and by Gravity; the float transform follows it.
    zelvar::DVec3 positionD;

    /// Advances the body along its orbit by one frame of simulated time and moves its map copy.
    void Gravity();
    /// The body's velocity along its orbit relative to OrbitingPlanet, zero for the central body
    /// [m/s]. Bodies only travel under fast warp; this is the speed they travel at then.
    zelvar::Vec3 orbitalVelocity() const;
    /// orbitalVelocity summed down to the central body: the frame velocity of this body's sphere.
    zelvar::Vec3 systemVelocity() const;

    void update() override;

    // Scene values; OrbitingPlanet is wired by the scene, the rest is runtime state.
    ZELVAR_FIELDS(Radius, OceanRadius, M, GravityInfluenceDistance, HasAtmosphere, AtmosphereHeight,
                  groundLevelAirDensity, oceanFluidDensity, OE)

private:
    void placeMapCopy(const zelvar::SceneObject& orbited, zelvar::Vec3 offset) const;
};

} // namespace ZelvarG
