/*
 * Computes the inputs of an atmosphere shader and writes them to the sky and ground materials. At
 * start it looks up the camera and sun, then derives the constants from the scattering settings.
 * Each lateUpdate refreshes the camera height and sun direction and pushes all values again, while
 * the constants change only through setConstants. The instances share one best distance per frame,
 * by which the nearest shell takes the camera's background.
 */
#include "planet/AFS.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZelvarG {

using zelvar::Vec3;

// Inside the class this hides std::pow, so an unqualified call gives the reciprocal: pow(0.5, 4)
// is 16.
float AFS::pow(float f, int p) { return 1.0f / std::pow(f, float(p)); }

// Without a planet or a positive radius the factor is 1, which also avoids dividing by zero. A
// planet radius of 637100 gives 0.01, so 1000 m become 10 model units.
float AFS::unitScale() const { return planet && planetRadius > 0.0f ? innerRadius / planetRadius : 1.0f; }

Vec3 AFS::cameraPosition() const {
    zelvar::SceneObject* cam = mainCamera.get();
    if (!cam) return Vec3::zero();
    const Vec3 centre = planet ? planet->position() : Vec3::zero();
    return (cam->position() - centre) * unitScale();
}

void AFS::start() {
    zelvar::Scene* s = object()->scene();
    // References that were set beforehand are kept; the lookup by name only fills empty ones.
    if (!mainCamera)
        if (zelvar::SceneObject* c = s->find("Main Camera")) mainCamera = c;
    if (!sunLight)
        if (zelvar::SceneObject* l = s->find("Sun")) sunLight = l;
    refresh();
    setConstants();
}

void AFS::setConstants() {
    const AtmosphereScattering def;
    const AtmosphereScattering& in = scattering;
    auto positive = [](float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; };
    const Vec3 wl = AtmosphereScattering::triple(in.waveLength, {0.65f, 0.57f, 0.475f});
    // One bad channel replaces all three, so configured and default wavelengths are never mixed.
    const bool wlOk = wl.x > 0.0f && wl.y > 0.0f && wl.z > 0.0f;
    waveLength = wlOk ? zelvar::Rgba{wl.x, wl.y, wl.z, 0.5f} : zelvar::Rgba{0.65f, 0.57f, 0.475f, 0.5f};
    invWaveLength = {pow(waveLength.r, 4), pow(waveLength.g, 4), pow(waveLength.b, 4), 0.5f};
    innerRadius = 6371.0f;
    innerRadius2 = 40589640.0f;
    // The thickness is a fraction of the planet's radius, carried over to the model's 6371: a
    // height of 63710 on a radius of 637100 gives 0.1 and an outer radius of about 7008.1.
    const double thickness = planetRadius > 0.0f && std::isfinite(in.height) && in.height > 0.0
                                 ? in.height / double(planetRadius) : 0.0;
    outerRadius = thickness > 0.0 && thickness < 10.0 ? float(6371.0 * (1.0 + thickness)) : 6530.28f;
    // The default outer radius gets the same fixed square as the field's initial value, not a
    // recomputed one.
    outerRadius2 = outerRadius == 6530.28f ? 42644556.0f : outerRadius * outerRadius;
    ESun = positive(in.ESun, def.ESun);
    Kr = std::isfinite(in.Kr) && in.Kr >= 0.0f ? in.Kr : def.Kr;
    Km = std::isfinite(in.Km) && in.Km >= 0.0f ? in.Km : def.Km;
    KrESun = Kr * ESun;
    KmESun = Km * ESun;
    Kr4PI = Kr * 4.0f * 3.14159265f;
    Km4PI = Km * 4.0f * 3.14159265f;
    // Needs both radii settled first. The defaults give 1 / 159.28, about 0.00628, and dividing by
    // the scale depth 0.25 gives about 0.0251 below.
    scale = 1.0f / (outerRadius - innerRadius);
    scaleDepth = std::isfinite(in.scaleDepth) && in.scaleDepth > 0.005f && in.scaleDepth <= 1.0f ? in.scaleDepth : def.scaleDepth;
    scaleOverScaleDepth = scale / scaleDepth;
    // Rounds to a whole count and limits it: 4.6 becomes 5 and 100 becomes 32.
    samples = std::clamp(std::isfinite(in.samples) ? std::round(in.samples) : def.samples, 1.0f, 32.0f);
    // Has to be settled before mieG further down, which falls back to it.
    g = std::isfinite(in.g) && std::fabs(in.g) < 1.0f ? in.g : def.g;
    g2 = g * g;
    // Rejects the whole triple if one channel is negative or NaN; values above 1 pass.
    auto unit = [](Vec3 v, Vec3 fallback) {
        return v.x >= 0.0f && v.y >= 0.0f && v.z >= 0.0f ? v : fallback;
    };
    mieColor = unit(AtmosphereScattering::triple(in.mieColor, {1, 1, 1}), {1, 1, 1});
    absorption = unit(AtmosphereScattering::triple(in.absorption, {}), {});
    ozone = unit(AtmosphereScattering::triple(in.ozone, {}), {});
    const Vec3 mg = AtmosphereScattering::triple(in.mieG, {g, g, g});
    mieG = std::fabs(mg.x) < 1.0f && std::fabs(mg.y) < 1.0f && std::fabs(mg.z) < 1.0f ? mg : Vec3{g, g, g};
    exposure = positive(in.exposure, def.exposure);
}

