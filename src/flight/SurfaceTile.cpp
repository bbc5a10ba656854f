#include "flight/SurfaceTile.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"

namespace ZelvarG {

using zelvar::SceneObject;
using zelvar::Vec3;

void SurfaceTile::start() {
    auto* box = getComponent<zelvar::BoxCollider>();
    if (!box) box = object()->addComponent<zelvar::BoxCollider>();
    box->setSize({size, depth, size});
    box->setCenter({0, -depth * 0.5f, 0});
    object()->setLayer(12);
    place();
}

void SurfaceTile::fixedUpdate() { place(); }
void SurfaceTile::lateUpdate() { place(); }

void SurfaceTile::place() {
    SceneObject* craft = RocketManagement::RocketFocused.get();
    if (!craft) return;
    const auto* g = craft->getComponent<PartGravity>();
    const gravity* body = g ? g->nearestBody() : nullptr;
    if (!body) return;
    Universe* universe = Universe::find(*scene());
    // From doubles when the universe has them: the tile's top must not step by the rounding of
    // a planet-sized float under a craft at rest.
    const zelvar::DVec3 centre = universe ? universe->worldPosition(*body) : zelvar::DVec3(g->NearestPlanet->position());
    const zelvar::DVec3 rel = zelvar::DVec3(craft->position()) - centre;
    const double len = rel.magnitude();
    if (!(len > 1e-3)) return;
    const zelvar::DVec3 offset = rel * (double(body->Radius) / len);
    // Moved only when the craft has gone a good way across it (or to another planet): a
    // collider that keeps being moved under a craft at rest makes it jitter.
    if (planet_.get() == g->NearestPlanet.get() && (offset - offset_).magnitude() < double(size) * 0.2) return;
    planet_ = g->NearestPlanet;
    offset_ = offset;
    const Vec3 up = (rel / len).toVec3();
    const Vec3 ref = std::fabs(up.z) < 0.9f ? Vec3::forward() : Vec3::right();
    const Vec3 fwd = Vec3::cross(Vec3::cross(up, ref), up).normalized();
    object()->setRotation(zelvar::Quat::lookRotation(fwd, up));
    if (universe)
        universe->attach(*object(), *g->NearestPlanet, offset);
    else
        object()->setPosition((centre + offset).toVec3());
}

} // namespace ZelvarG
