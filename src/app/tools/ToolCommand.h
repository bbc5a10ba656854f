#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelvar::tool {

/// One subcommand of zelvar-tool. `run` gets the arguments after the subcommand name and
/// returns the process exit code; results go to stdout as JSON, errors to stderr in one line.
struct ToolCommand {
    std::string usage;   ///< e.g. "validate FILE"
    std::string summary; ///< one line for --help
    std::function<int(const std::vector<std::string>&)> run;
};

/// Subcommands register themselves from their own source files in the tool executable.
std::map<std::string, ToolCommand>& toolCommands();

struct ToolCommandRegistrar {
    ToolCommandRegistrar(const std::string& name, ToolCommand command) {
        toolCommands()[name] = std::move(command);
    }
};

} // namespace zelvar::tool
