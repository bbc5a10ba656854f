#pragma once

#include "engine/math/MathUtil.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace zelvar {

/// The critically damped approach of a value toward a target, advanced once per frame.
/// The caller keeps velocity between frames, one per smoothed value.
struct Smoothing {
    /// One step; smoothTime [s] is roughly the time to cover most of the distance (at least 1e-4),
    /// deltaTime [s] the frame time, maxSpeed [units/s] an optional limit. Never passes the target.
    static float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed = MathUtil::kInfinity);
    /// As smoothDamp for angles [deg], going the short way round; the result is not wrapped.
    static float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                                 float maxSpeed = MathUtil::kInfinity);
    /// The float step per axis with one shared smoothing time.
    static Vec2 smoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float deltaTime,
                           float maxSpeed = MathUtil::kInfinity);
    static Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                           float maxSpeed = MathUtil::kInfinity);
};

}  // namespace zelvar
