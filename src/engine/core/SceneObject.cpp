/*
 * Keeps the scene tree's links, activity flags and transforms consistent, and tells the scene what
 * changed. Setters store local values and mark the subtree dirty; the world matrix and rotation
 * are computed only when read, parents first. World-space setters convert through the parent and
 * end in the local ones. Changes also feed two scene-side records: a counter per tag and a queue
 * of watched objects. Activity is cached per object, so a change of the own flag or the parent
 * refreshes the whole subtree before the scene is notified.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>

namespace zelvar {
namespace {
// One counter serves all objects, so no two of them ever share a version number.
uint64_t nextTransformVersion() {
    static uint64_t v = 0;
    return ++v;
}
} // namespace

SceneObject::SceneObject(Scene* scene, std::string objectName) : name(std::move(objectName)), scene_(scene) {
    version_ = nextTransformVersion();
}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::warning("layer ", layer, " of '", name, "' is outside 0..31; clamped");
        layer = std::clamp(layer, 0, 31);
    }
    // Compared after clamping: asking for 40 on layer 31 gives 31 again and queues nothing.
    if (layer != layer_ && watchers_) noteWatchedChange();
    layer_ = layer;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool was = activeInHierarchy_;
    refreshActiveInHierarchy(parentActive);
    // Under an inactive parent only the own flag changes, and the scene is not called. Otherwise
    // the flags of the whole subtree are already up to date when it is.
    if (was != activeInHierarchy_) {
        if (activeInHierarchy_) scene_->onObjectActivated(*this);
        else scene_->onObjectDeactivated(*this);
    }
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
    const bool was = activeInHierarchy_;
    activeInHierarchy_ = parentActive && activeSelf_;
    if (was != activeInHierarchy_) touchTag();
    for (auto* c : children_) c->refreshActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::setParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && (newParent == this || newParent->isChildOf(this))) {
        Log::error("cannot parent '", name, "' under its own descendant '", newParent->name, "'");
        return;
    }
    if (newParent && newParent->scene_ != scene_) {
        Log::error("cannot parent '", name, "' under an object of another scene");
        return;
    }
    Vec3 wp;
    Quat wr;
    Vec3 ws;
    // The world pose has to be read before relinking, since it is computed through the old parent.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // Queued here because markTransformDirty returns early on an object that is already dirty,
    // which would lose the parent change.
    if (watchers_) noteWatchedChange();
    markTransformDirty();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1, 1, 1);
        // World scale 6 under a parent of scale 2 gives local 3; a zero parent axis gives 0
        // instead of a division by zero.
        auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    bool was = activeInHierarchy_;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (was != activeInHierarchy_) {
        if (activeInHierarchy_) scene_->onObjectActivated(*this);
        else scene_->onObjectDeactivated(*this);
    }
}

int SceneObject::siblingIndex() const {
    if (!parent_) {
        int i = 0;
        // Roots have no sibling list, so their index is the number of roots created earlier in the
        // scene.
        for (auto& o : scene_->objects()) {
            if (o.get() == this) return i;
            if (!o->parent_) ++i;
        }
        return 0;
    }
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void SceneObject::setSiblingIndex(int index) {
    if (!parent_) return; // root order is creation order
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // The range is that of the list without this object: with three children, index 5 becomes 2,
    // the last place.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
}

SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        // The first live child with the name is taken without backtracking: if two are named "a"
        // and only the second has a "b", "a/b" finds nothing.
        for (auto* c : cur->children_)
            if (c->name == part && !c->destroyPending_) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (auto* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// --- transform ------------------------------------------------------------------

void SceneObject::markTransformDirty() {
    // This holds because localToWorld settles the parent before the child. It also means that
    // several moves without a read in between raise the version only once.
    if (worldDirty_) return; // dirty implies every descendant is dirty too
    worldDirty_ = true;
    version_ = nextTransformVersion();
    touchTag();
    if (watchers_) noteWatchedChange();
    for (auto* c : children_) c->markTransformDirty();
}

uint64_t SceneObject::transformVersion() const { return version_; }

void SceneObject::watch() { ++watchers_; }

void SceneObject::unwatch() {
    // The count stops at zero, as an unsigned value would otherwise wrap and leave the object
    // watched.
    if (watchers_) --watchers_;
}

void SceneObject::noteWatchedChange() {
    // The flag keeps an object from being queued again while it is still marked as queued.
    if (watchQueued_ || !scene_) return;
    watchQueued_ = true;
    scene_->watchedChanges_.push_back(this);
}

void SceneObject::touchTag() {
    if (scene_) ++scene_->tagChanges_[tag.id()];
}

void SceneObject::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markTransformDirty();
}
void SceneObject::setLocalRotation(const Quat& q) {
    localRotation_ = q.normalized();
    markTransformDirty();
}
void SceneObject::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markTransformDirty();
}

const Mat4& SceneObject::localToWorld() const {
    if (worldDirty_) {
        Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
        if (parent_) {
            world_ = parent_->localToWorld() * local;
            // Rotation is cached beside the matrix, whose axes also carry scale; normalizing keeps
            // rounding errors from growing down the tree.
            worldRotation_ = (parent_->rotation() * localRotation_).normalized();
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
        }
        worldDirty_ = false;
    }
    return world_;
}

Vec3 SceneObject::position() const {
    const Mat4& m = localToWorld();
    return {m.m[12], m.m[13], m.m[14]};
}

Quat SceneObject::rotation() const {
    // Called for its side effect: it brings worldRotation_ up to date.
    localToWorld();
    return worldRotation_;
}

Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    for (auto* p = parent_; p; p = p->parent_) s = Vec3::scale(s, p->localScale_);
    return s;
}

void SceneObject::setPosition(const Vec3& p) {
    // With an unrotated parent at x = 10 and scale 2, world x = 14 becomes local x = 2.
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void SceneObject::setRotation(const Quat& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

void SceneObject::setPositionAndRotation(const Vec3& p, const Quat& q) {
    // Neither setter reads this object's own world transform, so the pair marks it dirty at most
    // once.
    setPosition(p);
    setRotation(q);
}

Vec3 SceneObject::inverseTransformPoint(const Vec3& p) const {
    return worldToLocal().multiplyPoint3x4(p);
}

Vec3 SceneObject::inverseTransformVector(const Vec3& v) const { return worldToLocal().multiplyVector(v); }

void SceneObject::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation stays as it is.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

void SceneObject::translate(const Vec3& delta, bool worldSpace) {
    // transformDirection only rotates, so the object's scale does not stretch a local delta.
    setPosition(position() + (worldSpace ? delta : transformDirection(delta)));
}

void SceneObject::rotate(const Vec3& eulerDeg, bool worldSpace) {
    Quat r = Quat::euler(eulerDeg);
    // Multiplying on the left turns about the world's axes, on the right about the object's own.
    if (worldSpace) setRotation(r * rotation());
    else setLocalRotation(localRotation_ * r);
}

} // namespace zelvar
