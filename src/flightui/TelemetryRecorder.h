#pragma once
#include "engine/core/Component.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ZelvarG {

/// Records the focused craft's flight, one row per 0.1 s of simulated time and at most one per
/// 0.1 s of the game's clock (under warp, one per 100 s of flight at 1000x), and writes it as CSV under the data folder
/// ("/Telemetry/"), or where `--telemetry` asked, with the run's input beside it as a replay
/// script. The rows of the latest flight stay in memory for the flight report.
class TelemetryRecorder : public zelvar::Component {
public:
    struct Row {
        double time = 0.0;      ///< simulated time since the flight began [s]
        float warp = 1.0f;
        std::string planet;
        float altitude = 0.0f;  ///< [m]
        float speed = 0.0f;     ///< [m/s]
        float verticalSpeed = 0.0f; ///< away from the planet's centre [m/s]
        float apoapsis = 0.0f;  ///< altitude [m]; not a number when there is none
        float periapsis = 0.0f; ///< altitude [m]
        float eccentricity = 0.0f;
        float mass = 0.0f;      ///< [kg]
        float throttle = 0.0f;  ///< the throttle position 0..1 (0 with the engines switched off)
        int stage = 0;          ///< stagings so far
        std::string trajectory; ///< landed, suborbital, orbit, escape
    };

    /// Between rows [s of simulated time].
    static constexpr double kInterval = 0.1;
    /// Real seconds between rewrites of the file while flying.
    float writeInterval = 5.0f;

    /// Where the next flights are written instead of the data folder (`--telemetry FILE`).
    static inline std::filesystem::path outputOverride;
    /// The rows of the latest (or current) flight, kept across scene changes for the report.
    static inline std::vector<Row> lastFlight;
    /// The file of the latest flight.
    static inline std::filesystem::path lastFile;

    static const char* Header();
    static std::string FormatRow(const Row& r);
    /// The whole CSV of the latest flight.
    static std::string Csv();
    /// Writes the latest flight now, and beside it the run's input as a replay (ReplayFile);
    /// false when the telemetry could not be written.
    static bool Write();
    /// The replay written beside telemetry file `csv`: "<name>.replay.json".
    static std::filesystem::path ReplayFile(const std::filesystem::path& csv);

    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void onDestroy() override;

    static void resetStatics() {
        outputOverride.clear();
        lastFlight.clear();
        lastFile.clear();
    }

private:
    void record();
    double simTime_ = 0.0;
    double nextRow_ = 0.0;
    double clock_ = 0.0;        ///< physics time, not scaled by the warp [s]
    double nextClockRow_ = 0.0;
    float sinceWrite_ = 0.0f;
    bool dirty_ = false;
    int lifecycle_ = 0;
};

} // namespace ZelvarG
