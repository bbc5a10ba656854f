// Runs zelvar-tool as a child process and keeps its exit code, standard output and errors.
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

} // namespace tool_test
