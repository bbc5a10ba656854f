// zelvar-tool validate FILE: consistency of a build or world file.
#include "app/tools/CraftFileTool.h"
#include "app/tools/ToolCommand.h"
#include "assembly/PartCatalogue.h"
#include "craft/CraftFiles.h"
#include "craft/CraftValidator.h"
#include "engine/platform/Files.h"

#include <algorithm>
#include <set>

namespace zelvar::tool {
namespace {

using Json = CraftFileTool::Json;
using ZelvarG::CraftValidator;
namespace fs = std::filesystem;

// Optional keys are left out rather than set to null: `spacecraft` appears only for a world file
// and `link` only when the problem has one. `problem`, `index` and `message` are present in every
// entry.
Json problemJson(const CraftValidator::Problem& p, bool inWorld) {
    Json out = Json::object();
    out["problem"] = p.kind;
    if (inWorld) out["spacecraft"] = p.spacecraft;
    out["index"] = p.index;
    // A part's name can be empty, so the name alone does not decide. The four id and link kinds
    // concern a part in any case, and listing them keeps its `id` in the report even when `part`
    // is "".
    const bool aboutPart = !p.part.empty() || p.kind == "duplicate-id" || p.kind == "self-link" ||
                           p.kind == "dangling-link" || p.kind == "one-sided-link";
    if (aboutPart) {
        out["part"] = p.part;
        out["id"] = p.id;
    }
    if (p.link) out["link"] = *p.link;
    out["message"] = p.message;
    return out;
}

/// What the game would refuse or find inconsistent in a build: the links, and what loading it
/// against the part catalogue refuses.
std::vector<CraftValidator::Problem> buildProblems(const ZelvarG::SavedRocket& rocket) {
    // The link check needs no catalogue, so its findings are returned even when the catalogue
    // cannot be loaded.
    std::vector<CraftValidator::Problem> problems = CraftValidator::checkBuild(rocket);
    std::string error;
    if (auto catalogue = ZelvarG::PartCatalogue::shared(&error)) {
        for (auto& p : CraftValidator::checkAgainstCatalogue(rocket, *catalogue)) problems.push_back(std::move(p));
    } else {
        // This goes to stderr only and is not added to the problems, so it changes neither `valid`
        // nor the exit code.
        CraftFileTool::error("validate", "the part catalogue cannot be loaded, sizes and paints not checked: " + error);
    }
    return problems;
}

/// The build files of a world's spacecraft, in the SpaceCrafts folder beside the world file.
void checkBuildFiles(const fs::path& worldFile, const ZelvarG::World& world,
                     std::vector<CraftValidator::Problem>& problems, Json& report) {
    // For example, "saves/a.world" leads to "saves/SpaceCrafts", and a bare "a.world" to
    // "SpaceCrafts" in the working directory.
    const fs::path folder = worldFile.parent_path().empty() ? fs::path("SpaceCrafts")
                                                            : worldFile.parent_path() / "SpaceCrafts";
    // Written before the early return, so a reader can tell "no build file problems" from "no
    // folder to look in".
    report["buildFilesChecked"] = Files::isDirectory(folder);
    if (!Files::isDirectory(folder)) return;
    std::set<std::string> done;
    for (std::size_t k = 0; k < world.SpaceCrafts.size(); ++k) {
        const std::string& name = world.SpaceCrafts[k].buildName;
        // Spacecraft may share a build. Each name is handled once, at the first spacecraft that
        // has it, so a missing file used by three of them gives one problem, not three.
        if (name.empty() || !done.insert(name).second) continue;
        // `problems` must already hold the world check's findings here. A name flagged for this
        // spacecraft is skipped before it can be joined to the folder and opened.
        if (std::any_of(problems.begin(), problems.end(),
                        [&](const auto& p) { return p.index == k && p.kind == "unsafe-build-name"; }))
            continue;
        const fs::path file = folder / (name + ".build");
        if (!Files::exists(file)) {
            problems.push_back({"missing-build-file", name, k, {}, 0, std::nullopt,
                                "spacecraft " + std::to_string(k) + " (\"" + name + "\") has no build file " +
                                    file.string()});
            continue;
        }
        ZelvarG::SavedRocket rocket;
        std::string error;
        if (!ZelvarG::CraftFiles::loadFile(file, rocket, error)) {
            problems.push_back({"unreadable-build-file", name, k, {}, 0, std::nullopt, error});
            continue;
        }
        for (auto& p : buildProblems(rocket)) {
            // Names the build the problem came from, since one world report can mix problems of
            // many builds. `index` stays as `buildProblems` set it, while the two file problems
            // above use the spacecraft's position k.
            p.spacecraft = name;
            problems.push_back(std::move(p));
        }
    }
}

// Loads the file, gathers the problems for its kind, then prints one JSON report. The exit code is
// 0 only when the list is empty, 1 for an unreadable file or any problem, and 2 for refused
// arguments.
int validate(const std::vector<std::string>& args) {
    if (!CraftFileTool::oneFile("validate", args)) return 2;
    const fs::path path = args[0];
    Json report = Json::object();
    report["file"] = args[0];

    CraftFile file;
    std::string error;
    if (!CraftFileTool::load(path, file, error)) {
        // A failed load still prints a full report with the same main keys as a successful one, so
        // a program reading the JSON can rely on them.
        report["kind"] = nullptr;
        report["valid"] = false;
        report["error"] = error;
        report["problems"] = Json::array();
        CraftFileTool::print(report);
        CraftFileTool::error("validate", error);
        return 1;
    }

    const bool inWorld = file.kind == CraftFile::Kind::World;
    report["kind"] = CraftFileTool::kindName(file.kind);
    std::vector<CraftValidator::Problem> problems;
    // Stays empty for a build file, so `buildFilesChecked` shows up only in world reports.
    Json extra = Json::object();
    if (inWorld) {
        problems = CraftValidator::checkWorld(file.world);
        // Runs after `checkWorld` because it reads that check's findings and appends to the same
        // list.
        checkBuildFiles(path, file.world, problems, extra);
    } else {
        problems = buildProblems(file.rocket);
    }
    report["valid"] = problems.empty();
    report["error"] = nullptr;
    for (auto& [key, value] : extra.items()) report[key] = value;
    Json list = Json::array();
    for (const auto& p : problems) list.push_back(problemJson(p, inWorld));
    report["problems"] = std::move(list);
    CraftFileTool::print(report);
    if (problems.empty()) return 0;
    // The list is not empty past the return above, so `front` is valid. Two problems read
    // "a.build: 2 problems; first: ..." on a single line.
    CraftFileTool::error("validate", args[0] + ": " + std::to_string(problems.size()) +
                                         (problems.size() == 1 ? " problem" : " problems") +
                                         "; first: " + problems.front().message);
    return 1;
}

ToolCommandRegistrar reg("validate",
                         {"validate FILE",
                          "check a build or world file: readability, value ranges, duplicate ids, dangling, self and one-sided "
                          "links, and the sizes and paints the game refuses",
                          validate});

} // namespace
} // namespace zelvar::tool
