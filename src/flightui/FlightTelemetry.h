#pragma once
#include "craft/OrbitalElements.h"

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
};

} // namespace ZelvarG
