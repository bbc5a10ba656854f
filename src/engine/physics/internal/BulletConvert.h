#pragma once
// Conversions between engine math and Bullet's. Both use the same component order and the
// standard cross product, so vectors and quaternions pass through unchanged in either handedness.
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

#include <LinearMath/btTransform.h>

namespace zelvar {

inline btVector3 toBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }
inline Vec3 toVec3(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quat toQuat(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }

} // namespace zelvar
