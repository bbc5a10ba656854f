#pragma once
#include "engine/core/Ref.h"
#include "engine/core/TagField.h"
#include "engine/core/Task.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace zelvar {

class SceneObject;
class Component;

/// Per-scene services (the physics world, for one) that the frame loop steps with the scene.
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
    /// After every component's fixedUpdate [s].
    virtual void afterFixedUpdate(float /*dt*/) {}
    /// Once per frame after update and lateUpdate.
    virtual void afterLateUpdate() {}
    /// A component is about to be deleted (its onDestroy has run).
    virtual void componentDestroyed(Component&) {}
};

/// Owns a world of scene objects and runs their components' lifecycle.
class Scene {
public:
    explicit Scene(std::string name = "Untitled");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    /// A new active root object (or a child of `parent`).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// Destroys the object, its children and components at the end of the frame.
    void destroy(SceneObject* object);
    void destroy(Component* component);
    /// Deletes what destroy() queued: run by the frame loop at the end of each frame.
    void flushDestroyed();
    /// Destroys everything at once (scene unload).
    void clear();

    /// Active objects only, in creation order. A name with '/' is a path from a root object.
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag, bool includeInactive = false) const;
    /// Every object with the tag in creation order, inactive and pending-destroy ones too.
    /// Tags must not change while it is walked.
    const std::vector<SceneObject*>& objectsTagged(std::string_view tag) const;
    /// Grows whenever an object with the tag is added, loses or gains the tag, is destroyed,
    /// activated or deactivated, gains or loses a component, or its world transform changes
    /// after it was last read (reading a position settles it): a reader that recomputes when
    /// this moves, reading the positions it needs, misses no change of them.
    uint64_t tagChanges(std::string_view tag) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    /// Every object in creation order (inactive and pending-destroy ones too).
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    std::vector<SceneObject*> rootObjects() const;

    /// Deep copy of `source` (a template or a live object) under `parent` (or as a root).
    /// References held inside the copied tree that point into the source tree are
    /// redirected to the copy; references to anything else are kept.
    SceneObject* instantiate(const SceneObject& source, SceneObject* parent = nullptr);
    SceneObject* instantiate(const SceneObject& source, SceneObject* parent, const Vec3& position, const Quat& rotation);

    // --- the frame loop drives these ------------------------------------------
    void runFixedUpdate(float dt);
    void runUpdate();
    void runLateUpdate();
    /// Due invokes, then tasks.
    void runDelayed();

    /// Lifecycle off: nothing awakes, nothing is updated (the prefab library; a scene
    /// being built before activation). Turning it on awakes what is active.
    void setLifecycleEnabled(bool on);
    bool lifecycleEnabled() const { return lifecycle_; }

    // --- delayed calls and tasks ---------------------------------------------------
    void invoke(Component* owner, double seconds, std::function<void()> fn);
    void cancelInvoke(const Component* owner);
    bool isInvoking(const Component* owner) const;
    void startTask(Component* owner, Task task);
    void stopTasks(const Component* owner);

    template <class T> T& extension();
    template <class T> T* findExtension() const;

    /// The watched objects that changed since the last call, each once (see SceneObject::watch).
    void takeWatchedChanges(std::vector<SceneObject*>& out);

    /// True while the scene walks its components; structural changes then are deferred or safe.
    bool iterating() const { return iterating_ > 0; }

private:
    friend class SceneObject;
    friend class Component;
    friend class TagField;

    enum Step { kFixedStep, kUpdateStep, kLateStep, kStepCount };

    void registerComponent(SceneObject& owner, std::unique_ptr<Component> component);
    /// Puts a new component on the lists of the steps it may have.
    void listSteps(Component& c);
    void runStep(Step step);
    void awakeAndEnable(Component& c);
    void callStart(Component& c);
    void runStarts();
    void onObjectActivated(SceneObject& o);
    void onObjectDeactivated(SceneObject& o);
    void markDestroyed(SceneObject& o);
    /// Destroys the subtrees of `tops` (no top inside another's subtree) now.
    void destroyNow(const std::vector<SceneObject*>& tops);
    /// Moves the object from the index of its old tag to that of its new one.
    void retagged(SceneObject& o, TagField::Id old);
    void indexTag(SceneObject& o);
    void forgetComponents(std::vector<Component*> dead);
    void copyTree(const SceneObject& src, SceneObject* dstParent, Object::RemapTable& map,
                  std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs);

    struct Invoke {
        Ref<Component> owner;
        double dueTime;
        uint64_t order;
        std::function<void()> fn;
    };
    struct RunningTask {
        Ref<Component> owner;
        Task task;
    };

    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_; // creation order; null where deleted
    // Per step, the components that may have it, in creation order; null where dropped. A
    // component leaves a list once its step turns out to be the empty base one.
    std::vector<Component*> steps_[kStepCount];
    bool componentGaps_ = false;
    bool stepGaps_ = false;
    std::vector<Component*> pendingStart_;
    std::vector<std::vector<SceneObject*>> tagIndex_{1};  // per tag id, by creation order
    std::vector<uint64_t> tagChanges_ = std::vector<uint64_t>(1, 0); // per tag id
    uint64_t objectSerial_ = 0;
    std::vector<SceneObject*> watchedChanges_;
    std::vector<Invoke> invokes_;
    std::vector<RunningTask> tasks_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneExtension>> extensions_;
    std::vector<SceneExtension*> extensionOrder_;
    uint64_t invokeCounter_ = 0;
    bool lifecycle_ = true;
    bool hasDestroyed_ = false;
    int iterating_ = 0;

public:
    const std::vector<SceneExtension*>& extensions() const { return extensionOrder_; }
};

} // namespace zelvar

#include "engine/core/SceneObject.h"

namespace zelvar {

template <class T> T* Scene::findObjectOfType(bool includeInactive) const {
    for (auto* c : components_)
        if (c && !c->destroyPending_ && (includeInactive || c->object()->activeInHierarchy()))
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T> std::vector<T*> Scene::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto* c : components_)
        if (c && !c->destroyPending_ && (includeInactive || c->object()->activeInHierarchy()))
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <class T> T& Scene::extension() {
    auto key = std::type_index(typeid(T));
    auto it = extensions_.find(key);
    if (it == extensions_.end()) {
        auto ext = std::make_unique<T>(*this);
        T* raw = ext.get();
        extensionOrder_.push_back(raw);
        extensions_.emplace(key, std::move(ext));
        return *raw;
    }
    return static_cast<T&>(*it->second);
}

template <class T> T* Scene::findExtension() const {
    auto it = extensions_.find(std::type_index(typeid(T)));
    return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
}

} // namespace zelvar
