// zelvar-tool elements and chem, run as a player would run them.
#include "app/ToolRunner.h"
#include "engine/math/FloatText.h"

#include <numbers>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tool_test::runTool;
using tool_test::ToolRun;

/// Every number in the text is the shortest form of a 32-bit float.
void expectShortestFloats(const std::string& text) {
    // Matches only a number that directly follows a colon, so strings, null and the elements of
    // arrays are passed over. Being static, the pattern is compiled once.
    static const std::regex number(R"(:\s*(-?[0-9][0-9.eE+-]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        const std::string t = (*it)[1].str();
        float f = 0;
        // A fatal assertion returns from this helper only, which is why the helper must return
        // void; the calling test goes on.
        ASSERT_TRUE(zelvar::FloatText::parse(t, f)) << t;
        // nlohmann writes whole numbers with ".0"; the rest must be the float's own shortest text.
        std::string shortest = zelvar::FloatText::format(f);
        // A float whose shortest text is "18" is expected as "18.0"; one with a point or an
        // exponent, such as 58.453, stays as it is.
        if (shortest.find_first_of(".e") == std::string::npos) shortest += ".0";
        // A token with neither point nor exponent was printed as an integer, for example an atom
        // count, and is not held to the float form.
        if (t.find_first_of(".e") != std::string::npos) {
            EXPECT_EQ(t, shortest);
        }
    }
}

// For runs that must fail: the given exit code, nothing on standard output and exactly one line of
// error.
void expectOneLineError(const ToolRun& r, int code) {
    EXPECT_EQ(r.code, code);
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Needed before the next check: for an empty string find() gives npos, and size() - 1 wraps
    // round to the same value, so the comparison would pass.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}


/// Curtis, Algorithm 4.2, in the book's right-handed frame (Z the pole): angles in degrees.
struct Textbook {
    // `e` is a pure number and `a` has the length unit of the position passed in.
    double i, node, arg, e, a, theta;
};
// Works in double and apart from the tool, so it can serve as its reference. The orbit must be
// inclined and not circular: with a zero node vector or zero eccentricity the divisions below have
// no meaning. `r`, `v` and `mu` must share their units.
Textbook textbookElements(const double r[3], const double v[3], double mu) {
    auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    // `vr` is the speed along the radius; its sign later tells whether the body is leaving
    // periapsis or coming back to it.
    const double rl = std::sqrt(dot(r, r)), v2 = dot(v, v), vr = dot(r, v) / rl;
    // Angular momentum r × v, at right angles to the orbit's plane.
    const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
    const double hl = std::sqrt(dot(h, h));
    // The pole crossed with `h`: it lies in the equatorial plane and points to the ascending node.
    const double N[3] = {-h[1], h[0], 0}, Nl = std::sqrt(dot(N, N));
    double ev[3];
    // The eccentricity vector, which points to periapsis and has the eccentricity as its length;
    // rl * vr is simply the dot product of r and v.
    for (int k = 0; k < 3; ++k) ev[k] = ((v2 - mu / rl) * r[k] - rl * vr * v[k]) / mu;
    const double e = std::sqrt(dot(ev, ev));
    Textbook t;
    // No half-turn correction is needed here, as an inclination lies between 0 and 180 degrees,
    // just what acos returns.
    t.i = std::acos(h[2] / hl) * 180 / std::numbers::pi;
    t.node = std::acos(N[0] / Nl) * 180 / std::numbers::pi;
    // acos cannot tell the two halves of the circle apart, so the sign of a component decides. For
    // the textbook vectors N is about (-6669, -25385, 0): acos gives 104.7 degrees, and the
    // negative second component turns that into 255.3.
    if (N[1] < 0) t.node = 360 - t.node;
    t.arg = std::acos(dot(N, ev) / (Nl * e)) * 180 / std::numbers::pi;
    // A negative third component means that periapsis lies below the equatorial plane, in the
    // second half of the orbit counted from the node.
    if (ev[2] < 0) t.arg = 360 - t.arg;
    t.theta = std::acos(dot(ev, r) / (e * rl)) * 180 / std::numbers::pi;
    // A body on its way back to periapsis has passed the half-way point, so its angle is over 180
    // degrees.
    if (vr < 0) t.theta = 360 - t.theta;
    t.e = e;
    t.a = hl * hl / mu / (1 - e * e);
    return t;
}

// Writes the comma-separated form that --pos and --vel take, without spaces. 17 significant digits
// are enough to carry a double through text unchanged.
std::string join(const double v[3], double scale) {
    std::ostringstream s;
    s.precision(17);
    s << v[0] * scale << "," << v[1] * scale << "," << v[2] * scale;
    return s.str();
}

} // namespace

