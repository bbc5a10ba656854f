#include "flight/Universe.h"

#include "engine/core/SceneObject.h"

namespace ZelvarG {

void Universe::move(zelvar::DVec3 delta) { position += delta; }
zelvar::DVec3 Universe::worldPosition(const gravity&) const { return position; }
void Universe::setWorldPosition(gravity&, zelvar::DVec3) {}
void Universe::setAnchor(zelvar::SceneObject* body) { anchor = body ? body->ref() : zelvar::Ref<zelvar::SceneObject>(); }
void Universe::sync() {}
Universe* Universe::find(const zelvar::Scene&) { return nullptr; }
void Universe::awake() {}

} // namespace ZelvarG
