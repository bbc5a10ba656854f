#pragma once
#include "engine/math/Vec3.h"

namespace zelvar {

/// Axis-aligned box by centre and half size.
struct Bounds {
    Vec3 center;
    Vec3 extents; ///< half the size on each axis

    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    bool contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    void encapsulate(Vec3 p) { *this = fromMinMax(Vec3::min(min(), p), Vec3::max(max(), p)); }
};

} // namespace zelvar
