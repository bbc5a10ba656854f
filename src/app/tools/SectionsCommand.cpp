// zelvar-tool sections FILE: the connected groups of a build file.
#include "app/tools/CraftFileTool.h"
#include "app/tools/ToolCommand.h"

namespace zelvar::tool {
namespace {

// Returns 2 when the arguments are refused and 1 when the build cannot be loaded. The JSON is
// printed only after a successful load, so a failure writes no partial report.
int sections(const std::vector<std::string>& args) {
    if (!CraftFileTool::oneFile("sections", args)) return 2;
    ZelvarG::SavedRocket rocket;
    std::string error;
    if (!CraftFileTool::loadBuild(args[0], rocket, error)) {
        CraftFileTool::error("sections", error);
        return 1;
    }
    CraftFileTool::Json out = CraftFileTool::Json::object();
    out["file"] = args[0];
    // Adds its results to the object that already holds `file`.
    CraftFileTool::addSections(rocket, out);
    CraftFileTool::print(out);
    return 0;
}

ToolCommandRegistrar reg("sections",
                         {"sections FILE", "section number of each part of a build file, in file order", sections});

} // namespace
} // namespace zelvar::tool
