#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace zelvar {

enum class LogLevel { Trace = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Off = 5 };

/// The process-wide log. The game's "debug log" is the Debug level.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void setLevel(LogLevel level) { level_ = level; }
    static LogLevel level() { return level_; }
    static bool enabled(LogLevel level) { return level >= level_; }
    /// Replaces the output (stderr by default); an empty sink restores it.
    static void setSink(Sink sink);
    /// Parses "trace", "debug", "info", "warning", "error", "off"; false if unknown.
    static bool parseLevel(std::string_view text, LogLevel& out);
    static void write(LogLevel level, std::string_view message);

    template <class... Args> static void trace(const Args&... a) { emit(LogLevel::Trace, a...); }
    template <class... Args> static void debug(const Args&... a) { emit(LogLevel::Debug, a...); }
    template <class... Args> static void info(const Args&... a) { emit(LogLevel::Info, a...); }
    template <class... Args> static void warning(const Args&... a) { emit(LogLevel::Warning, a...); }
    template <class... Args> static void error(const Args&... a) { emit(LogLevel::Error, a...); }

private:
    template <class... Args> static void emit(LogLevel level, const Args&... a) {
        if (!enabled(level)) return;
        std::ostringstream s;
        (s << ... << a);
        write(level, s.str());
    }
    static inline LogLevel level_ = LogLevel::Info;
};

} // namespace zelvar
