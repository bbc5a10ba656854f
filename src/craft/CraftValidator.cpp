#include "craft/CraftValidator.h"

#include "engine/platform/SafeFileName.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace ZelvarG {

namespace {

std::string partLabel(const Parts& p, std::size_t index) {
    return "part " + std::to_string(index) + " (\"" + p.name + "\", id " + std::to_string(p.id) + ")";
}

std::uint64_t linkKey(int from, int to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) | static_cast<std::uint32_t>(to);
}

} // namespace

std::vector<CraftValidator::Problem> CraftValidator::checkBuild(const SavedRocket& rocket) {
    const auto& parts = rocket.Parts;
    std::unordered_map<int, std::size_t> firstWithId;
    std::unordered_set<std::uint64_t> links;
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
        if (std::size_t first = firstWithId.at(p.id); first != k)
            report("duplicate-id", k, std::nullopt,
                   partLabel(p, k) + " repeats the id of " + partLabel(parts[first], first));
        std::unordered_set<int> seen;
        for (int to : p.id_connected) {
            if (!seen.insert(to).second) continue;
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

std::vector<CraftValidator::Problem> CraftValidator::checkWorld(const World& world) {
    std::vector<Problem> problems;
    std::unordered_map<std::string, std::size_t> firstWithName;
    for (std::size_t k = 0; k < world.SpaceCrafts.size(); ++k) {
        const std::string& name = world.SpaceCrafts[k].buildName;
        const std::string label = "spacecraft " + std::to_string(k) + " (\"" + name + "\")";
        const auto report = [&](std::string kind, std::string message) {
            problems.push_back({std::move(kind), name, k, {}, 0, std::nullopt, std::move(message)});
        };
        std::string reason;
        if (name.empty()) {
            report("empty-build-name", label + " has no build name");
            continue;
        }
        if (!zelvar::SafeFileName::check(name, &reason)) {
            report("unsafe-build-name", label + ": the build name is not usable as a file name: " + reason);
            continue;
        }
        auto [it, fresh] = firstWithName.emplace(name, k);
        if (!fresh)
            report("duplicate-build-name",
                   label + " has the build name of spacecraft " + std::to_string(it->second));
    }
    return problems;
}

} // namespace ZelvarG
