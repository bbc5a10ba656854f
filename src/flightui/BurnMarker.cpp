/*
 * Turns a world-space burn direction into a pixel position and moves the marker child there. Each
 * frame update decides whether the marker is shown, shrinks the camera's pixel rectangle by the
 * margin and passes it to ScreenPoint, which projects the direction or pushes it to the
 * rectangle's edge. The pixel is then converted to the local coordinates of this object's
 * RectTransform, and the result of ScreenPoint also sets the marker's opacity.
 */
#include "flightui/BurnMarker.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flightui/LoadRocket.h"
#include "flightui/ManeuverBurn.h"

#include <cmath>

namespace ZelvarG {

using zelvar::Vec2;
using zelvar::Vec3;

bool BurnMarker::ScreenPoint(const zelvar::Camera& cam, Vec3 dir, zelvar::Rect area, Vec2& point) {
    const zelvar::SceneObject* eye = cam.object();
    const Vec3 d = dir.normalized();
    const Vec3 local(Vec3::dot(d, eye->right()), Vec3::dot(d, eye->up()), Vec3::dot(d, eye->forward()));
    const Vec2 centre = area.center();
    Vec2 toward(local.x, local.y);
    // At or behind the camera plane a projection would be mirrored or blow up, so such directions
    // skip it and use their sideways part alone.
    if (local.z > 1e-4f) {
        // A direction is a point at infinity: any far point along it from the eye shows there.
        const Vec3 s = cam.worldToScreenPoint(eye->position() + d * 1000.0f);
        point = {s.x, s.y};
        if (std::isfinite(s.x) && std::isfinite(s.y) && area.contains(point)) return true;
        toward = point - centre;
    }
    // A zero vector would make both quotients below infinite, and infinity times zero is not a
    // number.
    if (toward.magnitude() < 1e-6f) toward = {0, -1}; // straight behind: show it at the bottom
    const float hw = area.width * 0.5f, hh = area.height * 0.5f;
    // The smaller factor reaches the nearer edge first. With half sizes 400 and 300 and toward
    // (800, 300) the factors are 0.5 and 1, so the point lands at (400, 150) from the centre, on
    // the right edge.
    const float t = std::min(std::fabs(toward.x) > 1e-9f ? hw / std::fabs(toward.x) : INFINITY,
                             std::fabs(toward.y) > 1e-9f ? hh / std::fabs(toward.y) : INFINITY);
    point = centre + toward * t;
    return false;
}

void BurnMarker::update() {
    zelvar::SceneObject* marker = object()->child(0);
    if (!marker) return;
    const ManeuverBurn* b = burn.get();
    const zelvar::Camera* cam = zelvar::Camera::main();
    const bool shown = b && b->hasNode && b->direction != Vec3() && cam && cam->isActiveAndEnabled() &&
                       LoadRocket::ViewMode == LoadRocket::ViewModes::Rocket;
    if (marker->activeSelf() != shown) marker->setActive(shown);
    if (!shown) return;
    zelvar::Rect area = cam->pixelRect();
    // A window narrower than two margins would give a negative size: 80 px less 96 is -16, raised
    // to 1.
    area = zelvar::Rect(area.x + margin, area.y + margin, std::max(1.0f, area.width - 2 * margin),
                        std::max(1.0f, area.height - 2 * margin));
    Vec2 p;
    clamped = !ScreenPoint(*cam, b->direction, area, p);
    Vec2 local;
    if (const auto* r = object()->getComponent<zelvar::ui::RectTransform>(); r && r->screenPointToLocal(p, local))
        marker->setLocalPosition(Vec3(local.x, local.y, 0.0f));
    // On the edge the marker only shows the way, dimmed.
    if (auto* img = marker->getComponent<zelvar::ui::Image>()) img->color.a = clamped ? 0.55f : 1.0f;
}

} // namespace ZelvarG
