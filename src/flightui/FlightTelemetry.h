#pragma once
#include "craft/OrbitalElements.h"
#include "engine/math/Vec3.h"

#include <string>

namespace ZelvarG {

/// The texts and visibility of the flight screen's speed, altitude and apsis read-outs, from
/// the focused craft's state. Pure, so the display rules can be checked without a scene.
class FlightTelemetry {
public:
    enum class Trajectory { Suborbital, Orbit, Escape, Landed };

    struct Readout {
        std::string speed;
        std::string altitude;
        /// "Km" or "m".
        std::string altitudeUnit;
        std::string apoapsis;
        std::string periapsis;
        bool apoapsisShown = false;
        bool periapsisShown = false;
        Trajectory icon = Trajectory::Landed;
        /// Apsis altitudes [km], one decimal, 0 when at or below the surface.
        float apoapsisKm = 0.0f;
        float periapsisKm = 0.0f;
    };

    /// speed [m/s] = |totalVelocity|, altitude [m], the elements and the planet's radius [m].
    static Readout Compute(float speed, float altitude, const OrbitalElements& OE, float planetRadius,
                           const std::string& planetName);
    /// The altitude of an apsis (a distance from the centre) in km with one decimal; 0 when it
    /// is 0 or less.
    static float ApsisKm(float apsis, float planetRadius);
    /// N(x): rounded to the nearest whole number, halves to the even neighbour.
    static float N(float x);
    static const char* TrajectoryName(Trajectory t);
    /// The nose's angle above the local horizon [deg], from the craft's up axis and the
    /// direction away from the planet's centre: 90 standing on the pad, 0 level, negative
    /// below the horizon; 90 when either direction is zero.
    static float Pitch(zelvar::Vec3 nose, zelvar::Vec3 awayFromPlanet);
    /// The pitch as the read-out shows it: rounded, with a degree sign.
    static std::string PitchText(float pitch);
};

} // namespace ZelvarG