// Curtis, "Orbital Mechanics for Engineering Students", Example 4.3. The book's frame is
// right-handed with Z the pole and angles counterclockwise about Z; that is exactly our Kepler
// frame (world x, z, y), so its vectors go in with --kepler-frame as they stand, and in the world
// frame with their second and third components exchanged. Inclination, node and argument of
// periapsis then mean the same in both. The book's true anomaly grows with time, while our
// eccentric anomaly is negative while the body moves away from periapsis, as it does here.
TEST(ToolOrbits, TextbookStateVector) {
    const double rBook[3] = {-6045, -3490, 2500};   // km
    const double vBook[3] = {-3.457, 6.618, 2.533}; // km/s
    const double mu = 398600;                       // km³/s²
    // The reference is itself checked first, against the printed figures. Each tolerance is half a
    // unit of the last printed digit: 0.05 for 153.2, 0.005 for 20.07, 5e-5 for 0.1712.
    const Textbook ref = textbookElements(rBook, vBook, mu);
    // The book's own rounded figures.
    EXPECT_NEAR(ref.i, 153.2, 0.05);
    EXPECT_NEAR(ref.node, 255.3, 0.05);
    EXPECT_NEAR(ref.e, 0.1712, 5e-5);
    EXPECT_NEAR(ref.arg, 20.07, 0.005);
    EXPECT_NEAR(ref.theta, 28.45, 0.005);

    const double rWorld[3] = {rBook[0], rBook[2], rBook[1]};
    const double vWorld[3] = {vBook[0], vBook[2], vBook[1]};
    struct Variant {
        const char* name;
        std::vector<std::string> args;
        double lengthScale; // metres per km
    };
    // One orbit asked for in three ways. In metres mu grows by 1000³, from 398600 to 3.986e14, so
    // the angles, the eccentricity and the period must not change; only lengths scale.
    const Variant variants[] = {
        {"world frame, km", {"elements", "--pos", join(rWorld, 1), "--vel", join(vWorld, 1), "--mu", "398600"}, 1},
        {"Kepler frame, km",
         {"elements", "--pos", join(rBook, 1), "--vel", join(vBook, 1), "--mu", "398600", "--kepler-frame"}, 1},
        {"world frame, m",
         {"elements", "--pos", join(rWorld, 1000), "--vel", join(vWorld, 1000), "--mu", "3.986e14", "--planet",
          "Earth"},
         1000},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const ToolRun run = runTool(v.args);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        expectShortestFloats(run.out);
        const auto j = nlohmann::ordered_json::parse(run.out);
        // Relative error, so one tolerance serves degrees, kilometres and metres alike. It divides
        // by the expected value, which therefore may not be zero.
        auto rel = [](double got, double want) { return std::fabs(got - want) / std::fabs(want); };
        EXPECT_LT(rel(j["Inclination"].get<double>(), ref.i), 1e-4);
        EXPECT_LT(rel(j["LongitudeOfAscendingNode"].get<double>(), ref.node), 1e-4);
        EXPECT_LT(rel(j["ArgumentOfPeriapsis"].get<double>(), ref.arg), 1e-4);
        EXPECT_LT(rel(j["Eccentricity"].get<double>(), ref.e), 1e-4);
        EXPECT_LT(rel(j["SemiMajorAxis"].get<double>(), ref.a * v.lengthScale), 1e-4);
        // Both distances are measured from the centre of the planet, not from its surface: about
        // 7280 and 10290 km here.
        EXPECT_LT(rel(j["Periapsis"].get<double>(), ref.a * (1 - ref.e) * v.lengthScale), 1e-4);
        EXPECT_LT(rel(j["Apoapsis"].get<double>(), ref.a * (1 + ref.e) * v.lengthScale), 1e-4);
        const double theta = ref.theta * std::numbers::pi / 180;
        // tan(E/2) = sqrt((1-e)/(1+e)) * tan(theta/2). With theta at 28.45 degrees this gives E of
        // about 0.42 radians, and the tool is expected to print about -0.42, in radians although
        // its other angles are in degrees.
        const double E = 2 * std::atan(std::sqrt((1 - ref.e) / (1 + ref.e)) * std::tan(theta / 2));
        EXPECT_LT(rel(j["EccentricAnomaly"].get<double>(), -E), 1e-4);
        // Computed from km and km³/s², yet it holds for the variant in metres too, since the
        // length unit cancels: about 8200 s.
        EXPECT_LT(rel(j["OrbitalPeriod"].get<double>(), 2 * std::numbers::pi * std::sqrt(std::pow(ref.a, 3) / mu)), 1e-4);
        // The printed TrueAnomaly stays 0 even though the body is 28.45 degrees past periapsis;
        // its place on the orbit is in EccentricAnomaly.
        EXPECT_EQ(j["TrueAnomaly"].get<double>(), 0.0);
        // The name is handed through from --planet, which only the variant in metres passes;
        // without the flag the member is an empty string.
        EXPECT_EQ(j["ReferencePlanet"], v.lengthScale == 1000 ? "Earth" : "");
    }
}

