#include "planet/AFS.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"

#include <cmath>
#include <limits>

namespace ZelvarG {

using zelvar::Vec3;

float AFS::pow(float f, int p) { return 1.0f / std::pow(f, float(p)); }

float AFS::unitScale() const { return planet && planetRadius > 0.0f ? innerRadius / planetRadius : 1.0f; }

Vec3 AFS::cameraPosition() const {
    zelvar::SceneObject* cam = mainCamera.get();
    if (!cam) return Vec3::zero();
    const Vec3 centre = planet ? planet->position() : Vec3::zero();
    return (cam->position() - centre) * unitScale();
}

void AFS::start() {
    zelvar::Scene* s = object()->scene();
    if (!mainCamera)
        if (zelvar::SceneObject* c = s->find("Main Camera")) mainCamera = c;
    if (!sunLight)
        if (zelvar::SceneObject* l = s->find("Sun")) sunLight = l;
    refresh();
    // The constants as fixed, whatever the scene held.
    waveLength = {0.65f, 0.57f, 0.475f, 0.5f};
    invWaveLength = {5.6020455f, 9.473285f, 19.643803f, 0.5f};
    outerRadius = 6530.28f;
    outerRadius2 = 42644556.0f;
    innerRadius = 6371.0f;
    innerRadius2 = 40589640.0f;
    ESun = 15.0f;
    Kr = 0.0025f;
    Km = 0.0015f;
    KrESun = 0.0375f;
    KmESun = 0.0225f;
    Kr4PI = 0.03141593f;
    Km4PI = 0.018849557f;
    scale = 0.0062782606f;
    scaleDepth = 0.25f;
    scaleOverScaleDepth = 0.025113042f;
    samples = 4.0f;
    g = -0.95f;
    g2 = 0.9025f;
}

void AFS::refresh() {
    if (!mainCamera)
        if (zelvar::Camera* c = zelvar::Camera::main()) mainCamera = c->object();
    if (zelvar::SceneObject* sun = sunLight.get()) sunLightDirection = -sun->forward();
    cameraHeight = cameraPosition().magnitude();
    cameraHeight2 = cameraHeight * cameraHeight;
}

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
}

void AFS::lateUpdate() {
    refresh();
    if (material) apply(*material);
    for (const auto& m : groundMaterials)
        if (m) apply(*m);
    if (!drawSky || !material) return;
    zelvar::SceneObject* camObj = mainCamera.get();
    auto* cam = camObj ? camObj->getComponent<zelvar::Camera>() : nullptr;
    if (!cam) return;
    // The nearest atmosphere, measured in shell radii, draws the sky.
    static int64_t frame = -1;
    static float best = std::numeric_limits<float>::max();
    if (frame != zelvar::Time::frameCount) {
        frame = zelvar::Time::frameCount;
        best = std::numeric_limits<float>::max();
    }
    const float nearness = cameraHeight / outerRadius;
    if (nearness < best) {
        best = nearness;
        cam->skybox = material;
        cam->clearFlags = zelvar::CameraClear::Skybox;
    }
}

} // namespace ZelvarG
