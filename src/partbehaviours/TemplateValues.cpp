/*
 * Checks that numbers are finite and in range, and logs each failing pair of part and value once,
 * using a shared set of keys.
 */
#include "partbehaviours/TemplateValues.h"

#include "engine/core/Log.h"

#include <cmath>

namespace ZelvarG {

bool TemplateValues::reportOnce(const std::string& key, std::string_view message) {
    // The insertion fails for a key already in the set, which silences repeats until resetStatics.
    if (!reported_.insert(key).second) return false;
    zelvar::Log::warning(message);
    return true;
}

bool TemplateValues::positive(float v, std::string_view part, std::string_view what) {
    if (std::isfinite(v) && v > 0.0f) return true;
    const std::string key = std::string(part) + "/" + std::string(what);
    reportOnce(key, key + ": " + std::to_string(v) + " is not a positive number; the part acts without it");
    return false;
}

bool TemplateValues::nonNegative(float v, std::string_view part, std::string_view what) {
    if (std::isfinite(v) && v >= 0.0f) return true;
    // The key has the same form as in positive, so a value reported by one check is not logged
    // again by the other.
    const std::string key = std::string(part) + "/" + std::string(what);
    reportOnce(key, key + ": " + std::to_string(v) + " is not a number of 0 or more; the part acts without it");
    return false;
}

} // namespace ZelvarG
