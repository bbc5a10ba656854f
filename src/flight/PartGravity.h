#pragma once
#include "craft/OrbitalElements.h"
#include "flight/AnalyticCoast.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/DVec3.h"
#include "engine/math/Vec3.h"

#include <memory>
#include <vector>

namespace zelvar {
class Material;
class RigidBody;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class gravity;

/// The flight body of a spacecraft object (whose direct children are its parts): picks the
/// nearest planet, adds its gravity to the velocity carried outside the physics engine, keeps
/// mass, centre of mass and orbital elements current, splits the velocity between the physics
/// engine and fixVelocity, and detects crashes.
class PartGravity : public zelvar::Component {
public:
    ~PartGravity() override;

    /// Spacecraft id, unique among the crafts of the scene; a part in flight is identified by
    /// its own id together with this one.
    int id = 0;
    /// Current elements around NearestPlanet; replaced at every gravity step.
    OrbitalElements OE;
    /// Scratch for analytic warp: only EccentricAnomaly.
    OrbitalElements OEAfterTime;
    /// Every object tagged "Planet", found at start-up.
    std::vector<zelvar::Ref<zelvar::SceneObject>> Planets;
    zelvar::Ref<zelvar::SceneObject> NearestPlanet;
    zelvar::Ref<zelvar::RigidBody> rb;
    /// Sum of the parts' current masses [kg].
    float totalMass = 0.0f;
    /// Size of the velocity steps carried outside the physics engine [m/s].
    float VelocityThreshold = 500.0f;
    /// From the nearest planet's centre to the body's world centre of mass [m].
    float Distance = 0.0f;
    /// Distance minus the planet's Radius [m].
    float Altitude = 0.0f;
    /// fixVelocity plus the rigid body's velocity, as of the last split [m/s].
    zelvar::Vec3 totalVelocity;
    /// The part of the velocity carried outside the physics engine; gravity is added to it [m/s].
    zelvar::Vec3 fixVelocity;
    /// Aerodynamic load: the sum of the parts' drag and lift magnitudes against the velocity [N].
    zelvar::Vec3 Drag;
    /// This craft's own copy of the re-entry glow material.
    std::shared_ptr<zelvar::Material> ReentryMaterial;
    /// Total mass as handed to the world record [kg].
    float M2 = 0.0f;
    static constexpr float G = 6.67408e-11f;
    /// Atmosphere factor: 1 at the surface, 0 at the top of the atmosphere.
    float AT = 0.0f;
    /// Ocean factor: 0 above the ocean surface, 1 a metre below it.
    float OT = 0.0f;
    /// |totalVelocity| − |lastVelocity| over the last frame [m/s per frame].
    float Acceleration = 0.0f;
    /// totalVelocity at the start of the current frame [m/s].
    zelvar::Vec3 lastVelocity;
    /// Extent of the craft along its own up axis [m].
    float spacecraftHeight = 0.0f;
    /// Moved analytically along its orbit under time warp.
    bool stableOrbitLastFrame = false;
    /// The analytic motion under warp, in double; ended by the next gravity step.
    AnalyticCoast coast;

    /// Splits the velocity between the physics engine and fixVelocity for the current
    /// simulation speed (kinematic and all in fixVelocity unless it is exactly 1).
    void VelocityAdjust();
    /// Recentres the parts on the craft's origin along its up axis without moving them.
    void AdjustPosition();
    /// Drag, lift, buoyancy and their effects for one physics step (in the atmosphere only).
    void RocketFluidDynamics();
    /// Gives every part's mesh the craft's re-entry material.
    void UpdateReentryMaterial();
    /// The gravity component of NearestPlanet, or nullptr.
    gravity* nearestBody() const;
    /// fixVelocity plus the rigid body's velocity without the float rounding of fixVelocity [m/s].
    zelvar::DVec3 velocityD() const;
    /// Sets fixVelocity from a double velocity, kept in double from frame to frame [m/s].
    void setFixVelocityD(zelvar::DVec3 v) { writeFix(v); }

    void start() override;
    void update() override;
    void fixedUpdate() override;

private:
    void findNearestPlanet();
    void measureDistance();
    void gravityStep();
    void crashDetection();
    void massAndCentre();
    /// fixVelocity as it is carried from frame to frame, in double: re-rounding an orbital speed
    /// to float every frame adds a bias of tens of metres of altitude per orbit. Re-read from
    /// fixVelocity whenever someone else has written that.
    zelvar::DVec3 fixD_;
    /// The float fixVelocity had when fixD_ was last written.
    zelvar::Vec3 fixSeen_;
    void readFix();
    void writeFix(zelvar::DVec3 v);
    /// Which parts meet the flow first, from the last exposure rays: the answer changes slowly,
    /// so the rays are cast again only when the flow turns, the parts change, or every few steps.
    struct Exposure {
        zelvar::SceneObject* part = nullptr;
        bool exposed = false;
        zelvar::Vec3 normal; ///< of the surface hit, in the part's axes
    };
    std::vector<Exposure> exposure_;
    zelvar::Vec3 exposureFlow_; ///< flow direction in the craft's axes when last cast
    int exposureAge_ = 0;
    /// An invalid mass (zero or not finite) is reported once per craft, not every frame.
    bool massWarned_ = false;
};

} // namespace ZelvarG