TEST(ToolOrbits, ElementsJsonHasTheRecordsMembersInOrder) {
    // Position on world x and velocity on world z leave no component along y, the pole, so the
    // orbit is equatorial. 2600 is above the circular speed, sqrt(3.53e12 / 7e5) or about 2246,
    // and below the escape speed of about 3176: an ellipse that starts at its periapsis.
    const ToolRun run = runTool({"elements", "--pos", "7e5,0,0", "--vel", "0,0,2600", "--mu", "3.53e12"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto j = nlohmann::ordered_json::parse(run.out);
    std::vector<std::string> keys;
    for (const auto& [k, value] : j.items()) keys.push_back(k);
    const std::vector<std::string> expected = {
        "ReferencePlanet", "Eccentricity", "SemiMajorAxis",           "SemiMinorAxis",
        "Periapsis",       "Apoapsis",     "Inclination",             "LongitudeOfAscendingNode",
        "ArgumentOfPeriapsis", "TrueAnomaly", "EccentricAnomaly",     "OrbitalPeriod"};
    EXPECT_EQ(keys, expected);
    // An equatorial orbit has defined angles: node on world x, periapsis where it starts.
    EXPECT_EQ(j["Inclination"].get<double>(), 0.0);
    EXPECT_EQ(j["LongitudeOfAscendingNode"].get<double>(), 0.0);
    EXPECT_EQ(j["ArgumentOfPeriapsis"].get<double>(), 0.0);
    EXPECT_EQ(j["Periapsis"].get<double>(), 7e5);
    EXPECT_NE(run.out.find("\n  \"Eccentricity\""), std::string::npos) << "pretty-printed, one member a line";
}

TEST(ToolOrbits, HyperbolaPrintsItsPeriodAsNull) {
    // Escape speed here is sqrt(2 * 3.53e12 / 8e5), about 2971, so 5000 gives an open orbit with
    // an eccentricity of about 4.7. Its semi-major axis is negative, and so is the apoapsis
    // a(1+e).
    const ToolRun run = runTool({"elements", "--pos", "8e5,0,0", "--vel", "0,0,5000", "--mu", "3.53e12"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto j = nlohmann::ordered_json::parse(run.out);
    // An open orbit never closes, and JSON cannot write a number that is not finite, so null
    // stands in place of a period.
    EXPECT_TRUE(j["OrbitalPeriod"].is_null());
    EXPECT_GT(j["Eccentricity"].get<double>(), 1.0);
    EXPECT_LT(j["Apoapsis"].get<double>(), 0.0);
    EXPECT_GT(j["Periapsis"].get<double>(), 0.0);
}

TEST(ToolOrbits, ElementsRejectsBadInput) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 2 is for a command line of the wrong shape: an option or its value absent, or an
    // unknown flag. Code 1 is for values that cannot be used: a wrong count of components, text
    // that is no number, 1e39 (too large for a float), a mu that is not positive and finite, or a
    // position at the centre.
    const std::vector<Case> cases = {
        {{"elements"}, 2},
        {{"elements", "--pos", "1,2,3", "--vel", "0,1,0"}, 2},
        {{"elements", "--pos", "1,2,3", "--vel", "0,1,0", "--mu"}, 2},
        {{"elements", "--pos", "1,2,3", "--vel", "0,1,0", "--mu", "1", "--frame"}, 2},
        {{"elements", "--pos", "1,2", "--vel", "0,1,0", "--mu", "1"}, 1},
        {{"elements", "--pos", "1,2,3,4", "--vel", "0,1,0", "--mu", "1"}, 1},
        {{"elements", "--pos", "1,,3", "--vel", "0,1,0", "--mu", "1"}, 1},
        {{"elements", "--pos", "a,b,c", "--vel", "0,1,0", "--mu", "1"}, 1},
        {{"elements", "--pos", "1,2,3", "--vel", "nan,1,0", "--mu", "1"}, 1},
        {{"elements", "--pos", "1,2,3", "--vel", "0,1,1e39", "--mu", "1"}, 1},
        {{"elements", "--pos", "1,2,3", "--vel", "0,1,0", "--mu", "0"}, 1},
        {{"elements", "--pos", "1,2,3", "--vel", "0,1,0", "--mu", "-4"}, 1},
        {{"elements", "--pos", "1,2,3", "--vel", "0,1,0", "--mu", "inf"}, 1},
        {{"elements", "--pos", "1,2,3", "--vel", "0,1,0", "--mu", "1x"}, 1},
        {{"elements", "--pos", "0,0,0", "--vel", "0,1,0", "--mu", "1"}, 1},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        expectOneLineError(runTool(c.args), c.code);
    }
}

TEST(ToolOrbits, ChemPrintsAtomsCountsAndMolarMass) {
    struct Case {
        std::string formula;
        // In the order written and without merging: CH3CH3 gives C, H, C, H, not C2H6.
        std::vector<std::pair<std::string, int>> atoms;
        double mass;
    };
    // Masses are plain sums, such as 10 * 12 + 22 = 142 for C10H22. Xe is read as an atom but
    // weighs 0, and the lower-case h2o yields no atoms; neither is an error.
    const std::vector<Case> cases = {
        {"H2O", {{"H", 2}, {"O", 1}}, 18.0},
        {"C10H22", {{"C", 10}, {"H", 22}}, 142.0},
        {"CH3CH3", {{"C", 1}, {"H", 3}, {"C", 1}, {"H", 3}}, 30.0},
        {"NaCl", {{"Na", 1}, {"Cl", 1}}, 58.453},
        {"Xe", {{"Xe", 1}}, 0.0},
        {"h2o", {}, 0.0},
        {"", {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const ToolRun run = runTool({"chem", c.formula});
        ASSERT_EQ(run.code, 0) << run.err;
        expectShortestFloats(run.out);
        const auto j = nlohmann::ordered_json::parse(run.out);
        EXPECT_EQ(j["formula"], c.formula);
        // Fatal on a mismatch, because the loop below indexes both lists by the same count.
        ASSERT_EQ(j["atoms"].size(), c.atoms.size());
        for (std::size_t i = 0; i < c.atoms.size(); ++i) {
            EXPECT_EQ(j["atoms"][i]["symbol"], c.atoms[i].first);
            EXPECT_EQ(j["atoms"][i]["count"], c.atoms[i].second);
        }
        // Exact comparison works because the printed text is the short decimal itself: "58.453"
        // parses to the same double as the literal in the table.
        EXPECT_EQ(j["molarMass"].get<double>(), c.mass);
    }
    // An atom without a known mass does not spoil its neighbours: Xe counts 0 while F keeps its
    // 19.
    const ToolRun xe = runTool({"chem", "XeF2"});
    const auto j = nlohmann::ordered_json::parse(xe.out);
    EXPECT_EQ(j["atoms"][0]["atomicMass"].get<double>(), 0.0);
    EXPECT_EQ(j["atoms"][1]["atomicMass"].get<double>(), 19.0);
    // Looks at the text itself: the mass must print as 58.453, without the stray digits of a float
    // widened to double, and with no comma after it, as the last member.
    EXPECT_NE(runTool({"chem", "NaCl"}).out.find("\"molarMass\": 58.453\n"), std::string::npos);
}

// A bracket or a space makes the formula unreadable, which is code 1, whereas h2o above is
// accepted with no atoms. No formula, or two of them, is wrong usage and gives code 2.
TEST(ToolOrbits, ChemRejectsUnreadableFormulasAndBadUsage) {
    expectOneLineError(runTool({"chem", "Ca(OH)2"}), 1);
    expectOneLineError(runTool({"chem", "H2 O"}), 1);
    expectOneLineError(runTool({"chem"}), 2);
    expectOneLineError(runTool({"chem", "H2O", "CO2"}), 2);
}
