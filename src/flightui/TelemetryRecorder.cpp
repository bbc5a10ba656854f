#include "flightui/TelemetryRecorder.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputRecorder.h"
#include "engine/math/FloatText.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/FlightTelemetry.h"
#include "flightui/LoadRocket.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace ZelvarG {

using zelvar::FloatText;

namespace {

/// Plain decimals (no exponent), as short as reads back to the same float: any CSV reader and
/// any person takes them as they stand.
std::string plain(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : FloatText::format(v);
}
std::string plain(float v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : FloatText::format(v);
}

} // namespace
using zelvar::Vec3;

const char* TelemetryRecorder::Header() {
    return "time,warp,planet,altitude,speed,vertical_speed,apoapsis_altitude,periapsis_altitude,eccentricity,mass,"
           "throttle,stage,trajectory";
}

std::string TelemetryRecorder::FormatRow(const Row& r) {
    std::string s;
    s.reserve(128);
    auto num = [&s](float v) {
        s += std::isfinite(v) ? plain(v) : std::string();
        s += ',';
    };
    s += plain(std::round(r.time * 100.0) / 100.0);
    s += ',';
    num(r.warp);
    // Planet names are object names; a comma or quote in one must not break the columns.
    std::string planet = r.planet;
    for (char& c : planet)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') c = ' ';
    s += planet;
    s += ',';
    num(r.altitude);
    num(r.speed);
    num(r.verticalSpeed);
    num(r.apoapsis);
    num(r.periapsis);
    num(r.eccentricity);
    num(r.mass);
    num(r.throttle);
    s += std::to_string(r.stage);
    s += ',';
    s += r.trajectory;
    return s;
}

namespace {
void appendCsv(std::string& out, const std::vector<TelemetryRecorder::Row>& rows) {
    out += TelemetryRecorder::Header();
    out += '\n';
    for (const TelemetryRecorder::Row& r : rows) {
        out += TelemetryRecorder::FormatRow(r);
        out += '\n';
    }
}
} // namespace

std::string TelemetryRecorder::Csv() {
    std::string out;
    appendCsv(out, lastFlight);
    return out;
}

bool TelemetryRecorder::Write() {
    if (lastFile.empty()) return false;
    std::error_code ec;
    if (lastFile.has_parent_path()) std::filesystem::create_directories(lastFile.parent_path(), ec);
    // The text of a long flight is megabytes, made afresh every few seconds: one buffer that keeps
    // its size, rather than a new string each time that the heap cannot hand back.
    static std::string text;
    text.clear();
    appendCsv(text, lastFlight);
    const zelvar::FileResult r = zelvar::Files::writeTextAtomic(lastFile, text);
    if (!r) zelvar::Log::warning("telemetry: ", lastFile.string(), " not written: ", r.error);
    // The input that led here, so that the flight can be replayed (and sent with a report).
    if (zelvar::InputRecorder::active()) {
        const std::filesystem::path replay = ReplayFile(lastFile);
        if (const zelvar::FileResult rr = zelvar::Files::writeTextAtomic(replay, zelvar::InputRecorder::script()); !rr)
            zelvar::Log::warning("telemetry: ", replay.string(), " not written: ", rr.error);
    }
    return bool(r);
}

std::filesystem::path TelemetryRecorder::ReplayFile(const std::filesystem::path& csv) {
    std::filesystem::path p = csv;
    if (p.extension() == ".csv") p.replace_extension();
    p += ".replay.json";
    return p;
}

void TelemetryRecorder::awake() {
    lastFlight.clear();
    if (!outputOverride.empty()) {
        lastFile = outputOverride;
    } else {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char name[64];
        std::strftime(name, sizeof name, "/Telemetry/Flight-%Y%m%d-%H%M%S.csv", &tm);
        lastFile = zelvar::DataFolder::resolve(name).value_or(std::filesystem::path());
    }
    // A flight cut short by the platform still leaves its rows behind.
    lifecycle_ = zelvar::App::addLifecycleHandler([](zelvar::App::Lifecycle e) {
        if (e != zelvar::App::Lifecycle::EnterForeground) Write();
    });
}

void TelemetryRecorder::onDestroy() {
    zelvar::App::removeLifecycleHandler(lifecycle_);
    // Every flight leaves its file, even one too short for a row.
    Write();
}

void TelemetryRecorder::update() {
    sinceWrite_ += zelvar::Time::unscaledDeltaTime;
    if (dirty_ && sinceWrite_ >= writeInterval) {
        Write();
        dirty_ = false;
        sinceWrite_ = 0.0f;
    }
}

void TelemetryRecorder::fixedUpdate() {
    simTime_ += double(zelvar::Time::fixedDeltaTime) * double(RocketManagement::SimulationTime);
    clock_ += double(zelvar::Time::fixedDeltaTime);
    // Under warp a step spans several intervals of flight; rows then follow the game's clock, so
    // an hour at 1000x is 36,000 rows rather than one per step (and a file rewritten from them).
    if (simTime_ + 1e-9 < nextRow_ || clock_ + 1e-9 < nextClockRow_) return;
    record();
    nextRow_ = std::max(nextRow_ + kInterval, simTime_ + kInterval * 0.5);
    nextClockRow_ = std::max(nextClockRow_ + kInterval, clock_ + kInterval * 0.5);
}

void TelemetryRecorder::record() {
    zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    const PartGravity* g = craft ? craft->getComponent<PartGravity>() : nullptr;
    const gravity* planet = g ? g->nearestBody() : nullptr;
    if (!g || !planet) return;
    Row r;
    r.time = simTime_;
    r.warp = RocketManagement::SimulationTime;
    r.planet = planet->object()->name;
    r.altitude = g->Altitude;
    r.speed = g->totalVelocity.magnitude();
    const Vec3 up = (craft->position() - planet->object()->position()).normalized();
    r.verticalSpeed = Vec3::dot(g->totalVelocity, up);
    const bool open = g->OE.Eccentricity >= 1.0f;
    r.apoapsis = open ? std::nanf("") : g->OE.Apoapsis - planet->Radius;
    r.periapsis = g->OE.Periapsis - planet->Radius;
    r.eccentricity = g->OE.Eccentricity;
    r.mass = g->totalMass;
    if (const LoadRocket* lr = object()->getComponent<LoadRocket>()) {
        r.throttle = lr->Throttle && lr->ThrottleOnOff && lr->ThrottleOnOff->isOn() ? lr->Throttle->value() : 0.0f;
        r.stage = lr->stagesFired;
    }
    const FlightTelemetry::Readout t = FlightTelemetry::Compute(r.speed, r.altitude, g->OE, planet->Radius, r.planet);
    r.trajectory = FlightTelemetry::TrajectoryName(t.icon);
    lastFlight.push_back(std::move(r));
    dirty_ = true;
}

} // namespace ZelvarG
