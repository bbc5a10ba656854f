/*
 * Judges records without changing them, in two ways. The outOfRange functions stop at the first
 * value that is not finite or lies beyond its limit and give one message, by which the readers
 * refuse a file. The check functions go through the whole record and collect a Problem for each
 * fault, so one call can return several. Nothing is kept between calls, and the order of the
 * problems follows the order of the entries.
 */
#include "craft/CraftValidator.h"

#include "assembly/PartsList.h"
#include "assembly/VABMode.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/platform/SafeFileName.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <unordered_map>
#include <unordered_set>

namespace ZelvarG {

namespace {

std::string partLabel(const Parts& p, std::size_t index) {
    return "part " + std::to_string(index) + " (\"" + p.name + "\", id " + std::to_string(p.id) + ")";
}

// Packs a directed link into one key, `from` in the upper 32 bits and `to` in the lower: 1 to 2
// gives 0x100000002, 2 to 1 gives 0x200000001. The casts to uint32_t keep a negative `to` from
// spreading its sign bits over the upper half.
std::uint64_t linkKey(int from, int to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) | static_cast<std::uint32_t>(to);
}

// std::to_chars picks the shortest text that reads back as the same float, so 1000 stays 1000 and
// 100000 becomes 1e+05. It writes no terminator, hence the string is cut at the returned pointer.
std::string number(float x) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

/// Finds the first value outside its range; `member` is the path of the value in the file.
class RangeCheck {
public:
    explicit RangeCheck(std::string& message) : message_(message) {}
    bool failed() const { return failed_; }

    // The first failure sticks and later calls return at once, so the message names the earliest
    // bad value. Both bounds belong to the range unless `aboveLo` is set, and NaN and infinity
    // fail through isfinite. A Width of 1000.5 in the first part gives "Parts[0].pctm[0].Width:
    // 1000.5 is out of range (0 to 1000 m)".
    void within(const std::string& member, float x, float lo, float hi, const char* unit, bool aboveLo = false) {
        if (failed_) return;
        const bool ok = std::isfinite(x) && (aboveLo ? x > lo : x >= lo) && x <= hi;
        if (ok) return;
        failed_ = true;
        message_ = member + ": " + number(x) + " is out of range (" + (aboveLo ? "above " : "") + number(lo) +
                   " to " + number(hi) + (*unit ? " " : "") + unit + ")";
    }
    // Limits each component by itself, not the length: with a limit of 100000 the vector (90000,
    // 90000, 0) passes, though it is about 127279 long.
    void vector(const std::string& member, zelvar::Vec3 v, float limit, const char* unit) {
        within(member + ".x", v.x, -limit, limit, unit);
        within(member + ".y", v.y, -limit, limit, unit);
        within(member + ".z", v.z, -limit, limit, unit);
    }

private:
    std::string& message_;
    bool failed_ = false;
};

} // namespace

bool CraftValidator::outOfRange(const SavedRocket& rocket, std::string& message) {
    RangeCheck check(message);
    // Ends after the part that failed; the calls still made for that part do nothing, so the order
    // of the checks decides which value is named.
    for (std::size_t k = 0; k < rocket.Parts.size() && !check.failed(); ++k) {
        const Parts& p = rocket.Parts[k];
        const std::string at = "Parts[" + std::to_string(k) + "]";
        check.vector(at + ".pos", p.pos, kMaxPartOffset, "m");
        check.vector(at + ".rot", p.rot, kMaxAngle, "deg");
        for (std::size_t i = 0; i < p.pctm.size(); ++i) {
            const std::string c = at + ".pctm[" + std::to_string(i) + "]";
            // Zero is what a missing member reads as; only resizable parts need more (checkSizes).
            check.within(c + ".Width", p.pctm[i].Width, 0, kMaxPartSize, "m");
            check.within(c + ".Height", p.pctm[i].Height, 0, kMaxPartSize, "m");
        }
        for (std::size_t i = 0; i < p.fluid.size(); ++i) {
            const std::string f = at + ".fluid[" + std::to_string(i) + "]";
            for (std::size_t m = 0; m < p.fluid[i].moles.size(); ++m)
                check.within(f + ".moles[" + std::to_string(m) + "]", p.fluid[i].moles[m], 0, kMaxMoles, "mol");
            check.within(f + ".temperature", p.fluid[i].temperature, 0, kMaxTemperature, "K");
        }
    }
    return check.failed();
}

