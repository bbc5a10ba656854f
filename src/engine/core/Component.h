#pragma once
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace zelvar {

class SceneObject;
class Scene;

/// A pointer (mouse button or finger) event delivered to interface components.
struct PointerEvent {
    int pointerId = 0;   ///< -1, -2, -3 for the mouse buttons left, right, middle; finger ids from 0
    Vec2 position;       ///< screen pixels, origin at the bottom left
    Vec2 delta;          ///< movement since the last event [px]
    Vec2 pressPosition;  ///< where the press began [px]
    bool used = false;   ///< a handler may mark the event as consumed
};

/// Which pointer hooks a component implements; the event system bubbles each kind of event
/// to the nearest object (the hit element or a parent) whose components handle it.
enum PointerHandlers : unsigned {
    kPointerNone = 0,
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerEnter = 1u << 2,
    kPointerExit = 1u << 3,
    kPointerClick = 1u << 4,
    kPointerDrag = 1u << 5,
};

/// Base of every behaviour attached to a scene object. The scene calls the hooks; nobody else.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    // Lifecycle hooks, in the order the scene calls them.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base steps do nothing and say so: the scene stops calling a step a component does
    // not override after its first call, so a thousand parts without an update cost nothing.
    // An override must therefore never call these (only a base class's own override).
    virtual void fixedUpdate() { noFixedUpdate_ = true; }
    virtual void update() { noUpdate_ = true; }
    virtual void lateUpdate() { noLateUpdate_ = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Pointer hooks (interface events); declare the ones implemented in pointerHandlers().
    virtual unsigned pointerHandlers() const { return kPointerNone; }
    virtual void onPointerDown(PointerEvent&) {}
    virtual void onPointerUp(PointerEvent&) {}
    virtual void onPointerEnter(PointerEvent&) {}
    virtual void onPointerExit(PointerEvent&) {}
    virtual void onPointerClick(PointerEvent&) {}
    virtual void onDrag(PointerEvent&) {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// Destroyed, gone at the end of the frame; component queries no longer see it.
    bool destroyPending() const { return destroyPending_; }

    SceneObject* object() const { return object_; }
    Scene* scene() const;
    template <class T> T* getComponent() const;

    /// Calls fn after `seconds` of scaled frame time, unless this component is destroyed first.
    void invoke(double seconds, std::function<void()> fn);
    /// Drops every pending invoke of this component.
    void cancelInvoke();
    bool isInvoking() const;
    /// Runs a task owned by this component: it stops when the component is destroyed or its
    /// object is deactivated.
    void startTask(Task task);
    void stopAllTasks();

    /// Bits a few engine classes set in their constructors, so the walks that look for them every
    /// frame test a bit instead of casting every component they pass.
    enum Kind : uint8_t { kKindGraphic = 1u << 0, kKindRectMask = 1u << 1, kKindRectTransform = 1u << 2 };
    bool isKind(Kind k) const { return (kinds_ & k) != 0; }

    /// Copies this component (used by instantiate); set by addComponent for the concrete type.
    std::unique_ptr<Component> clone() const { return cloneFn_(*this); }

protected:
    void markKind(Kind k) { kinds_ = uint8_t(kinds_ | k); }

private:
    friend class Scene;
    friend class SceneObject;
    using CloneFn = std::unique_ptr<Component> (*)(const Component&);

    SceneObject* object_ = nullptr;
    CloneFn cloneFn_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable delivered and not yet matched by onDisable
    bool destroyPending_ = false;
    bool noFixedUpdate_ = false; // set by the base steps themselves, read by the scene
    bool noUpdate_ = false;
    bool noLateUpdate_ = false;
    uint8_t kinds_ = 0;
};

} // namespace zelvar

#include "engine/core/SceneObject.h"

namespace zelvar {
template <class T> T* Component::getComponent() const { return object_ ? object_->getComponent<T>() : nullptr; }
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !destroyPending_;
}
} // namespace zelvar