void AFS::refresh() {
    // Runs every frame, so a main camera that appears after start is still picked up.
    if (!mainCamera)
        if (zelvar::Camera* c = zelvar::Camera::main()) mainCamera = c->object();
    // If the sun is missing, the last known direction stays in use.
    if (zelvar::SceneObject* sun = sunLight.get()) sunLightDirection = -sun->forward();
    cameraHeight = cameraPosition().magnitude();
    cameraHeight2 = cameraHeight * cameraHeight;
}

// The camera position is computed here, but the height comes from refresh, which must therefore
// run first in the same frame for the two to agree.
void AFS::apply(zelvar::Material& m) const {
    const Vec3 c = cameraPosition();
    m.setVector("_v4CameraPos", {c.x, c.y, c.z, 0.0f});
    m.setVector("_v4LightDir", {sunLightDirection.x, sunLightDirection.y, sunLightDirection.z, 0.0f});
    m.setColor("_cInvWaveLength", invWaveLength);
    m.setFloat("_fCameraHeight", cameraHeight);
    m.setFloat("_fCameraHeight2", cameraHeight2);
    m.setFloat("_fOuterRadius", outerRadius);
    m.setFloat("_fOuterRadius2", outerRadius2);
    m.setFloat("_fInnerRadius", innerRadius);
    m.setFloat("_fInnerRadius2", innerRadius2);
    m.setFloat("_fKrESun", KrESun);
    m.setFloat("_fKmESun", KmESun);
    m.setFloat("_fKr4PI", Kr4PI);
    m.setFloat("_fKm4PI", Km4PI);
    m.setFloat("_fScale", scale);
    m.setFloat("_fScaleDepth", scaleDepth);
    m.setFloat("_fScaleOverScaleDepth", scaleOverScaleDepth);
    // The lowest quality levels halve the shader's samples along each ray.
    m.setFloat("_Samples", zelvar::QualitySettings::current().level <= 1 ? std::max(1.0f, samples * 0.5f) : samples);
    m.setFloat("_G", g);
    m.setFloat("_G2", g2);
    m.setFloat("_fUnitScale", unitScale());
    m.setColor("_cMieColor", {mieColor.x, mieColor.y, mieColor.z, 1.0f});
    m.setColor("_cAbsorption", {absorption.x, absorption.y, absorption.z, 0.0f});
    m.setColor("_cOzone", {ozone.x, ozone.y, ozone.z, 0.0f});
    m.setVector("_v4MieG", {mieG.x, mieG.y, mieG.z, 0.0f});
    m.setFloat("_Exposure", exposure);
}

void AFS::lateUpdate() {
    refresh();
    if (material) apply(*material);
    for (const auto& m : groundMaterials)
        if (m) apply(*m);
    // The materials have been updated by now, so switching the sky off does not affect the ground.
    if (!drawSky || !material) return;
    zelvar::SceneObject* camObj = mainCamera.get();
    auto* cam = camObj ? camObj->getComponent<zelvar::Camera>() : nullptr;
    if (!cam) return;
    // The nearest atmosphere, measured in shell radii, draws the sky.
    static int64_t frame = -1;
    // These statics belong to all instances together; the first one to get here in a new frame
    // resets the best value.
    static float best = std::numeric_limits<float>::max();
    if (frame != zelvar::Time::frameCount) {
        frame = zelvar::Time::frameCount;
        best = std::numeric_limits<float>::max();
    }
    // Dividing by the shell's radius makes shells comparable; a value below 1 means the camera is
    // inside the shell.
    const float nearness = cameraHeight / outerRadius;
    // A nearer shell that runs later replaces the earlier choice, so the update order matters only
    // for ties, where the first one stays.
    if (nearness < best) {
        best = nearness;
        cam->skybox = material;
        cam->clearFlags = zelvar::CameraClear::Skybox;
    }
}

} // namespace ZelvarG
