#include "flight/Universe.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "flight/gravity.h"

#include <cmath>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::SceneObject;

namespace {

/// Writes only a change: a static collider rewritten every step, even in place, is a new
/// collider to the physics engine, and what rests on it jitters.
void placeLocal(SceneObject& o, zelvar::Vec3 p) {
    const zelvar::Vec3& q = o.localPosition();
    if (p.x != q.x || p.y != q.y || p.z != q.z) o.setLocalPosition(p);
}

} // namespace

void Universe::awake() { sync(); }

void Universe::move(DVec3 delta) {
    position += delta;
    sync();
}

DVec3 Universe::worldPosition(const gravity& body) const { return position + body.positionD; }

DVec3 Universe::worldPoint(const gravity& body, DVec3 offsetFromCentre) const {
    return position + body.positionD + offsetFromCentre;
}

void Universe::setWorldPosition(gravity& body, DVec3 world) {
    body.positionD = world - position;
    sync();
}

void Universe::setAnchor(SceneObject* body) { anchor = body ? body->ref() : zelvar::Ref<SceneObject>(); }

void Universe::attach(SceneObject& o, SceneObject& body, DVec3 offsetFromCentre) {
    for (auto& a : attached_)
        if (a.object.get() == &o) {
            a.body = body.ref();
            a.offset = offsetFromCentre;
            sync();
            return;
        }
    if (o.parent() != object()) o.setParent(object(), true);
    attached_.push_back({o.ref(), body.ref(), offsetFromCentre});
    sync();
}

const DVec3* Universe::attachedOffset(const SceneObject& o) const {
    for (const auto& a : attached_)
        if (a.object.get() == &o) return &a.offset;
    return nullptr;
}

void Universe::sync() {
    SceneObject* self = object();
    if (!self) return;
    // The reference is the universe-local point at the world origin, on a coarse grid so that
    // it changes seldom; the universe object's float position is then never far from the origin.
    const double g = referenceGrid;
    const DVec3 ref{std::round(-position.x / g) * g, std::round(-position.y / g) * g, std::round(-position.z / g) * g};
    reference_ = ref;
    if (self->parent()) self->setPosition((position + ref).toVec3());
    else placeLocal(*self, (position + ref).toVec3());
    for (SceneObject* child : self->children())
        if (auto* body = child->getComponent<gravity>()) placeLocal(*child, (body->positionD - ref).toVec3());
    for (auto it = attached_.begin(); it != attached_.end();) {
        SceneObject* o = it->object.get();
        const gravity* body = it->body ? it->body->getComponent<gravity>() : nullptr;
        if (!o || !body) {
            it = attached_.erase(it);
            continue;
        }
        placeLocal(*o, (body->positionD + it->offset - ref).toVec3());
        ++it;
    }
}

Universe* Universe::find(const zelvar::Scene& scene) {
    SceneObject* o = scene.find("Zelvar_Universe");
    return o ? o->getComponent<Universe>() : nullptr;
}

} // namespace ZelvarG
