#include "engine/core/Component.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace zelvar {

// A copy starts life unattached: the scene runs its lifecycle from the beginning. It is of the
// same class, so the steps found empty on the original are empty on it too.
Component::Component(const Component& other)
    : Object(other), enabled_(other.enabled_), noFixedUpdate_(other.noFixedUpdate_), noUpdate_(other.noUpdate_),
      noLateUpdate_(other.noLateUpdate_), kinds_(other.kinds_) {}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || destroyPending_) return;
    Scene* s = object_->scene();
    if (!s->lifecycleEnabled() || !object_->activeInHierarchy()) return;
    if (on) {
        s->awakeAndEnable(*this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

Scene* Component::scene() const { return object_ ? object_->scene() : nullptr; }

void Component::invoke(double seconds, std::function<void()> fn) {
    if (auto* s = scene()) s->invoke(this, seconds, std::move(fn));
}
void Component::cancelInvoke() {
    if (auto* s = scene()) s->cancelInvoke(this);
}
bool Component::isInvoking() const {
    auto* s = scene();
    return s && s->isInvoking(this);
}
void Component::startTask(Task task) {
    if (auto* s = scene()) s->startTask(this, std::move(task));
}
void Component::stopAllTasks() {
    if (auto* s = scene()) s->stopTasks(this);
}

} // namespace zelvar
