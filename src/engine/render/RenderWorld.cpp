/*
 * Keeps the lists of drawable components, cameras and lights that have registered, typically from
 * their onEnable() and onDisable() as ParticleEmitter does. Each component carries its own slot
 * index, -1 while unlisted, which makes repeated adds and removes harmless.
 */
#include "engine/render/RenderWorld.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"

#include <algorithm>

namespace zelvar {

// Swap-remove keeps both directions O(1); the renderer sorts what it draws anyway.
template <class T> void RenderWorld::addTo(std::vector<T*>& v, T* c) {
    if (c->slot_.index >= 0) return;
    c->slot_.index = int(v.size());
    v.push_back(c);
}
// The slot must really hold `c`, so an index that belongs to another list cannot remove a
// stranger.
template <class T> void RenderWorld::removeFrom(std::vector<T*>& v, T* c) {
    int i = c->slot_.index;
    if (i < 0 || size_t(i) >= v.size() || v[size_t(i)] != c) return;
    // Removing A from [A, B, C] gives [C, B] with C's index now 0. When `c` is itself the last, it
    // is written onto itself, so its index may become -1 only at the end.
    v[size_t(i)] = v.back();
    v[size_t(i)]->slot_.index = i;
    v.pop_back();
    c->slot_.index = -1;
}
// Cameras keep their order: it breaks ties between cameras of equal depth.
template <class T> void RenderWorld::addOrdered(std::vector<T*>& v, T* c) {
    if (c->slot_.index >= 0) return;
    // Here the index is just a listed flag, not a position; removal searches the list by pointer.
    c->slot_.index = 0;
    v.push_back(c);
}
template <class T> void RenderWorld::removeOrdered(std::vector<T*>& v, T* c) {
    if (c->slot_.index < 0) return;
    std::erase(v, c);
    c->slot_.index = -1;
}

void RenderWorld::add(MeshRenderer* r) { addTo(meshRenderers_, r); }
void RenderWorld::remove(MeshRenderer* r) { removeFrom(meshRenderers_, r); }
void RenderWorld::add(LineRenderer* r) { addTo(lines_, r); }
void RenderWorld::remove(LineRenderer* r) { removeFrom(lines_, r); }
void RenderWorld::add(ParticleEmitter* r) { addTo(emitters_, r); }
void RenderWorld::remove(ParticleEmitter* r) { removeFrom(emitters_, r); }
void RenderWorld::add(Camera* c) { addOrdered(cameras_, c); }
void RenderWorld::remove(Camera* c) { removeOrdered(cameras_, c); }
void RenderWorld::add(Light* l) { addOrdered(lights_, l); }
void RenderWorld::remove(Light* l) { removeOrdered(lights_, l); }

} // namespace zelvar