bool CraftValidator::outOfRange(const World& world, std::string& message) {
    RangeCheck check(message);
    for (std::size_t k = 0; k < world.SpaceCrafts.size() && !check.failed(); ++k) {
        const SpaceCrafts& c = world.SpaceCrafts[k];
        const std::string at = "SpaceCrafts[" + std::to_string(k) + "]";
        check.within(at + ".mass", c.mass, 0, kMaxCraftMass, "kg");
        check.vector(at + ".velocity", c.velocity, kMaxSpeed, "m/s");
        check.vector(at + ".rotation", c.rotation, kMaxAngle, "deg");
        check.vector(at + ".position", c.position, kMaxPosition, "m");
        const OrbitalElements& e = c.trajectory_elements;
        const std::string t = at + ".trajectory_elements.";
        check.within(t + "Eccentricity", e.Eccentricity, 0, kMaxEccentricity, "");
        // Negative lengths are allowed, as a hyperbolic orbit has a negative semi-major axis by
        // the usual convention.
        const std::pair<const char*, float> lengths[] = {{"SemiMajorAxis", e.SemiMajorAxis},
                                                         {"SemiMinorAxis", e.SemiMinorAxis},
                                                         {"Periapsis", e.Periapsis},
                                                         {"Apoapsis", e.Apoapsis}};
        for (const auto& [key, x] : lengths) check.within(t + key, x, -kMaxOrbitLength, kMaxOrbitLength, "m");
        check.within(t + "OrbitalPeriod", e.OrbitalPeriod, -kMaxOrbitLength, kMaxOrbitLength, "s");
        const std::pair<const char*, float> angles[] = {{"Inclination", e.Inclination},
                                                        {"LongitudeOfAscendingNode", e.LongitudeOfAscendingNode},
                                                        {"ArgumentOfPeriapsis", e.ArgumentOfPeriapsis},
                                                        {"TrueAnomaly", e.TrueAnomaly},
                                                        {"EccentricAnomaly", e.EccentricAnomaly}};
        // With an empty unit `within` leaves out the space too, so the message ends in "(-1e+05 to
        // 1e+05)".
        for (const auto& [key, x] : angles) check.within(t + key, x, -kMaxAngle, kMaxAngle, "");
    }
    return check.failed();
}

std::vector<CraftValidator::Problem> CraftValidator::checkBuild(const SavedRocket& rocket) {
    const auto& parts = rocket.Parts;
    std::unordered_map<int, std::size_t> firstWithId;
    std::unordered_set<std::uint64_t> links;
    // Ids and links are all gathered before any part is judged, because a part may link to one
    // that comes later in the list. emplace leaves an existing entry alone, so a repeated id keeps
    // its lowest index. Parts sharing an id also share their links here: a link back from one of
    // them is enough.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        firstWithId.emplace(parts[k].id, k);
        for (int to : parts[k].id_connected) links.insert(linkKey(parts[k].id, to));
    }

    std::vector<Problem> problems;
    const auto report = [&](std::string kind, std::size_t k, std::optional<int> link, std::string message) {
        problems.push_back({std::move(kind), {}, k, parts[k].name, parts[k].id, link, std::move(message)});
    };
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Parts& p = parts[k];
        // The first pass entered every id, so at() finds it. With id 7 at positions 0, 1 and 2,
        // positions 1 and 2 are reported, both against 0.
        if (std::size_t first = firstWithId.at(p.id); first != k)
            report("duplicate-id", k, std::nullopt,
                   partLabel(p, k) + " repeats the id of " + partLabel(parts[first], first));
        std::unordered_set<int> seen;
        for (int to : p.id_connected) {
            if (!seen.insert(to).second) continue;
            // The self link is tested first, since its id exists and its reverse is the same link,
            // so the later tests would let it pass. If part 1 lists 2 and 5, part 2 lists nothing
            // and no part has id 5, the result is a one-sided link to 2 and a dangling link to 5.
            if (to == p.id) {
                report("self-link", k, to, partLabel(p, k) + " lists itself");
            } else if (!firstWithId.count(to)) {
                report("dangling-link", k, to, partLabel(p, k) + " links to id " + std::to_string(to) +
                                                   ", which no part carries");
            } else if (!links.count(linkKey(to, p.id))) {
                report("one-sided-link", k, to, partLabel(p, k) + " links to id " + std::to_string(to) +
                                                    ", which does not link back");
            }
        }
    }
    return problems;
}

