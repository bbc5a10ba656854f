/*
 * Keeps the light registered with its scene's RenderWorld while enabled.
 */
#include "engine/render/Light.h"

namespace zelvar {

void Light::onEnable() { RenderWorld::of(scene())->add(this); }
void Light::onDisable() { RenderWorld::of(scene())->remove(this); }

} // namespace zelvar
