#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "planet/AtmosphereScattering.h"

#include <memory>
#include <vector>

namespace zelvar {
class Material;
}

namespace ZelvarG {

/// Feeds a single-scattering atmosphere material (Rayleigh and Mie, exponential density) with
/// its inputs every frame: the camera position and height, the sun direction, the radii and
/// the scattering constants. The model's units are those of an inner radius of 6371: with a
/// `planet` set, the camera is taken relative to that planet's centre and scaled by
/// innerRadius / planetRadius; without one the planet is at the world origin, unscaled.
/// The sky is drawn as the main camera's background (every pixel's ray through the shell),
/// by the atmosphere nearest to the camera.
class AFS : public zelvar::Component {
public:
    zelvar::Ref<zelvar::SceneObject> mainCamera;
    zelvar::Ref<zelvar::SceneObject> sunLight;
    /// Toward the sun.
    zelvar::Vec3 sunLightDirection;
    /// [µm] of red, green and blue light.
    zelvar::Rgba waveLength{0.65f, 0.57f, 0.475f, 0.5f};
    /// 1 / wavelength^4
    zelvar::Rgba invWaveLength{5.6020455f, 9.473285f, 19.643803f, 0.5f};
    float cameraHeight = 0.0f;
    float cameraHeight2 = 0.0f;
    float outerRadius = 6530.28f;
    float outerRadius2 = 42644556.0f;
    float innerRadius = 6371.0f;
    float innerRadius2 = 40589640.0f;
    float ESun = 15.0f;
    float Kr = 0.0025f;
    float Km = 0.0015f;
    float KrESun = 0.0375f;
    float KmESun = 0.0225f;
    float Kr4PI = 0.03141593f;
    float Km4PI = 0.018849557f;
    float scale = 0.0062782606f;
    float scaleDepth = 0.25f;
    float scaleOverScaleDepth = 0.025113042f;
    float samples = 4.0f;
    float g = -0.95f;
    float g2 = 0.9025f;

    /// The shell's own material (the sky).
    std::shared_ptr<zelvar::Material> material;
    /// Ground materials lit through this atmosphere; they get the same parameters.
    std::vector<std::shared_ptr<zelvar::Material>> groundMaterials;
    /// The planet the shell surrounds; none: the world origin.
    zelvar::Ref<zelvar::SceneObject> planet;
    /// Its solid radius [m].
    float planetRadius = 0.0f;
    /// The body's constants, turned into the fields above at start (the defaults give the
    /// classic table); values out of range fall back to the defaults.
    AtmosphereScattering scattering;
    /// Mie scattering, absorption, ozone and asymmetry per channel, and the exposure (from scattering).
    zelvar::Vec3 mieColor{1, 1, 1};
    zelvar::Vec3 absorption;
    zelvar::Vec3 ozone;
    zelvar::Vec3 mieG{-0.95f, -0.95f, -0.95f};
    float exposure = 3.0f;
    /// Draw this shell as the camera's sky when it is the nearest (off in tests of the values).
    bool drawSky = true;

    /// 1 / f^p
    static float pow(float f, int p);
    /// Model units per metre.
    float unitScale() const;
    /// The camera relative to the planet, in model units.
    zelvar::Vec3 cameraPosition() const;

    void start() override;
    void lateUpdate() override;

    /// Sets the constants from `scattering`.
    void setConstants();

private:
    void refresh();
    void apply(zelvar::Material& m) const;
};

} // namespace ZelvarG
