/*
 * Eases values towards a target with a damped spring step. The scalar step does the work; the
 * angle version first picks the nearest equivalent target, and the vector versions run it once per
 * axis. The caller's velocity is read and rewritten on each call, so it must be passed back
 * unchanged next frame.
 */
#include "engine/math/Smoothing.h"

#include <algorithm>

namespace zelvar {

float Smoothing::smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A cubic fit of exp(-x), good to well under a percent over the range a frame can reach.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = MathUtil::clamp(current - target, -maxChange, maxChange);
    // Aims at a nearer target when the gap is too wide for maxSpeed. From 0 to 10 with smoothTime
    // 0.5 and maxSpeed 4, change is held to -2 and the step aims at 2.
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        // Passed (or reached) the target: stop on it rather than ring around it.
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

float Smoothing::smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                                 float maxSpeed) {
    // From 350 to 10 the difference is +20, so the target becomes 370 and the value climbs through
    // 360.
    target = current + MathUtil::deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vec2 Smoothing::smoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float deltaTime,
                           float maxSpeed) {
    return {smoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            smoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed)};
}

// maxSpeed limits each axis separately, not the length of the whole move.
Vec3 Smoothing::smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                           float maxSpeed) {
    return {smoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            smoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            smoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

}  // namespace zelvar
