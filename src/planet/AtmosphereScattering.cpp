/*
 * Turns a configured list into a vector, all or nothing: one NaN or infinite entry discards the
 * whole list.
 */
#include "planet/AtmosphereScattering.h"

#include <cmath>

namespace ZelvarG {

zelvar::Vec3 AtmosphereScattering::triple(const std::vector<float>& v, zelvar::Vec3 fallback) {
    if (v.size() != 3) return fallback;
    for (float f : v)
        if (!std::isfinite(f)) return fallback;
    return {v[0], v[1], v[2]};
}

} // namespace ZelvarG
