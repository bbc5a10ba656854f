/*
 * Builds the sky materials and picks the light that acts as the sun. The default sky lives in one
 * shared slot that defaultSky() fills on demand and resetStatics() empties.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderWorld.h"

namespace zelvar {

namespace {
// Returned by reference so that callers can fill or empty the slot itself.
std::shared_ptr<Material>& defaultSkySlot() {
    static std::shared_ptr<Material> m;
    return m;
}
} // namespace

std::shared_ptr<Material> RenderSettings::createDefaultSky() {
    auto m = std::make_shared<Material>("sky");
    m->name = "Default Sky";
    return m; // the shader's defaults are the default sky
}

std::shared_ptr<Material> RenderSettings::createPlainBlueSky() {
    auto m = std::make_shared<Material>("sky");
    m->name = "Blue Sky";
    const Rgba blue{0.24f, 0.47f, 0.85f, 1.0f};
    m->setColor("_TopColor", blue);
    m->setColor("_HorizonColor", blue);
    m->setColor("_GroundColor", blue);
    m->setFloat("_SunSize", 0.0f);
    return m;
}

const std::shared_ptr<Material>& RenderSettings::defaultSky() {
    auto& m = defaultSkySlot();
    if (!m) m = createDefaultSky();
    return m;
}

Light* RenderSettings::findSun(Scene& scene) {
    // `sun` is shared by all scenes, so one that is disabled or belongs to another scene is passed
    // over here.
    if (Light* s = sun.get(); s && s->isActiveAndEnabled() && s->scene() == &scene) return s;
    auto* world = scene.findExtension<RenderWorld>();
    if (!world) return nullptr;
    // The strict comparison keeps the earlier light on a tie: intensities 1, 2, 2 give the second.
    Light* best = nullptr;
    for (auto* l : world->lights())
        if (!best || l->intensity > best->intensity) best = l;
    return best;
}

void RenderSettings::resetStatics() {
    ambientLight = {0.32f, 0.35f, 0.42f, 1.0f};
    skybox.reset();
    sun.reset();
    defaultSkySlot().reset();
}

} // namespace zelvar
