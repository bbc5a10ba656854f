#pragma once
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

#include <algorithm>
#include <cmath>

namespace zelvar::ui {

/// A 2D affine map p -> origin + xAxis * p.x + yAxis * p.y: where an interface element's local
/// space lands on the screen.
struct Affine2 {
    Vec2 xAxis{1, 0};
    Vec2 yAxis{0, 1};
    Vec2 origin;

    static constexpr Affine2 translation(Vec2 t) { return {{1, 0}, {0, 1}, t}; }
    static constexpr Affine2 scale(float s) { return {{s, 0}, {0, s}, {}}; }

    constexpr Vec2 apply(Vec2 p) const { return origin + xAxis * p.x + yAxis * p.y; }
    constexpr Vec2 applyVector(Vec2 v) const { return xAxis * v.x + yAxis * v.y; }
    /// This map after `inner` (inner's output is this map's input).
    constexpr Affine2 operator*(const Affine2& inner) const {
        return {applyVector(inner.xAxis), applyVector(inner.yAxis), apply(inner.origin)};
    }
    constexpr float determinant() const { return xAxis.x * yAxis.y - xAxis.y * yAxis.x; }
    /// False (and `out` untouched) when the map squashes the plane to a line or a point.
    bool inverse(Affine2& out) const {
        const float d = determinant();
        if (!(std::fabs(d) > 1e-12f)) return false;
        const float inv = 1.0f / d;
        const Vec2 ix{yAxis.y * inv, -xAxis.y * inv};
        const Vec2 iy{-yAxis.x * inv, xAxis.x * inv};
        out.xAxis = ix;
        out.yAxis = iy;
        out.origin = -(ix * origin.x + iy * origin.y);
        return true;
    }
    /// Only scales along the screen axes (and moves): rectangles stay screen-aligned.
    bool axisAligned() const {
        return std::fabs(xAxis.y) < 1e-6f && std::fabs(yAxis.x) < 1e-6f && xAxis.x > 0.0f && yAxis.y > 0.0f;
    }
    /// The four corners of a local rectangle: bottom-left, top-left, top-right, bottom-right.
    void corners(const Rect& r, Vec2 out[4]) const {
        out[0] = apply({r.xMin(), r.yMin()});
        out[1] = apply({r.xMin(), r.yMax()});
        out[2] = apply({r.xMax(), r.yMax()});
        out[3] = apply({r.xMax(), r.yMin()});
    }
    /// The screen-aligned box around a mapped local rectangle.
    Rect bounds(const Rect& r) const {
        Vec2 c[4];
        corners(r, c);
        Vec2 lo = c[0], hi = c[0];
        for (const Vec2& p : c) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return Rect::fromMinMax(lo, hi);
    }
};

} // namespace zelvar::ui
