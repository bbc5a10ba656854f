/*
 * Redirects the log into a vector for as long as one object lives, so a test can count messages by
 * fragment. Construction remembers the log level and installs the sink; destruction removes the
 * sink and puts the level back.
 */
#pragma once
#include "engine/core/Log.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Collects what is logged while it lives.
struct LogCapture {
    std::vector<std::pair<zelvar::LogLevel, std::string>> lines;
    zelvar::LogLevel previous;

    explicit LogCapture(zelvar::LogLevel level = zelvar::LogLevel::Debug) : previous(zelvar::Log::level()) {
        zelvar::Log::setLevel(level);
        // The lambda keeps this object's address, so the object must not be copied and the sink
        // has to be cleared before lines is destroyed.
        zelvar::Log::setSink([this](zelvar::LogLevel l, std::string_view m) { lines.emplace_back(l, std::string(m)); });
    }
    ~LogCapture() {
        zelvar::Log::setSink({});
        zelvar::Log::setLevel(previous);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int count(std::string_view fragment) const {
        int n = 0;
        for (const auto& [l, m] : lines) n += m.find(fragment) != std::string::npos;
        return n;
    }
};
