/*
 * Holds the scene's objects, runs component hooks and per-frame steps, answers name and tag
 * queries, and copies object trees. objects_ owns the objects, which own their components;
 * components_, steps_, pendingStart_ and the tag index hold plain pointers to them. Destruction
 * therefore has two stages: destroy only marks, and flushDestroyed later runs the handlers, clears
 * those pointers and frees the memory. An active component gets awake and onEnable at once, then
 * waits in pendingStart_ for runStarts. Invokes and tasks hold their owner through a Ref, which
 * tests false once the owner is gone.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cassert>
#include <functional>

namespace zelvar {

namespace {
// Walks an object and its descendants, parent first.
void forEachInTree(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    fn(o);
    for (size_t i = 0; i < o.childCount(); ++i) forEachInTree(*o.child(i), fn);
}
struct IterationGuard {
    int& depth;
    explicit IterationGuard(int& d) : depth(d) { ++depth; }
    ~IterationGuard() { --depth; }
};
} // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

// Clearing in the destructor body lets onDisable and onDestroy run while the scene's members still
// exist.
Scene::~Scene() { clear(); }

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
    SceneObject* raw = obj.get();
    // Serials only grow, and each tag list is sorted by them, so the serial must be set before
    // indexTag runs.
    raw->serial_ = ++objectSerial_;
    objects_.push_back(std::move(obj));
    indexTag(*raw);
    if (parent) {
        assert(parent->scene_ == this);
        raw->parent_ = parent;
        parent->children_.push_back(raw);
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return raw;
}

void Scene::registerComponent(SceneObject& owner, std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->object_ = &owner;
    owner.components_.push_back(std::move(component));
    components_.push_back(c);
    listSteps(*c);
    owner.touchTag();
    // Awake comes last because it may query the object or add components, and needs the links and
    // lists above in place. With the lifecycle off or the owner inactive, the hooks wait for
    // onObjectActivated.
    if (lifecycle_ && owner.activeInHierarchy() && !owner.destroyPending_) awakeAndEnable(*c);
}

// Brings a component as far as onEnable. Repeated calls deliver nothing twice: awoken_ lets awake
// run once, and enabledCalled_ holds onEnable back until an onDisable has cleared it.
void Scene::awakeAndEnable(Component& c) {
    if (c.destroyPending_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // awake may have deactivated the object or disabled the component
    if (c.enabled_ && !c.enabledCalled_ && c.object_->activeInHierarchy() && !c.destroyPending_) {
        c.enabledCalled_ = true;
        c.onEnable();
        if (!c.started_) pendingStart_.push_back(&c);
    }
}

void Scene::callStart(Component& c) {
    // A component that is inactive now leaves the queue unstarted; awakeAndEnable queues it again
    // after its next onEnable. One queued twice is stopped by started_.
    if (c.started_ || c.destroyPending_ || !c.isActiveAndEnabled()) return;
    c.started_ = true;
    c.start();
}

void Scene::runStarts() {
    // Starts may create components that need a start of their own before the first update.
    while (!pendingStart_.empty()) {
        // The batch is moved out because a start that creates components appends to pendingStart_,
        // which could reallocate the list being walked.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto* c : batch)
            if (c) callStart(*c);
    }
}

void Scene::onObjectActivated(SceneObject& root) {
    if (!lifecycle_) return;
    forEachInTree(root, [&](SceneObject& o) {
        // Checked for each object, since a child may be switched off itself or an earlier awake in
        // this walk may have deactivated it.
        if (!o.activeInHierarchy()) return;
        // copy: awake may add components
        std::vector<Component*> comps;
        for (auto& c : o.components_) comps.push_back(c.get());
        for (auto* c : comps) awakeAndEnable(*c);
    });
}

void Scene::onObjectDeactivated(SceneObject& root) {
    if (!lifecycle_) return;
    forEachInTree(root, [&](SceneObject& o) {
        for (auto& c : o.components_) {
            if (c->enabledCalled_) {
                // Cleared before the call, so a handler that deactivates the object again does not
                // cause a second onDisable.
                c->enabledCalled_ = false;
                c->onDisable();
            }
        }
    });
    // Tasks stop with their object.
    for (auto& t : tasks_) {
        // Only the task is replaced. Its entry keeps its place, because runDelayed may be walking
        // tasks_ by index.
        Component* owner = t.owner.get();
        if (owner && owner->object_ && !owner->object_->activeInHierarchy()) t.task = Task();
    }
}

void Scene::setLifecycleEnabled(bool on) {
    if (lifecycle_ == on) return;
    lifecycle_ = on;
    // Switching off sends no onDisable; it only holds back later steps and activations. Switching
    // on wakes every active root.
    if (!on) return;
    std::vector<SceneObject*> roots = rootObjects();
    for (auto* r : roots)
        if (r->activeInHierarchy()) onObjectActivated(*r);
}

// --- destruction --------------------------------------------------------------------

void Scene::destroy(SceneObject* object) {
    if (!object || object->destroyPending_) return;
    assert(object->scene_ == this);
    markDestroyed(*object);
    hasDestroyed_ = true;
}

// Flags the whole subtree at once, so queries skip it and a later destroy of an object or
// component in it returns early. Nothing is freed here.
void Scene::markDestroyed(SceneObject& o) {
    o.destroyPending_ = true;
    o.touchTag();
    for (auto& c : o.components_) c->destroyPending_ = true;
    for (auto* ch : o.children_) markDestroyed(*ch);
}

void Scene::destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    if (component->object_) component->object_->touchTag();
    hasDestroyed_ = true;
}

void Scene::flushDestroyed() {
    // onDestroy handlers may destroy more; loop until quiet.
    while (hasDestroyed_) {
        hasDestroyed_ = false;
        // Components destroyed on their own (object stays).
        for (auto& o : objects_) {
            if (o->destroyPending_) continue;
            auto& comps = o->components_;
            for (size_t i = 0; i < comps.size();) {
                Component* c = comps[i].get();
                if (!c->destroyPending_) { ++i; continue; }
                if (c->enabledCalled_) { c->enabledCalled_ = false; c->onDisable(); }
                if (c->awoken_) c->onDestroy();
                for (auto* e : extensionOrder_) e->componentDestroyed(*c);
                // The scene's lists must drop their pointers to c before the erase deletes it.
                forgetComponents({c});
                comps.erase(comps.begin() + long(i));
            }
        }
        // Whole objects: detach the topmost, then delete the subtree.
        std::vector<SceneObject*> tops;
        // If a root and its child are both marked, only the root is listed; destroyNow reaches the
        // child through it and would otherwise handle it twice.
        for (auto& o : objects_)
            if (o->destroyPending_ && !(o->parent_ && o->parent_->destroyPending_)) tops.push_back(o.get());
        destroyNow(tops);
    }
    // Dead entries were only nulled so far; the gaps are closed in one pass after the last handler
    // has run.
    if (componentGaps_) std::erase(components_, nullptr);
    if (stepGaps_)
        for (auto& list : steps_) std::erase(list, nullptr);
    componentGaps_ = stepGaps_ = false;
    std::erase(pendingStart_, nullptr);
    // Deleted owners have given up their slots, so Refs to them test false and their entries go.
    std::erase_if(invokes_, [](const Invoke& i) { return !i.owner; });
    std::erase_if(tasks_, [](const RunningTask& t) { return !t.owner || t.task.done(); });
}

// Sorting allows a binary search per list entry: with 1000 dead components that is about ten
// comparisons instead of up to 1000. Entries are nulled, not erased, so indices into the lists
// hold until flushDestroyed closes the gaps.
void Scene::forgetComponents(std::vector<Component*> dead) {
    std::sort(dead.begin(), dead.end());
    auto gone = [&](Component* c) { return c && std::binary_search(dead.begin(), dead.end(), c); };
    for (auto& c : components_)
        if (gone(c)) {
            c = nullptr;
            componentGaps_ = true;
        }
    for (auto& list : steps_)
        for (auto& c : list)
            if (gone(c)) {
                c = nullptr;
                stepGaps_ = true;
            }
    for (auto& c : pendingStart_)
        if (gone(c)) c = nullptr;
}

void Scene::destroyNow(const std::vector<SceneObject*>& tops) {
    // Each top's handlers run and it leaves its parent in turn, as if alone; the scene's lists
    // are swept once for all of them, so clearing a large construction is not quadratic.
    std::vector<SceneObject*> doomed;
    for (SceneObject* top : tops) {
        const size_t first = doomed.size();
        forEachInTree(*top, [&](SceneObject& o) { doomed.push_back(&o); });
        // Every onDisable in a subtree comes before its first onDestroy. The index first marks
        // where this top's objects begin, so earlier tops are not handled again.
        for (size_t i = first; i < doomed.size(); ++i)
            for (auto& c : doomed[i]->components_)
                if (c->enabledCalled_) { c->enabledCalled_ = false; c->onDisable(); }
        for (size_t i = first; i < doomed.size(); ++i)
            for (auto& c : doomed[i]->components_) {
                if (c->awoken_) c->onDestroy();
                for (auto* e : extensionOrder_) e->componentDestroyed(*c);
            }
        // Only the top has to leave a surviving parent; links inside the subtree vanish with both
        // of their ends.
        if (top->parent_) {
            auto& sib = top->parent_->children_;
            sib.erase(std::find(sib.begin(), sib.end(), top));
            top->parent_ = nullptr;
        }
    }
    std::vector<Component*> dead;
    for (auto* o : doomed)
        for (auto& c : o->components_) dead.push_back(c.get());
    forgetComponents(std::move(dead));
    std::sort(doomed.begin(), doomed.end());
    auto isDoomed = [&](const SceneObject* o) { return std::binary_search(doomed.begin(), doomed.end(), o); };
    // watchQueued_ tells whether an object stands in watchedChanges_, so the sweep is skipped when
    // no doomed object does.
    if (std::any_of(doomed.begin(), doomed.end(), [](const SceneObject* o) { return o->watchQueued_; }))
        std::erase_if(watchedChanges_, isDoomed);
    std::vector<TagField::Id> tags;
    for (auto* o : doomed) tags.push_back(o->tag.id());
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    for (TagField::Id t : tags) std::erase_if(tagIndex_[t], isDoomed);
    // Freeing comes last, because the sweeps above still read the doomed objects. Deleting an
    // object also deletes the components it owns.
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& o) {
        return std::binary_search(doomed.begin(), doomed.end(), o.get());
    });
}

void Scene::clear() {
    for (auto& o : objects_)
        if (!o->parent_) markDestroyed(*o);
    // markDestroyed does not set this flag, and flushDestroyed would skip its loop without it.
    hasDestroyed_ = !objects_.empty();
    flushDestroyed();
    invokes_.clear();
    tasks_.clear();
    pendingStart_.clear();
}

// --- queries ----------------------------------------------------------------------------

SceneObject* Scene::find(std::string_view name) const {
    // A slash makes the name a path from a root. For "/Level/Door/Handle" the leading slash is
    // dropped, "Level" must match an active root, and that root is asked for "Door/Handle"; if
    // this fails, the next root named "Level" is tried.
    if (name.find('/') != std::string_view::npos) {
        std::string_view path = name;
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        for (auto& o : objects_) {
            if (o->parent_ || o->name != rootName || !o->activeInHierarchy() || o->destroyPending_) continue;
            if (slash == std::string_view::npos) return o.get();
            if (auto* f = o->find(path.substr(slash + 1)); f && f->activeInHierarchy()) return f;
        }
        return nullptr;
    }
    // Without a slash any object can match, child or root; objects_ is in creation order, so the
    // oldest active one wins.
    for (auto& o : objects_)
        if (o->name == name && o->activeInHierarchy() && !o->destroyPending_) return o.get();
    return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    for (SceneObject* o : objectsTagged(tag))
        if (o->activeInHierarchy() && !o->destroyPending_) return o;
    return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : objectsTagged(tag))
        if ((includeInactive || o->activeInHierarchy()) && !o->destroyPending_) out.push_back(o);
    return out;
}

void Scene::takeWatchedChanges(std::vector<SceneObject*>& out) {
    out.clear();
    // The swap leaves out's old buffer behind for reuse. The flags must then be cleared, as
    // destroyNow relies on them matching the queue.
    out.swap(watchedChanges_);
    for (SceneObject* o : out) o->watchQueued_ = false;
}

const std::vector<SceneObject*>& Scene::objectsTagged(std::string_view tag) const {
    static const std::vector<SceneObject*> none;
    const TagField::Id id = TagField::lookup(tag);
    // An id beyond the index means no object here has carried the tag. The reference is to the
    // live list, so it must not be held while objects are added, retagged or destroyed.
    return id < tagIndex_.size() ? tagIndex_[id] : none;
}

uint64_t Scene::tagChanges(std::string_view tag) const {
    const TagField::Id id = TagField::lookup(tag);
    return id < tagChanges_.size() ? tagChanges_[id] : 0;
}

void Scene::indexTag(SceneObject& o) {
    const TagField::Id id = o.tag.id();
    if (id >= tagIndex_.size()) {
        tagIndex_.resize(id + 1);
        tagChanges_.resize(id + 1, 0);
    }
    auto& list = tagIndex_[id];
    // A new object has the highest serial and goes straight to the end. A retagged one is slotted
    // in: serial 5 enters a list of 3 and 8 between them.
    if (list.empty() || list.back()->serial_ < o.serial_) list.push_back(&o);
    else list.insert(std::upper_bound(list.begin(), list.end(), o.serial_,
                                      [](uint64_t s, const SceneObject* x) { return s < x->serial_; }),
                     &o);
    ++tagChanges_[id];
}

void Scene::retagged(SceneObject& o, TagField::Id old) {
    auto& from = tagIndex_[old];
    auto it = std::lower_bound(from.begin(), from.end(), o.serial_,
                               [](const SceneObject* x, uint64_t s) { return x->serial_ < s; });
    if (it != from.end() && *it == &o) from.erase(it);
    ++tagChanges_[old];
    indexTag(o);
}

std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroyPending_) out.push_back(o.get());
    return out;
}

// --- instantiate --------------------------------------------------------------------------

void Scene::copyTree(const SceneObject& src, SceneObject* dstParent, Object::RemapTable& map,
                     std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs) {
    SceneObject* dst = createObject(src.name, dstParent);
    dst->tag = src.tag;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    // Worked out as if the copy's root had no parent; instantiate refreshes it after linking the
    // real one.
    dst->activeInHierarchy_ = src.activeSelf_ && (dstParent ? dstParent->activeInHierarchy_ : true);
    dst->localPosition_ = src.localPosition_;
    dst->localRotation_ = src.localRotation_;
    dst->localScale_ = src.localScale_;
    map[{src.slotIndex(), src.slotGeneration()}] = {dst->slotIndex(), dst->slotGeneration()};
    pairs.emplace_back(&src, dst);
    for (auto* c : src.children_)
        if (!c->destroyPending_) copyTree(*c, dst, map, pairs);
}

// Builds the copy in stages: objects, a reserved slot for each component, the components, the
// parent link, and activation last. With every handle in map before the first clone, Refs within
// the tree point into the copy whatever the order of components, while Refs to targets outside
// keep them. The source may belong to another scene, such as the prefab library.
SceneObject* Scene::instantiate(const SceneObject& source, SceneObject* parent) {
    Object::RemapTable map;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    copyTree(source, nullptr, map, pairs);
    SceneObject* root = pairs.front().second;

    // Reserve the copies' identities first so references between components resolve
    // whatever their order in the tree.
    std::vector<std::pair<const Component*, Object::SlotId>> reserved;
    for (auto& [src, dst] : pairs)
        for (auto& c : src->components_) {
            // The cloning loop must skip the same components, as k pairs the two loops by
            // position.
            if (c->destroyPending_) continue;
            auto id = Object::reserveSlot();
            map[{c->slotIndex(), c->slotGeneration()}] = id;
            reserved.emplace_back(c.get(), id);
        }

    // Put back after cloning, so an instantiate nested in another's cloning does not end the outer
    // redirection.
    const Object::RemapTable* previous = Object::activeRemap();
    Object::setActiveRemap(&map);
    size_t k = 0;
    for (auto& [src, dst] : pairs) {
        for (auto& c : src->components_) {
            if (c->destroyPending_) continue;
            Object::bindNextTo(reserved[k].second);
            std::unique_ptr<Component> copy = c->cloneFn_ ? c->cloneFn_(*c) : nullptr;
            if (!copy) {
                Object::releaseReserved(reserved[k].second);
                Log::error("component on '", src->name, "' cannot be copied; left out of the instance");
                ++k;
                continue;
            }
            ++k;
            copy->object_ = dst;
            components_.push_back(copy.get());
            listSteps(*copy);
            dst->components_.push_back(std::move(copy));
        }
    }
    Object::setActiveRemap(previous);
    for (auto& pair : pairs)
        if (!pair.second->components_.empty()) pair.second->touchTag();

    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
        root->refreshActiveInHierarchy(parent->activeInHierarchy_);
    }
    // Only now is the tree complete, so an awake can follow Refs to other parts of the copy.
    if (lifecycle_ && root->activeInHierarchy()) onObjectActivated(*root);
    return root;
}

SceneObject* Scene::instantiate(const SceneObject& source, SceneObject* parent, const Vec3& position,
                                const Quat& rotation) {
    SceneObject* o = instantiate(source, parent);
    // An active copy has already had awake and onEnable by now; its start is still queued and runs
    // after this move.
    o->setPositionAndRotation(position, rotation);
    return o;
}

// --- per-frame steps ------------------------------------------------------------------------

void Scene::listSteps(Component& c) {
    // A component joins each list unless the matching flag is already set; runStep removes it once
    // a call shows that the base step ran.
    if (!c.noFixedUpdate_) steps_[kFixedStep].push_back(&c);
    if (!c.noUpdate_) steps_[kUpdateStep].push_back(&c);
    if (!c.noLateUpdate_) steps_[kLateStep].push_back(&c);
}

void Scene::runStep(Step step) {
    IterationGuard g(iterating_);
    // Components created by a step join the end of the list and run from the next frame.
    const size_t n = steps_[step].size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = steps_[step][i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        bool empty = false;
        switch (step) {
        case kFixedStep: c->fixedUpdate(); empty = c->noFixedUpdate_; break;
        case kUpdateStep: c->update(); empty = c->noUpdate_; break;
        case kLateStep: c->lateUpdate(); empty = c->noLateUpdate_; break;
        case kStepCount: break;
        }
        // The base step has just set its flag, so there is no override to call again. Nulling the
        // entry instead of erasing it keeps this walk's indices valid.
        if (empty) {
            steps_[step][i] = nullptr;
            stepGaps_ = true;
        }
    }
}

void Scene::runFixedUpdate(float dt) {
    if (!lifecycle_) return;
    runStarts();
    runStep(kFixedStep);
    for (size_t i = 0; i < extensionOrder_.size(); ++i) extensionOrder_[i]->afterFixedUpdate(dt);
}

void Scene::runUpdate() {
    if (!lifecycle_) return;
    runStarts();
    runStep(kUpdateStep);
}

void Scene::runLateUpdate() {
    if (!lifecycle_) return;
    // No starts run here, so a component created during update is still unstarted and gets its
    // first lateUpdate in a later frame.
    runStep(kLateStep);
    for (size_t i = 0; i < extensionOrder_.size(); ++i) extensionOrder_[i]->afterLateUpdate();
}

void Scene::invoke(Component* owner, double seconds, std::function<void()> fn) {
    // Due times count scaled time, so they stand still while timeScale is 0. A negative delay
    // counts as 0, and invokeCounter_ keeps invokes with equal due times in the order they were
    // made.
    invokes_.push_back(Invoke{Ref<Component>(owner), Time::time + std::max(0.0, seconds), invokeCounter_++, std::move(fn)});
}

void Scene::cancelInvoke(const Component* owner) {
    std::erase_if(invokes_, [&](const Invoke& i) { return i.owner.get() == owner; });
}

bool Scene::isInvoking(const Component* owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) { return i.owner.get() == owner; });
}

void Scene::startTask(Component* owner, Task task) {
    if (task.done()) return; // finished within its first run
    tasks_.push_back(RunningTask{Ref<Component>(owner), std::move(task)});
}

void Scene::stopTasks(const Component* owner) {
    for (auto& t : tasks_)
        if (t.owner.get() == owner) t.task = Task();
}

void Scene::runDelayed() {
    if (!lifecycle_) return;
    // Invokes due this frame, earliest first; those they schedule wait for a later frame.
    std::vector<Invoke> due;
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        // With the clock at 0.9999995, an invoke due at 1.0 still runs, being within the 0.000001
        // margin.
        if (it->dueTime <= Time::time + 1e-6) { // frame times summed in float drift slightly
            due.push_back(std::move(*it));
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Invoke& a, const Invoke& b) {
        return a.dueTime != b.dueTime ? a.dueTime < b.dueTime : a.order < b.order;
    });
    for (auto& i : due) {
        // An earlier callback in this batch may have destroyed the owner, which exists until the
        // flush, so the pending flag is checked too.
        Component* owner = i.owner.get();
        if (owner && !owner->destroyPending_) i.fn();
    }
    // Tasks: those started during this loop run from the next frame.
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* owner = tasks_[i].owner.get();
        if (!owner || owner->destroyPending_ || tasks_[i].task.done()) continue;
        Task& t = tasks_[i].task;
        Task local = std::move(t); // the vector may grow while the task runs
        local.step();
        // Stored through the index, because the reference t may dangle once tasks_ has grown.
        tasks_[i].task = std::move(local);
    }
    std::erase_if(tasks_, [](const RunningTask& t) { return !t.owner || t.task.done(); });
}

} // namespace zelvar
