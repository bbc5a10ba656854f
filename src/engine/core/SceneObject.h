#pragma once
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TagField.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

class Component;
class Scene;

/// A node of the scene graph. Owned by its Scene; hold it elsewhere only through Ref.
class SceneObject : public Object {
public:
    std::string name;
    TagField tag{this};

    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene* scene() const { return scene_; }
    Ref<SceneObject> ref() { return Ref<SceneObject>(this); }

    int layer() const { return layer_; }
    void setLayer(int layer);
    bool compareTag(std::string_view t) const { return tag == t; }

    // --- activity ---------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Immediate; calls onEnable/onDisable (and a pending awake) below this object.
    void setActive(bool active);
    bool destroyPending() const { return destroyPending_; }

    // --- hierarchy --------------------------------------------------------
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    /// Re-parents within the same scene; nullptr makes it a root. Keeps the world pose when asked.
    void setParent(SceneObject* newParent, bool worldPositionStays = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    /// Direct child by name, or a path of names "a/b/c" below this object (inactive ones too).
    SceneObject* find(std::string_view path) const;
    bool isChildOf(const SceneObject* ancestor) const;
    SceneObject* root();

    // --- transform (left-handed, y up, z forward) -------------------------------
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    /// [deg] in [0, 360)
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring any shear from rotated non-uniform parents.
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& deg) { setRotation(Quat::euler(deg)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(const Vec3& p) const { return localToWorld().multiplyPoint3x4(p); }
    Vec3 inverseTransformPoint(const Vec3& p) const;
    /// Rotation only.
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return rotation().inverse() * d; }
    /// Rotation and scale, no translation.
    Vec3 transformVector(const Vec3& v) const { return localToWorld().multiplyVector(v); }
    Vec3 inverseTransformVector(const Vec3& v) const;
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3::up());
    void translate(const Vec3& delta, bool worldSpace = false);
    /// Turns about the object's own axes by Euler angles [deg] (or the world's).
    void rotate(const Vec3& eulerDeg, bool worldSpace = false);
    /// Bumped whenever this object's world transform may have changed (its own or an ancestor's).
    uint64_t transformVersion() const;
    /// While watched (a count: each watcher adds one), the object is put on its scene's list of
    /// changed objects (Scene::takeWatchedChanges) when its world transform goes from settled
    /// to changed (reading it settles it), its parent or its layer changes.
    void watch();
    void unwatch();

    // --- components ------------------------------------------------------------
    template <class T, class... Args> T* addComponent(Args&&... args);
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    explicit SceneObject(Scene* scene, std::string objectName);

    void markTransformDirty();
    /// Counts a change of this object for the queries that follow its tag.
    void touchTag();
    void noteWatchedChange();
    void refreshActiveInHierarchy(bool parentActive);
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Scene* scene_ = nullptr;
    uint64_t serial_ = 0; // creation order within the scene
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool watchQueued_ = false;
    uint32_t watchers_ = 0;

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_;
    mutable Quat worldRotation_;
    mutable bool worldDirty_ = true;
    mutable uint64_t version_ = 0;
};

} // namespace zelvar

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace zelvar {

template <class T, class... Args> T* SceneObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    // A step no class between T and Component declares is the empty base one: the step's member
    // pointer is still Component's. Known now, the scene never lists it.
    using Step = void (Component::*)();
    if constexpr (std::is_same_v<decltype(&T::fixedUpdate), Step>) raw->noFixedUpdate_ = true;
    if constexpr (std::is_same_v<decltype(&T::update), Step>) raw->noUpdate_ = true;
    if constexpr (std::is_same_v<decltype(&T::lateUpdate), Step>) raw->noLateUpdate_ = true;
    raw->cloneFn_ = [](const Component& src) -> std::unique_ptr<Component> {
        if constexpr (std::is_copy_constructible_v<T>) {
            auto copy = std::make_unique<T>(static_cast<const T&>(src));
            copy->cloneFn_ = src.cloneFn_;
            return copy;
        } else {
            (void)src;
            return nullptr;
        }
    };
    scene_->registerComponent(*this, std::move(c));
    return raw;
}

template <class T> T* SceneObject::getComponent() const {
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void SceneObject::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (c->destroyPending_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (auto* ch : children_) {
        ch->collectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T> std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, false);
    return out;
}

template <class T> T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
}

} // namespace zelvar
