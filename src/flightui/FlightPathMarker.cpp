/*
 * Projects the focused craft's velocity and its opposite through the main camera and moves two
 * child markers to those screen points. BurnMarker::ScreenPoint works out the pixel within an
 * inset area, and the element's own RectTransform turns it into a local position. A marker for
 * which one of these steps fails is hidden.
 */
#include "flightui/FlightPathMarker.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Rect.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flightui/BurnMarker.h"
#include "flightui/LoadRocket.h"

#include <algorithm>

namespace ZelvarG {

using zelvar::Vec2;
using zelvar::Vec3;

void FlightPathMarker::update() {
    const zelvar::Camera* cam = zelvar::Camera::main();
    const zelvar::SceneObject* craft = RocketManagement::RocketFocused.get();
    const PartGravity* g = craft ? craft->getComponent<PartGravity>() : nullptr;
    const Vec3 v = g ? g->totalVelocity : Vec3();
    const bool moving = g && cam && cam->isActiveAndEnabled() && LoadRocket::ViewMode == LoadRocket::ViewModes::Rocket &&
                        v.magnitude() > minimumSpeed;
    zelvar::Rect area;
    if (cam) {
        area = cam->pixelRect();
        // With a margin of 24 a 1920 x 1080 view becomes 1872 x 1032; the floor of 1 keeps the
        // size positive in a tiny view.
        area = zelvar::Rect(area.x + margin, area.y + margin, std::max(1.0f, area.width - 2 * margin),
                            std::max(1.0f, area.height - 2 * margin));
    }
    const auto* r = getComponent<zelvar::ui::RectTransform>();
    for (int k = 0; k < 2; ++k) {
        zelvar::SceneObject* marker = object()->child(std::size_t(k));
        if (!marker) continue;
        Vec2 p, local;
        // The test of moving comes first because it proves that cam isn't null before it is
        // dereferenced.
        const bool shown = moving && BurnMarker::ScreenPoint(*cam, k == 0 ? v : -v, area, p) && r &&
                           r->screenPointToLocal(p, local);
        if (marker->activeSelf() != shown) marker->setActive(shown);
        if (shown) marker->setLocalPosition(Vec3(local.x, local.y, 0.0f));
    }
}

} // namespace ZelvarG
