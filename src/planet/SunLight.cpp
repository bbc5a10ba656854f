/*
 * Looks up the target once in awake, then turns the light towards it each frame while both exist.
 */
#include "planet/SunLight.h"

#include "engine/core/Scene.h"

namespace ZelvarG {

void SunLight::awake() {
    if (zelvar::SceneObject* p = object()->scene()->find("Player")) Player = p;
}

void SunLight::update() {
    zelvar::SceneObject* p = Player.get();
    zelvar::SceneObject* l = Light.get();
    if (!p || !l) return;
    l->lookAt(p->position());
}

} // namespace ZelvarG
