/*
 * Carries a long unattended run forward by one step per rendered frame, through four phases that
 * are only ever entered in order: Opening, Settling, Warping, Soaking. The log sink, render(),
 * check() and finish() all write into the same figures_, and the verdict is built from those
 * totals at the end. render() has to reach Soaking and then get through the warm-up before memory
 * has a baseline to be compared with. finish() comes last: it turns the collected figures into one
 * line of reasons and an exit code, and render() does nothing after it.
 */
#include "world/SoakRun.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/math/DVec3.h"
#include "engine/math/Quat.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/App.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "world/HiddenSpacecraftsManager.h"

#include <cmath>
#include <fstream>
#include <unistd.h>

namespace ZelvarG {

using zelvar::Log;
using zelvar::LogLevel;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

/// Counts the values of `v` that are not finite, naming the first.
struct Scan {
    int64_t count = 0;
    std::string* first = nullptr;
    void number(double v, const std::string& what) {
        if (std::isfinite(v)) return;
        // The old count is tested, so only the first bad value leaves its name, while later ones
        // still add to the count. `first` may be null when only the number matters.
        if (count++ == 0 && first) *first = what;
    }
    void vec(Vec3 v, const std::string& what) {
        number(v.x, what + ".x");
        number(v.y, what + ".y");
        number(v.z, what + ".z");
    }
};

double mebibytes(uint64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

} // namespace

SoakRun::SoakRun(Settings settings) : settings_(settings), start_(std::chrono::steady_clock::now()) {
    // The sink captures `this`, so the object must stay at one address for as long as the sink is
    // installed. kNames is indexed by the level's numeric value and must keep the order of
    // LogLevel.
    Log::setSink([this](LogLevel level, std::string_view message) {
        static const char* const kNames[] = {"trace", "debug", "info", "warning", "error", ""};
        std::fprintf(stderr, "[%s] %.*s\n", kNames[int(level)], int(message.size()), message.data());
        if (level == LogLevel::Error) {
            if (figures_.errorLines++ == 0) figures_.firstError = std::string(message);
        } else if (level == LogLevel::Warning) {
            ++figures_.warningLines;
        }
    });
}

// Replaces the sink that points at this object, so that later log lines don't reach figures_ after
// it is gone.
SoakRun::~SoakRun() { Log::setSink({}); }

uint64_t SoakRun::ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    uint64_t size = 0, pages = 0;
    // The first two fields of statm are the total and the resident size, both in pages, hence the
    // multiplication by the page size: 25600 pages of 4096 bytes are 100 MiB.
    if (!(in >> size >> pages)) return 0;
    return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

int64_t SoakRun::CountNonFinite(zelvar::Scene& scene, std::string* first) {
    Scan scan;
    scan.first = first;
    if (auto* u = Universe::find(scene)) {
        scan.number(u->position.x, "universe position.x");
        scan.number(u->position.y, "universe position.y");
        scan.number(u->position.z, "universe position.z");
    }
    SceneObject* crafts = scene.find("Spacecrafts");
    if (!crafts) return scan.count;
    for (SceneObject* c : crafts->children()) {
        if (c->destroyPending()) continue;
        const std::string name = "craft \"" + c->name + "\" ";
        scan.vec(c->position(), name + "position");
        const zelvar::Quat q = c->rotation();
        // A NaN or infinite component makes the whole sum not finite, so one test covers all four.
        // A bad rotation therefore counts once, where a bad vector can count up to three times.
        scan.number(q.x + q.y + q.z + q.w, name + "rotation");
        if (const auto* g = c->getComponent<PartGravity>()) {
            scan.vec(g->totalVelocity, name + "velocity");
            scan.vec(g->fixVelocity, name + "universe velocity");
            scan.number(g->totalMass, name + "mass");
            scan.number(g->Altitude, name + "altitude");
        }
        if (const auto* rb = c->getComponent<zelvar::RigidBody>()) {
            scan.vec(rb->velocity(), name + "body velocity");
            scan.vec(rb->angularVelocity(), name + "body angular velocity");
        }
    }
    if (auto* m = crafts->getComponent<HiddenSpacecraftsManager>()) {
        scan.number(m->worldTime, "world time");
        for (std::size_t i = 0; i < m->AllSpacecrafts.size(); ++i) {
            // isActive may be shorter than the list of records; a record beyond its end is treated
            // as parked. check() counts parked crafts by the same rule.
            if (i < m->isActive.size() && m->isActive[i]) continue; // a live craft, checked above
            const SpaceCrafts& r = m->AllSpacecrafts[i];
            const std::string name = "record \"" + r.buildName + "\" ";
            scan.vec(r.position, name + "position");
            scan.vec(r.velocity, name + "velocity");
            scan.number(r.parkedAt, name + "parkedAt");
            // The place worked out for the current time is scanned besides the stored record,
            // because finite inputs can still give a result that is not finite.
            if (const auto place = m->PlaceOf(int(i))) {
                scan.vec(place->position, name + "position now");
                scan.vec(place->velocity, name + "velocity now");
                scan.number(place->eccentricAnomaly, name + "eccentric anomaly now");
            }
        }
    }
    return scan.count;
}

void SoakRun::check(zelvar::Scene& scene) {
    ++figures_.checks;
    std::string first;
    const int64_t bad = CountNonFinite(scene, &first);
    if (bad > 0) {
        // Only the first bad check is named and logged; a value that stays bad adds to the total
        // again at every later check. The line is a warning, so the sink doesn't count it as an
        // error.
        if (figures_.nonFinite == 0) {
            figures_.firstNonFinite = first + " (frame " + std::to_string(figures_.frames) + ")";
            Log::warning("soak: not a number: ", figures_.firstNonFinite);
        }
        figures_.nonFinite += bad;
    }
    // A zero rssStart means the warm-up baseline has not been taken, so nothing is measured yet.
    // The peak is the highest value seen at a check, not between checks.
    if (figures_.rssStart > 0) {
        figures_.rssEnd = ResidentBytes();
        figures_.rssPeak = std::max(figures_.rssPeak, figures_.rssEnd);
    }
    SceneObject* crafts = scene.find("Spacecrafts");
    figures_.liveCrafts = 0;
    figures_.parkedCrafts = 0;
    if (crafts) {
        for (SceneObject* c : crafts->children()) figures_.liveCrafts += c->getComponent<PartGravity>() && !c->destroyPending();
        if (auto* m = crafts->getComponent<HiddenSpacecraftsManager>()) {
            for (std::size_t i = 0; i < m->AllSpacecrafts.size(); ++i)
                figures_.parkedCrafts += !(i < m->isActive.size() && m->isActive[i]);
            lastWorldTime_ = m->worldTime;
        }
    }
    // A long run shows how it goes, so that it tells something even when it is stopped.
    if (figures_.realTime - lastProgress_ >= kProgressInterval) {
        lastProgress_ = figures_.realTime;
        std::printf("soak: %.0f s real, %lld frames, %.0f s simulated, resident %.1f MiB, not finite %lld, errors %lld\n",
                    figures_.realTime, (long long)figures_.frames, figures_.simulatedTime, mebibytes(ResidentBytes()),
                    (long long)figures_.nonFinite, (long long)figures_.errorLines);
        std::fflush(stdout);
    }
}

void SoakRun::render(zelvar::Scene& scene) {
    if (finished_) return;
    ++figures_.frames;
    ++phaseFrames_;
    figures_.realTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Tested before the phases, so the time limit also ends a run that is stuck opening or
    // settling. The 0 is not the verdict; finish() works that out.
    if (figures_.realTime >= settings_.minutes * 60.0) {
        zelvar::App::quit(0);
        return;
    }
    // The counter is raised at the top of render(), so the first full frame of a new phase sees 1.
    auto next = [this](Phase p) {
        phase_ = p;
        phaseFrames_ = 0;
    };
    if (scene.name() != "Launch") {
        if (phase_ != Phase::Opening) {
            figures_.failure = "the flight scene was left";
            zelvar::App::quit(1);
            return;
        }
        // The load is requested once, on the first frame; later frames just wait for the scene to
        // change.
        if (phaseFrames_ == 1) zelvar::SceneManager::loadScene("Launch");
        return;
    }
    SceneObject* crafts = scene.find("Spacecrafts");
    auto* manager = crafts ? crafts->getComponent<HiddenSpacecraftsManager>() : nullptr;
    auto* management = crafts ? crafts->getComponent<RocketManagement>() : nullptr;
    SceneObject* focused = RocketManagement::RocketFocused.get();
    if (!manager || !management || !focused || focused->destroyPending()) {
        figures_.failure = "no craft to fly in the flight scene";
        zelvar::App::quit(1);
        return;
    }
    switch (phase_) {
    case Phase::Opening:
        next(Phase::Settling);
        [[fallthrough]];
    case Phase::Settling:
        if (manager->safeToLoad) next(Phase::Warping);
        else if (phaseFrames_ > 100000) {
            figures_.failure = "the crafts never settled";
            zelvar::App::quit(1);
        }
        return;
    case Phase::Warping:
        // Success is tested before the frame limit. The break, unlike the returns below, lets this
        // same frame count as the first soak frame, with a simulated time of 0.
        if (RocketManagement::SimulationTime >= settings_.warp) {
            next(Phase::Soaking);
            startWorldTime_ = manager->worldTime;
            Log::info("soak: at ", settings_.warp, "x warp on frame ", figures_.frames);
            break;
        }
        if (phaseFrames_ > 600) {
            figures_.failure = "the warp was refused";
            zelvar::App::quit(1);
            return;
        }
        // At most one warp step is requested per frame, and none once actualSimulationTime has
        // reached the target, even if SimulationTime has yet to follow.
        if (RocketManagement::actualSimulationTime < settings_.warp) management->ChangeSimulationTime(+1);
        return;
    case Phase::Soaking:
        break;
    }
    ++soakFrames_;
    // A drop in warp while soaking doesn't end the run; it shows as fewer warped frames in the
    // summary.
    figures_.warpedFrames += RocketManagement::SimulationTime >= settings_.warp;
    figures_.simulatedTime = manager->worldTime - startWorldTime_;
    // soakFrames_ is already 1 on the first soak frame, so warmupFrames must be at least 1 for
    // this to match. It comes before check() so that a check on the same frame already has its
    // baseline.
    if (soakFrames_ == settings_.warmupFrames) {
        figures_.rssStart = figures_.rssPeak = figures_.rssEnd = ResidentBytes();
        Log::info("soak: warmed up, resident memory ", mebibytes(figures_.rssStart), " MiB");
    }
    // The lower bound of 1 avoids a division by zero; a checkEvery of 0 checks every frame.
    if (soakFrames_ % std::max<int64_t>(1, settings_.checkEvery) == 0) check(scene);
}

int SoakRun::finish(std::FILE* out) {
    // The last check catches what happened since the previous one, and runs once even if finish()
    // is called again.
    if (!finished_) {
        if (zelvar::Scene* s = zelvar::SceneManager::activeScene(); s && phase_ == Phase::Soaking) check(*s);
        finished_ = true;
    }
    Figures& f = figures_;
    // A reason recorded earlier is kept; this one covers a run whose time ran out before Soaking.
    if (f.failure.empty() && phase_ != Phase::Soaking) f.failure = "the soak never reached full warp";
    // The limit applies to the peak, while growth at the end is only printed. From 400 MiB, a peak
    // of 424 gives 0.06 and fails a limit of 0.05, even if the run ends at 404.
    const double growth = f.rssStart > 0 ? double(f.rssPeak) / double(f.rssStart) - 1.0 : 0.0;
    const double endGrowth = f.rssStart > 0 ? double(f.rssEnd) / double(f.rssStart) - 1.0 : 0.0;
    std::string verdict;
    auto fail = [&](const std::string& why) { verdict += (verdict.empty() ? "" : "; ") + why; };
    if (!f.failure.empty()) fail(f.failure);
    // Without a baseline growth is 0 and would pass the limit, so the missing baseline is a
    // failure of its own.
    if (f.rssStart == 0 && f.failure.empty()) fail("the run ended before the warm-up did");
    if (f.nonFinite > 0) fail(std::to_string(f.nonFinite) + " values not finite, first " + f.firstNonFinite);
    if (f.errorLines > 0) fail(std::to_string(f.errorLines) + " error lines, first: " + f.firstError);
    if (growth > settings_.memoryGrowthLimit) fail("resident memory grew by " + std::to_string(growth * 100.0) + " %");
    std::fprintf(out,
                 "soak: %lld frames (%lld at %gx warp, %lld checks), %.0f s simulated (%.2f days) in %.1f s real\n"
                 "soak: crafts %d live, %d parked\n"
                 "soak: resident memory after warm-up %.1f MiB, at the end %.1f MiB (%+.2f %%), peak %.1f MiB (%+.2f %%)\n"
                 "soak: values not finite %lld, error lines %lld, warnings %lld\n"
                 "soak: %s\n",
                 (long long)f.frames, (long long)f.warpedFrames, double(settings_.warp), (long long)f.checks,
                 f.simulatedTime, f.simulatedTime / 86400.0, f.realTime, f.liveCrafts, f.parkedCrafts,
                 mebibytes(f.rssStart), mebibytes(f.rssEnd), endGrowth * 100.0, mebibytes(f.rssPeak), growth * 100.0,
                 (long long)f.nonFinite, (long long)f.errorLines, (long long)f.warningLines,
                 verdict.empty() ? "passed" : ("FAILED: " + verdict).c_str());
    std::fflush(out);
    return verdict.empty() ? 0 : 1;
}

} // namespace ZelvarG
