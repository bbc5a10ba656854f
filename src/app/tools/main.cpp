// zelvar-tool: file utilities for players and modders.
#include "app/tools/ToolCommand.h"

#include <cstdio>
#include <iostream>

namespace zelvar::tool {
// The map is created on the first call. Registrars run during static initialisation, in no fixed
// order between source files, so a plain global map might not exist yet when the first one
// inserts.
std::map<std::string, ToolCommand>& toolCommands() {
    static std::map<std::string, ToolCommand> commands;
    return commands;
}
} // namespace zelvar::tool

static void printHelp() {
    std::cout << "usage: zelvar-tool COMMAND [ARGS]\n\ncommands:\n";
    // The map is ordered, so commands are listed by name, not by registration.
    for (const auto& [name, cmd] : zelvar::tool::toolCommands())
        std::cout << "  " << cmd.usage << "\n      " << cmd.summary << "\n";
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp();
        // Help that was asked for succeeds; a call without a command is a usage error.
        return args.empty() ? 2 : 0;
    }
    auto& commands = zelvar::tool::toolCommands();
    auto it = commands.find(args[0]);
    if (it == commands.end()) {
        std::cerr << "zelvar-tool: unknown command '" << args[0] << "' (see zelvar-tool --help)\n";
        return 2;
    }
    args.erase(args.begin());
    // An exception from a command becomes one stderr line and exit code 1.
    try {
        return it->second.run(args);
    } catch (const std::exception& e) {
        std::cerr << "zelvar-tool: " << e.what() << "\n";
        return 1;
    }
}
