#pragma once

#include "craft/OrbitalElements.h"
#include "engine/math/Vec3.h"

#include <string>
#include <string_view>

namespace ZelvarG {

/// Stateless conversions between state vectors and orbital elements.
///
/// Frames: world (y up); Kepler = world with y and z exchanged, used only by the input of
/// FindKeplarianOrbitalElements; orbit-plane (p, 0, s) with the focus at the origin, periapsis
/// on the negative p axis. The eccentric anomaly is positive while the body approaches
/// periapsis and falls with time. Arithmetic is done in double, results are rounded to float.
/// The rotation of the last elements converted on a thread is kept, so a position and then a
/// velocity of the same elements share their trigonometry.
class KeplerMath {
public:
    /// Gravitational constant [m³/(kg·s²)]; a body's μ is its mass times G.
    static inline float G = 6.67408e-11f;
    static void resetStatics() { G = 6.67408e-11f; }

    /// Elements of the state Position [m], Velocity [m/s] (both Kepler frame, relative to the
    /// body's centre) around a body with μ = u [m³/s²] named Planet.
    static OrbitalElements FindKeplarianOrbitalElements(zelvar::Vec3 Position, zelvar::Vec3 Velocity, float u,
                                                        std::string_view Planet);
    /// World-frame offset from the body's centre [m] of an orbit-plane point (p, 0, s).
    static zelvar::Vec3 OrbitToWorldPosition(zelvar::Vec3 OrbitalPos, const OrbitalElements& OE);
    /// World-frame offset [m] of the point at OE.EccentricAnomaly on a closed trajectory.
    static zelvar::Vec3 PositionFromEllipticalOrbitalElements(const OrbitalElements& OE);
    /// World-frame velocity [m/s] at OE.EccentricAnomaly; u is μ [m³/s²].
    static zelvar::Vec3 VelocityFromOrbitalElements(const OrbitalElements& OE, float u);
    /// Eccentric anomaly [rad] after time [s], advanced at the vis-viva speed at distance [m].
    static float EccentricAnomalyAfterTime2(const OrbitalElements& OE, float time, float distance, float u);
    /// A new record holding only TrueAnomaly and EccentricAnomaly after time [s].
    static OrbitalElements OrbitalElementsAfterTime(const OrbitalElements& OE, float time);
    /// Eccentric anomaly [rad] after time [s], by a first-order mean-motion step.
    static float EccentricAnomalyAfterTime(const OrbitalElements& OE, float time);
    /// World-frame offset [m] of the point at OE.TrueAnomaly.
    static zelvar::Vec3 PositionFromOrbitalElements(const OrbitalElements& OE);
    /// Vis-viva speed [m/s] at Radius [m]; u is μ [m³/s²].
    static float VelocityMagnitudeFromOrbitalElements(const OrbitalElements& OE, float u, float Radius);
    /// Turns v about the y axis by radians and drops its y component.
    static zelvar::Vec3 RotateRadians(zelvar::Vec3 v, float radians);
    /// An eccentric anomaly brought into [−π, π], so that long warps do not wear away its
    /// precision [rad].
    static float WrapAnomaly(float E);
    /// v × u
    static zelvar::Vec3 Cross(zelvar::Vec3 v, zelvar::Vec3 u);

    /// sin and cos of x [rad] as the conversions compute them: within about 2e-16 of the
    /// library, and the library's own values for |x| >= 1e5, infinities and not-a-number.
    static void SinCos(double x, double& s, double& c);
    /// atan2(y, x) [rad] as the conversions compute it: within two double ulps of the library,
    /// and the library's own values for zeros, infinities and not-a-number.
    static double Atan2(double y, double x);
};

} // namespace ZelvarG
