/*
 * Filters messages by level and passes them to one process-wide sink, or to stderr while that sink
 * is empty.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace zelvar {
namespace {
// A function-local static is built on first use, so other statics can log during their own
// construction.
Log::Sink& sink() {
    static Log::Sink s;
    return s;
}
const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Trace: return "trace";
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "";
    }
}
} // namespace

void Log::setSink(Sink s) { sink() = std::move(s); }

bool Log::parseLevel(std::string_view text, LogLevel& out) {
    static constexpr struct { std::string_view name; LogLevel level; } kNames[] = {
        {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug}, {"info", LogLevel::Info},
        {"warning", LogLevel::Warning}, {"warn", LogLevel::Warning}, {"error", LogLevel::Error},
        {"off", LogLevel::Off}};
    // The match is exact and case-sensitive, and out keeps its value when nothing matches.
    for (const auto& n : kNames)
        if (n.name == text) { out = n.level; return true; }
    return false;
}

void Log::write(LogLevel level, std::string_view message) {
    if (!enabled(level)) return;
    if (auto& s = sink()) { s(level, message); return; }
    // The length is passed along because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(message.size()), message.data());
}

} // namespace zelvar
