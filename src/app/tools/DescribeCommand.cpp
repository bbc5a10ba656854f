// zelvar-tool describe FILE: what a build file holds.
#include "app/tools/CraftFileTool.h"
#include "app/tools/ToolCommand.h"

namespace zelvar::tool {
namespace {

int describe(const std::vector<std::string>& args) {
    if (!CraftFileTool::oneFile("describe", args)) return 2;
    ZelvarG::SavedRocket rocket;
    std::string error;
    if (!CraftFileTool::loadBuild(args[0], rocket, error)) {
        CraftFileTool::error("describe", error);
        return 1;
    }
    using Json = CraftFileTool::Json;
    Json out = Json::object();
    out["file"] = args[0];
    out["name"] = rocket.name;
    out["partCount"] = rocket.Parts.size();
    Json names = Json::array();
    for (const auto& p : rocket.Parts) names.push_back(p.name);
    out["parts"] = std::move(names);
    CraftFileTool::addSections(rocket, out);
    CraftFileTool::print(out);
    return 0;
}

ToolCommandRegistrar reg("describe",
                         {"describe FILE", "name, part count, part names and sections of a build file", describe});

} // namespace
} // namespace zelvar::tool
