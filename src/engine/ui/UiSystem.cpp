#include "engine/ui/UiSystem.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextLabel3D.h"

#include <memory>

namespace zelvar::ui {

namespace {

void ensureDrawer();

struct InterfaceHook : FrameHook {
    void interfaceEvents(Scene& scene) override {
        ensureDrawer();
        if (EventSystem* es = EventSystem::of(scene)) es->process();
        else Canvas::forceUpdateCanvases(&scene);
    }
};

InterfaceHook& hook() {
    static InterfaceHook h;
    return h;
}

// The renderer owns the drawer; the token inside it dies with the renderer, which tells a
// renderer that is gone from a new one made at the same address.
struct DrawerToken {};
struct DrawerState {
    Renderer* owner = nullptr;
    std::weak_ptr<DrawerToken> alive;
};
DrawerState& drawer() {
    static DrawerState s;
    return s;
}

void ensureDrawer() {
    Renderer* r = Renderer::current();
    DrawerState& d = drawer();
    if (!r || (r == d.owner && !d.alive.expired())) return;
    auto token = std::make_shared<DrawerToken>();
    d.owner = r;
    d.alive = token;
    r->addOverlayDrawer([token](UiBatch& batch) { UiSystem::drawInterface(batch); });
}

} // namespace

void UiSystem::attach() {
    FrameLoop::addHook(&hook());
    ensureDrawer();
}

void UiSystem::drawInterface(UiBatch& batch) {
    TextLabel3D::drawAll(batch);
    for (Canvas* c : Canvas::rootCanvases()) {
        c->layout();
        c->draw(batch);
    }
}

void UiSystem::resetStatics() {
    FrameLoop::removeHook(&hook());
    drawer() = {};
    Canvas::resetStatics();
    EventSystem::resetStatics();
    TextLabel3D::resetStatics();
}

} // namespace zelvar::ui
