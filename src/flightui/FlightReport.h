#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "flightui/TelemetryRecorder.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvar {
class Image;
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// The flight report: altitude, speed and throttle of the latest flight over time, drawn as
/// plots by the game, with the highest altitude, the top speed and the best orbit reached.
class FlightReport : public zelvar::Component {
public:
    struct Summary {
        float maxAltitude = 0.0f; ///< [m]
        float maxSpeed = 0.0f;    ///< [m/s]
        /// The closed orbit with the highest periapsis (altitudes [m]); none when never closed
        /// above the surface.
        bool orbitReached = false;
        float bestApoapsis = 0.0f;
        float bestPeriapsis = 0.0f;
        double duration = 0.0; ///< [s]
    };

    static Summary Summarise(const std::vector<TelemetryRecorder::Row>& rows);
    /// A plot of one column over time: w x h pixels, the line in `color` over a dark grid.
    static zelvar::Image Plot(const std::vector<TelemetryRecorder::Row>& rows, float TelemetryRecorder::Row::*column,
                              int w, int h, zelvar::Rgba color);
    /// The summary lines shown under the plots.
    static std::vector<std::string> SummaryLines(const Summary& s);

    /// Opens the report of TelemetryRecorder::lastFlight in `scene`, over everything else.
    static zelvar::SceneObject* Open(zelvar::Scene& scene);
    /// Closes an open report.
    void Close();
};

} // namespace ZelvarG
