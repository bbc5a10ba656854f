// zelvar-tool example-build [FILE]: the example rocket's build file, as the game writes it.
#include "app/tools/CraftFileTool.h"
#include "app/tools/ToolCommand.h"
#include "assembly/ExampleRocket.h"
#include "assembly/PartCatalogue.h"
#include "engine/platform/Files.h"

#include <iostream>

namespace zelvar::tool {
namespace {

// Returns 2 for wrong usage, 1 when the text cannot be made or written, and 0 on success. The
// whole text is built before any output, so a failure leaves stdout empty.
int exampleBuild(const std::vector<std::string>& args) {
    if (args.size() > 1) {
        CraftFileTool::error("example-build", "usage: zelvar-tool example-build [FILE]");
        return 2;
    }
    std::string error, text;
    auto catalogue = ZelvarG::PartCatalogue::shared(&error);
    // The test stops at a missing catalogue, so `error` then still holds what `shared` reported;
    // otherwise it holds the reason from `text`.
    if (!catalogue || !ZelvarG::ExampleRocket::text(*catalogue, text, error)) {
        CraftFileTool::error("example-build", error);
        return 1;
    }
    if (args.empty()) {
        std::cout << text << std::flush;
        return 0;
    }
    // With a FILE, success prints nothing; only the exit code tells.
    if (auto written = Files::writeTextAtomic(args[0], text); !written) {
        CraftFileTool::error("example-build", written.error);
        return 1;
    }
    return 0;
}

ToolCommandRegistrar reg("example-build", {"example-build [FILE]",
                                           "writes the example rocket's build file (to stdout without FILE)",
                                           exampleBuild});

} // namespace
} // namespace zelvar::tool
