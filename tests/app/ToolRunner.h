// Runs zelvar-tool or the game as a child process and keeps what it printed and its exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tool_test {

struct ToolRun {
    int code = -1;
    std::string out, err;
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline ToolRun runTool(const std::vector<std::string>& args) {
    static int counter = 0;
    const auto errPath = std::filesystem::temp_directory_path() /
                         ("zelvar-tool-run-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::string cmd = shellQuote(ZELVAR_TOOL_BINARY);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " 2>" + shellQuote(errPath.string());
    ToolRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errPath);
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    std::filesystem::remove(errPath);
    return run;
}

/// Runs the game with `args` (already quoted as the shell wants them) under the given SDL video
/// driver ("dummy" has no GL and is the quickest); its standard output and errors go to `output`.
inline int runGame(const std::string& args, std::string& output, const char* videoDriver = "dummy") {
    std::string cmd = std::string("SDL_VIDEODRIVER=") + videoDriver + " SDL_AUDIODRIVER=dummy ";
    cmd += ZELVAR_GAME_BINARY;
    cmd += ' ';
    cmd += args;
    cmd += " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tool_test
