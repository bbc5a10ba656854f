#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zelvar {

/// Checks names that players type and that become file names (design names), before any path
/// is formed from them. Accepts letters of any script, digits, inner spaces and ordinary
/// punctuation; refuses what some platform would treat as a path, a device or nothing.
class SafeFileName {
public:
    /// Longest accepted name [bytes of UTF-8].
    static constexpr std::size_t kMaxBytes = 200;

    /// True if `name` is safe; otherwise `reason` (when given) gets a short text for the player.
    static bool check(std::string_view name, std::string* reason = nullptr);
};

} // namespace zelvar
