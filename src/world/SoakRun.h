#pragma once
#include "engine/core/FrameLoop.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zelvar {
class Scene;
}

namespace ZelvarG {

/// Drives and watches an unattended run of the flight scene (`zelvar --soak`): opens "Launch" on
/// the world SoakWorld wrote, sets the highest warp once the crafts are settled, and every
/// `checkEvery` frames looks for numbers that are not finite in any craft's state, measures the
/// resident memory and counts error lines in the log. finish() prints the figures.
class SoakRun : public zelvar::FrameHook {
public:
    struct Settings {
        double minutes = 60.0;       ///< real time the soak lasts [min]
        int64_t checkEvery = 100;    ///< frames between checks
        int64_t warmupFrames = 3600; ///< at full warp before the memory baseline is taken
        float warp = 1000.0f;
        /// The most the resident memory may grow past the baseline [fraction].
        double memoryGrowthLimit = 0.05;
    };
    struct Figures {
        int64_t frames = 0;          ///< frames seen by the soak
        int64_t warpedFrames = 0;    ///< of them at the full warp
        int64_t checks = 0;
        double simulatedTime = 0.0;  ///< world time run while soaking [s]
        double realTime = 0.0;       ///< [s]
        int liveCrafts = 0, parkedCrafts = 0;
        uint64_t rssStart = 0, rssEnd = 0, rssPeak = 0; ///< [bytes], start after warm-up
        int64_t nonFinite = 0;       ///< values that were not finite, over all checks
        std::string firstNonFinite;
        int64_t errorLines = 0, warningLines = 0;
        std::string firstError;
        std::string failure;         ///< why the soak could not run, when it could not
    };

    /// Installs a log sink that counts error lines (and still prints every line).
    explicit SoakRun(Settings settings);
    ~SoakRun() override;
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    void render(zelvar::Scene& scene) override;

    /// Values of the crafts in `scene` that are not finite: each live craft's place, rotation,
    /// velocities and flight body, each parked record and where it is now, the world time and
    /// the universe's place. `first` gets a description of the first one found.
    static int64_t CountNonFinite(zelvar::Scene& scene, std::string* first);
    /// Resident memory of this process [bytes]; 0 when it cannot be read.
    static uint64_t ResidentBytes();

    const Figures& figures() const { return figures_; }
    /// Ends the run (a last check), prints the summary to `out` and returns the exit code:
    /// 0 when every check passed.
    int finish(std::FILE* out);

private:
    void check(zelvar::Scene& scene);
    Settings settings_;
    Figures figures_;
    enum class Phase { Opening, Settling, Warping, Soaking } phase_ = Phase::Opening;
    int64_t phaseFrames_ = 0;
    int64_t soakFrames_ = 0;
    double startWorldTime_ = -1.0;
    double lastWorldTime_ = 0.0;
    bool finished_ = false;
    static constexpr double kProgressInterval = 300.0; ///< [s of real time]
    double lastProgress_ = 0.0;
    std::chrono::steady_clock::time_point start_;
    zelvar::Scene* lastScene_ = nullptr;
};

} // namespace ZelvarG
