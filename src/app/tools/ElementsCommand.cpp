// zelvar-tool elements: a state vector turned into orbital elements.
#include "app/tools/ToolCommand.h"
#include "engine/math/FloatText.h"
#include "flight/KeplerMath.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <optional>

namespace {

using zelvar::FloatText;
using zelvar::Vec3;

/// The float as the number its shortest text names, so the JSON shows that text; null when
/// not finite (a hyperbola's period, for one).
nlohmann::ordered_json floatJson(float v) {
    if (!std::isfinite(v)) return nullptr;
    double d = 0.0;
    // Printing through the shortest text keeps 0.1f as 0.1 instead of the 0.10000000149011612 that
    // plain widening would show.
    FloatText::parse(FloatText::format(v), d);
    return d;
}

// Gives nothing both for text that is no number and for one that parses to infinity or NaN, so
// callers need a single check.
std::optional<float> parseFinite(const std::string& text) {
    float v = 0.0f;
    if (!FloatText::parse(text, v) || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<Vec3> parseVector(const std::string& text) {
    Vec3 out;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        // The first two numbers must be followed by a comma and the third must not. "1,2" fails at
        // the second number, where the comma is missing, and "1,2,3,4" at the third, where there
        // is one too many.
        if ((i < 2) == (comma == std::string::npos)) return std::nullopt;
        const auto v = parseFinite(text.substr(start, i < 2 ? comma - start : std::string::npos));
        if (!v) return std::nullopt;
        out[i] = *v;
        // After the third number comma is npos and the sum wraps round to 0, which does no harm as
        // the loop ends there.
        start = comma + 1;
    }
    return out;
}

int usageError(const std::string& message) {
    std::cerr << "zelvar-tool elements: " << message
              << " (usage: elements --pos X,Y,Z --vel X,Y,Z --mu MU [--kepler-frame] [--planet NAME])\n";
    return 2;
}

int inputError(const std::string& message) {
    std::cerr << "zelvar-tool elements: " << message << "\n";
    return 1;
}

// Options may come in any order, and a repeated one overrides the earlier value. A malformed call
// returns 2, an unusable value 1.
int run(const std::vector<std::string>& args) {
    std::optional<std::string> pos, vel, mu;
    std::string planet;
    bool keplerFrame = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--kepler-frame") {
            keplerFrame = true;
            continue;
        }
        if (a != "--pos" && a != "--vel" && a != "--mu" && a != "--planet") return usageError("unknown option '" + a + "'");
        if (i + 1 >= args.size()) return usageError("option " + a + " needs a value");
        // The next argument is taken as it stands, so a vector may begin with a minus sign, as in
        // "--pos -1,0,0". Advancing i keeps it from being read as an option.
        const std::string& value = args[++i];
        if (a == "--pos") pos = value;
        else if (a == "--vel") vel = value;
        else if (a == "--mu") mu = value;
        else planet = value;
    }
    // --planet is not required; without it the name passed on is empty.
    if (!pos || !vel || !mu) return usageError("--pos, --vel and --mu are required");

    const auto P = parseVector(*pos);
    if (!P) return inputError("--pos '" + *pos + "' is not three finite numbers X,Y,Z");
    const auto V = parseVector(*vel);
    if (!V) return inputError("--vel '" + *vel + "' is not three finite numbers X,Y,Z");
    const auto u = parseFinite(*mu);
    if (!u || !(*u > 0.0f)) return inputError("--mu '" + *mu + "' is not a positive finite number");
    // Only the exact origin is refused, and -0 counts as 0; a position however close to it goes
    // through.
    if (P->x == 0.0f && P->y == 0.0f && P->z == 0.0f) return inputError("--pos is the centre of the body");

    // World (x, y, z) is Kepler (x, z, y).
    const Vec3 kp = keplerFrame ? *P : Vec3{P->x, P->z, P->y};
    // Position and velocity must be reordered alike, or they would describe different frames: a
    // world velocity of 1,2,3 becomes 1,3,2, and with --kepler-frame it stays 1,2,3.
    const Vec3 kv = keplerFrame ? *V : Vec3{V->x, V->z, V->y};
    const ZelvarG::OrbitalElements OE = ZelvarG::KeplerMath::FindKeplarianOrbitalElements(kp, kv, *u, planet);

    // The ordered variant prints the keys in the order they are added here.
    nlohmann::ordered_json j;
    j["ReferencePlanet"] = OE.ReferencePlanet;
    j["Eccentricity"] = floatJson(OE.Eccentricity);
    j["SemiMajorAxis"] = floatJson(OE.SemiMajorAxis);
    j["SemiMinorAxis"] = floatJson(OE.SemiMinorAxis);
    j["Periapsis"] = floatJson(OE.Periapsis);
    j["Apoapsis"] = floatJson(OE.Apoapsis);
    j["Inclination"] = floatJson(OE.Inclination);
    j["LongitudeOfAscendingNode"] = floatJson(OE.LongitudeOfAscendingNode);
    j["ArgumentOfPeriapsis"] = floatJson(OE.ArgumentOfPeriapsis);
    j["TrueAnomaly"] = floatJson(OE.TrueAnomaly);
    j["EccentricAnomaly"] = floatJson(OE.EccentricAnomaly);
    j["OrbitalPeriod"] = floatJson(OE.OrbitalPeriod);
    // The planet name may be echoed from the command line, so invalid UTF-8 is replaced rather
    // than left to throw.
    std::cout << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}

} // namespace

static zelvar::tool::ToolCommandRegistrar reg(
    "elements",
    {"elements --pos X,Y,Z --vel X,Y,Z --mu MU [--kepler-frame] [--planet NAME]",
     "orbital elements of a state relative to a body (world frame unless --kepler-frame; MU in m³/s²); "
     "values not finite print as null",
     run});
