/*
 * Multiplies the camera-to-marker distance by fixed factors, which cancels perspective shrinkage.
 */
#include "flightui/MapViewScaler.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Vec3.h"
#include "engine/render/LineRenderer.h"

namespace ZelvarG {

using zelvar::Vec3;

void MapViewScaler::lateUpdate() {
    const zelvar::SceneObject* cam = camera.get();
    if (!cam) return;
    if (zelvar::SceneObject* m = marker.get()) {
        const float s = Vec3::distance(cam->position(), m->position()) * markerSize;
        m->setLocalScale(Vec3(s, s, s));
        // Width follows the marker's distance, so with no marker it stays unchanged; 1000 units
        // gives 4 by default.
        if (zelvar::LineRenderer* l = line.get()) l->setWidth(Vec3::distance(cam->position(), m->position()) * lineWidth);
    }
}

} // namespace ZelvarG
