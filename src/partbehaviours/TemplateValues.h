#pragma once
#include <set>
#include <string>
#include <string_view>

namespace ZelvarG {

/// Guards the template values part behaviours compute forces from: a broken value (zero,
/// negative or not a number where a positive number belongs) is reported once per part name and
/// value, and the caller acts as if the part had none of it.
class TemplateValues {
public:
    /// v is finite and above 0; otherwise logs "<part>: <what> <v> ..." the first time.
    static bool positive(float v, std::string_view part, std::string_view what);
    /// v is finite and not negative; otherwise logs once as above.
    static bool nonNegative(float v, std::string_view part, std::string_view what);
    /// Logs `message` the first time `key` is reported; true when it was logged now.
    static bool reportOnce(const std::string& key, std::string_view message);
    /// How many distinct faults were reported (for tests).
    static std::size_t reported() { return reported_.size(); }

    static void resetStatics() { reported_.clear(); }

private:
    static inline std::set<std::string> reported_;
};

} // namespace ZelvarG