std::vector<CraftValidator::Problem> CraftValidator::checkAgainstCatalogue(const SavedRocket& rocket,
                                                                         const PartsList& catalogue) {
    std::vector<Problem> problems;
    for (std::size_t k = 0; k < rocket.Parts.size(); ++k) {
        const Parts& p = rocket.Parts[k];
        const zelvar::SceneObject* templ = catalogue.part(std::size_t(catalogue.indexOf(p.name)));
        const VABMode* v = templ ? templ->getComponent<VABMode>() : nullptr;
        // Parts that are neither paintable nor resizable, or whose template gives no VABMode, need
        // no pctm entry and are passed over.
        if (!v || !(v->TankColor || v->adaptModel)) continue;
        const auto report = [&](std::string kind, std::string message) {
            problems.push_back({std::move(kind), {}, k, p.name, p.id, std::nullopt, partLabel(p, k) + message});
        };
        if (p.pctm.empty()) {
            report("missing-size-and-paint", " is paintable or resizable but has no pctm entry");
            // Skips the rest, because p.pctm[0] below must not be read from an empty list.
            continue;
        }
        const PCustomize& c = p.pctm[0];
        if (v->TankColor && !catalogue.paint(c.PaintStyle))
            report("unknown-paint", ": the catalogue has no paint style " + std::to_string(c.PaintStyle));
        // This is stricter than outOfRange, which accepts 0: a part of 2 x 0 is reported here.
        // Written as a negated comparison so that NaN is caught too, which a test for `<= 0` would
        // miss.
        if (v->adaptModel && !(c.Width > 0.0f && c.Height > 0.0f))
            report("size-not-positive", ": a resizable part needs a Width and Height above 0, not " +
                                            number(c.Width) + " x " + number(c.Height));
    }
    return problems;
}

std::vector<CraftValidator::Problem> CraftValidator::checkWorld(const World& world) {
    std::vector<Problem> problems;
    std::unordered_map<std::string, std::size_t> firstWithName;
    for (std::size_t k = 0; k < world.SpaceCrafts.size(); ++k) {
        const std::string& name = world.SpaceCrafts[k].buildName;
        const std::string label = "spacecraft " + std::to_string(k) + " (\"" + name + "\")";
        const auto report = [&](std::string kind, std::string message) {
            // The problem concerns a spacecraft entry, so `index` is its place in SpaceCrafts,
            // while the part name stays empty and the id 0.
            problems.push_back({std::move(kind), name, k, {}, 0, std::nullopt, std::move(message)});
        };
        std::string reason;
        if (name.empty()) {
            report("empty-build-name", label + " has no build name");
            // Leaves before the name is recorded, so two nameless spacecraft give two
            // empty-build-name problems and no duplicate.
            continue;
        }
        if (!zelvar::SafeFileName::check(name, &reason)) {
            report("unsafe-build-name", label + ": the build name is not usable as a file name: " + reason);
            continue;
        }
        // emplace keeps the first holder of a name: for A, B, A only entry 2 is reported, as
        // having the build name of spacecraft 0.
        auto [it, fresh] = firstWithName.emplace(name, k);
        if (!fresh)
            report("duplicate-build-name",
                   label + " has the build name of spacecraft " + std::to_string(it->second));
    }
    return problems;
}

} // namespace ZelvarG
