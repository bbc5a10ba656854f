/*
 * Turns touches and mouse buttons into pointer events for interface components. process()
 * refreshes the layout, then passes each pointer to handle(), which raycasts, updates the hover
 * state and works through press or drag and then release. Receivers are found by climbing from the
 * hit object through its parents, and deliver() makes the calls. Between frames pointers_ holds
 * each pointer's state by id: finger ids from 0 up, mouse buttons below 0. The static enabled_
 * list decides which system is current and answers whether a pointer is over the interface.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerOverInterface.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <set>

namespace zelvar::ui {

namespace {

bool handles(const Component& c, unsigned kind) { return c.isActiveAndEnabled() && (c.pointerHandlers() & kind); }

// The nearest object, from `o` up through its parents, with a component handling `kind`.
SceneObject* handlerFor(SceneObject* o, unsigned kind) {
    // The nearest match wins, so a child that handles this kind hides a handler on its parent.
    for (; o; o = o->parent())
        for (const auto& c : o->components())
            if (handles(*c, kind)) return o;
    return nullptr;
}

// Every component of `o` that handles `kind`; each is checked again just before its call,
// since an earlier handler may disable or destroy it.
template <class Fn>
void deliver(SceneObject* o, unsigned kind, Fn fn) {
    if (!o) return;
    std::vector<Ref<Component>> targets;
    for (const auto& c : o->components())
        if (handles(*c, kind)) targets.emplace_back(c.get());
    for (const auto& r : targets)
        if (Component* c = r.get(); c && handles(*c, kind)) fn(*c);
}

} // namespace

EventSystem* EventSystem::current() {
    std::erase_if(enabled_, [](const Ref<EventSystem>& e) { return !e; });
    // Searches from the back, so the latest enabled of the active systems wins; of() takes the
    // earliest in its scene.
    for (auto it = enabled_.rbegin(); it != enabled_.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return it->get();
    return nullptr;
}

EventSystem* EventSystem::of(const Scene& s) {
    std::erase_if(enabled_, [](const Ref<EventSystem>& e) { return !e; });
    for (const auto& r : enabled_)
        if (r->isActiveAndEnabled() && r->scene() == &s) return r.get();
    return nullptr;
}

SceneObject* EventSystem::raycast(Vec2 screen) const {
    const std::vector<Canvas*> canvases = Canvas::rootCanvases(scene());
    // The canvases come in draw order, so the reverse walk asks the frontmost first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (SceneObject* hit = (*it)->raycast(screen)) return hit;
    return nullptr;
}

bool EventSystem::isPointerOverInterface(int, Vec2 screen) const { return raycast(screen) != nullptr; }

SceneObject* EventSystem::hovered(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || it->second.hoverChain.empty()) return nullptr;
    return it->second.hoverChain.front().get();
}

void EventSystem::setSelected(SceneObject* o) {
    SceneObject* old = selected_.get();
    if (old == o) return;
    // Changes before the callbacks run, so an onDeselect() that asks for the selection sees the
    // new one.
    selected_ = o;
    if (old)
        for (Selectable* s : old->getComponents<Selectable>()) s->onDeselect();
    // An onDeselect() handler may have moved the selection on or destroyed the object; then
    // onSelect() is not sent for it.
    if (o && selected_.get() == o)
        for (Selectable* s : o->getComponents<Selectable>())
            if (s->isActiveAndEnabled()) s->onSelect();
}

PointerEvent EventSystem::eventFor(const Pointer& p, Vec2 delta) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.position = p.position;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    return e;
}

void EventSystem::process() {
    // Raycasts read the entries of the latest layout, so it has to be current before a pointer is
    // handled.
    Canvas::forceUpdateCanvases(scene());
    const int touches = Input::touchCount();
    if (touches > 0) {
        // From here the mouse is ignored until, with no touches left, it moves or a button goes
        // down, so a resting cursor does not start hovering when the fingers lift.
        mouseQuiet_ = true;
        std::set<int> seen;
        for (int i = 0; i < touches; ++i) {
            const Touch t = Input::getTouch(i);
            // Negative ids belong to the mouse buttons.
            if (t.fingerId < 0) continue;
            seen.insert(t.fingerId);
            Pointer& p = pointers_[t.fingerId];
            p.id = t.fingerId;
            const Release r = t.phase == TouchPhase::Ended      ? Release::Up
                              : t.phase == TouchPhase::Canceled ? Release::Cancel
                                                                : Release::None;
            handle(p, t.position, t.phase == TouchPhase::Began, r, true);
            // Forgetting the finger lets a later touch with the same id start afresh, without a
            // delta from the old position.
            if (r != Release::None) pointers_.erase(t.fingerId);
        }
        // A finger gone without an end (a backend reset): let go of it.
        for (auto it = pointers_.begin(); it != pointers_.end();) {
            if (it->first >= 0 && !seen.count(it->first)) {
                handle(it->second, it->second.position, false, Release::Cancel, true);
                it = pointers_.erase(it);
            } else {
                ++it;
            }
        }
        return;
    }
    // The touch branch does not run without touches, so fingers that vanished are cancelled here.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (it->first >= 0) {
            handle(it->second, it->second.position, false, Release::Cancel, true);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
    const bool anyButton = Input::getMouseButtonDown(0) || Input::getMouseButtonDown(1) || Input::getMouseButtonDown(2);
    if (mouseQuiet_ && (anyButton || Input::mouseDelta() != Vec2::zero())) mouseQuiet_ = false;
    if (mouseQuiet_) return;
    // Buttons 0, 1 and 2 become ids -1, -2 and -3. They share one position, and only the first
    // hovers, so enter and exit are not sent three times.
    for (int b = 0; b < 3; ++b) {
        Pointer& p = pointers_[-1 - b];
        p.id = -1 - b;
        handle(p, Input::mousePosition(), Input::getMouseButtonDown(b),
               Input::getMouseButtonUp(b) ? Release::Up : Release::None, b == 0);
    }
}

void EventSystem::handle(Pointer& p, Vec2 position, bool down, Release letGo, bool hovers) {
    const bool up = letGo != Release::None;
    // A pointer seen for the first time has no earlier position, so it reports no movement.
    const Vec2 delta = p.known ? position - p.position : Vec2::zero();
    p.position = position;
    p.known = true;
    SceneObject* hit = raycast(position);
    PointerEvent e = eventFor(p, delta);
    if (hovers) updateHover(p, hit, e);

    if (down && !p.pressed) {
        p.pressed = true;
        p.pressPosition = position;
        // The event was built before the press position was known, so its copy is set too.
        e.pressPosition = position;
        p.rawPress = hit;
        // Fingers and mouse button 0 move the selection; buttons 1 and 2 leave it alone. A press
        // with no active Selectable at or above the hit clears it.
        if (p.id >= -1) {
            SceneObject* control = nullptr;
            for (SceneObject* o = hit; o && !control; o = o->parent())
                for (Selectable* s : o->getComponents<Selectable>())
                    if (s->isActiveAndEnabled()) control = o;
            setSelected(control);
        }
        deliver(handlerFor(hit, kPointerDown), kPointerDown, [&](Component& c) { c.onPointerDown(e); });
        // Fixed at the press, so the drag stays with this object even when the pointer leaves it.
        p.dragTarget = handlerFor(hit, kPointerDrag);
    } else if (p.pressed && delta != Vec2::zero()) {
        // There is no distance threshold: any movement after the frame of the press counts as a
        // drag.
        deliver(p.dragTarget.get(), kPointerDrag, [&](Component& c) { c.onDrag(e); });
    }
    // Checked apart from the press, so a press and release in one frame still make a click.
    if (up && p.pressed) release(p, hit, e, letGo == Release::Up);
    // A finger that leaves the glass no longer hovers anything.
    if (up && p.id >= 0) updateHover(p, nullptr, e);
}

void EventSystem::release(Pointer& p, SceneObject* hit, PointerEvent& e, bool click) {
    SceneObject* pressed = p.rawPress.get();
    // The press state is cleared before the callbacks, so they run with the pointer already let
    // go.
    p.pressed = false;
    p.rawPress.reset();
    p.dragTarget.reset();
    if (!pressed) return;
    deliver(handlerFor(pressed, kPointerUp), kPointerUp, [&](Component& c) { c.onPointerUp(e); });
    // A cancelled press still sends the pointer-up above, but no click.
    SceneObject* clicked = click ? handlerFor(pressed, kPointerClick) : nullptr;
    // Compares the handlers, not the hit objects: pressing a button's label and releasing on its
    // background both climb to the button and click it. Releasing elsewhere does not.
    if (clicked && clicked == handlerFor(hit, kPointerClick))
        deliver(clicked, kPointerClick, [&](Component& c) { c.onPointerClick(e); });
}

void EventSystem::updateHover(Pointer& p, SceneObject* hit, PointerEvent& e) {
    if (!p.hoverChain.empty() && p.hoverChain.front().get() == hit) return;
    if (p.hoverChain.empty() && !hit) return;
    // The chain is the hit object and all its parents. Moving from child A to its sibling B inside
    // panel P changes A, P to B, P: A gets an exit, B an enter, and P nothing.
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = hit; o; o = o->parent()) chain.emplace_back(o);
    auto contains = [](const std::vector<Ref<SceneObject>>& v, const Ref<SceneObject>& r) {
        return std::find(v.begin(), v.end(), r) != v.end();
    };
    std::vector<Ref<SceneObject>> old = std::move(p.hoverChain);
    // Stored before the callbacks, so hovered() already gives the new object when a handler asks.
    p.hoverChain = chain;
    for (const auto& r : old)
        if (!contains(chain, r)) deliver(r.get(), kPointerExit, [&](Component& c) { c.onPointerExit(e); });
    for (const auto& r : chain)
        if (!contains(old, r)) deliver(r.get(), kPointerEnter, [&](Component& c) { c.onPointerEnter(e); });
}

void EventSystem::onEnable() {
    enabled_.push_back(this);
    UiSystem::attach();
    // The query looks up current() on each call and captures nothing, so it is not tied to this
    // instance.
    PointerOverInterface::install([](int pointerId, Vec2 screen) {
        EventSystem* es = current();
        return es && es->isPointerOverInterface(pointerId, screen);
    });
    installedQuery_ = true;
}

void EventSystem::onDisable() {
    std::erase_if(enabled_, [this](const Ref<EventSystem>& e) { return !e || e.get() == this; });
    // Drops the pointers without sending exit or pointer-up events.
    pointers_.clear();
    selected_.reset();
    mouseQuiet_ = false;
    // The query stays installed while another active system can answer it.
    if (!current() && installedQuery_) {
        PointerOverInterface::uninstall();
        installedQuery_ = false;
    }
}

} // namespace zelvar::ui
