/*
 * Works out the flight screen's read-outs from plain numbers and keeps no state. Compute() rounds
 * speed, altitude and apsides, then decides from the rounded apsides which boxes show and which
 * trajectory icon fits. Pitch() and PitchText() are a separate pair for the angle of the nose.
 */
#include "flightui/FlightTelemetry.h"

#include "engine/math/FloatText.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

using zelvar::FloatText;

float FlightTelemetry::N(float x) { return std::nearbyint(x); }

float FlightTelemetry::ApsisKm(float apsis, float planetRadius) {
    // An apsis 123456 m above the surface gives 1234.56, rounds to 1235 and ends as 123.5 km.
    const float v = N((apsis - planetRadius) / 100.0f) / 10.0f;
    // A NaN stays NaN here and is hidden by the flags; only real values at or below 0 become 0.
    return v <= 0.0f ? 0.0f : v;
}

FlightTelemetry::Readout FlightTelemetry::Compute(float speed, float altitude, const OrbitalElements& OE,
                                                  float planetRadius, const std::string& planetName) {
    Readout r;
    r.speed = FloatText::format(N(speed * 10.0f) / 10.0f);
    if (altitude >= 1000.0f) {
        r.altitudeUnit = "Km";
        r.altitude = FloatText::format(N(altitude / 100.0f) / 10.0f);
    } else {
        r.altitudeUnit = "m";
        r.altitude = FloatText::format(N(altitude));
    }
    const float ap = ApsisKm(OE.Apoapsis, planetRadius);
    const float pe = ApsisKm(OE.Periapsis, planetRadius);
    r.apoapsisKm = ap;
    r.periapsisKm = pe;
    r.apoapsis = FloatText::format(ap) + " km";
    r.periapsis = FloatText::format(pe) + " km";

    // ApsisKm() returns 0 at or below the surface, so 0 doubles as the mark for hidden; below 3
    // m/s both apsides are hidden as well.
    auto shown = [speed](float v) { return v != 0.0f && std::isfinite(v) && speed >= 3.0f; };
    const bool A = shown(ap);
    const bool P = shown(pe);
    r.apoapsisShown = A;
    r.periapsisShown = P;
    if (A && !P) r.icon = Trajectory::Suborbital;
    else if (A && P) r.icon = Trajectory::Orbit;
    else if (P) r.icon = Trajectory::Escape;
    else if (altitude > 1000.0f) r.icon = Trajectory::Escape;
    else {
        r.icon = Trajectory::Landed;
        // The periapsis box is reused for the landed text, so it is switched on although P is
        // false here.
        r.periapsisShown = true;
        r.periapsis = "Landed on " + planetName;
    }
    return r;
}

float FlightTelemetry::Pitch(zelvar::Vec3 nose, zelvar::Vec3 awayFromPlanet) {
    const zelvar::Vec3 n = nose.normalized(), u = awayFromPlanet.normalized();
    if (n == zelvar::Vec3() || u == zelvar::Vec3()) return 90.0f;
    // Rounding can push the dot product just past 1, where asin gives NaN. A dot product of 0.5
    // gives 30 degrees.
    const float s = std::clamp(zelvar::Vec3::dot(n, u), -1.0f, 1.0f);
    return std::asin(s) * 57.2957795f;
}

std::string FlightTelemetry::PitchText(float pitch) {
    if (!std::isfinite(pitch)) return "";
    // Adding 0 turns a rounded -0 into 0, so a pitch of -0.3 shows no minus sign.
    return FloatText::format(N(pitch) + 0.0f) + "\u00b0";
}

const char* FlightTelemetry::TrajectoryName(Trajectory t) {
    switch (t) {
    case Trajectory::Suborbital: return "suborbital";
    case Trajectory::Orbit: return "orbit";
    case Trajectory::Escape: return "escape";
    case Trajectory::Landed: return "landed";
    }
    return "";
}

} // namespace ZelvarG
