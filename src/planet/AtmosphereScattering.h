#pragma once
#include "engine/math/Vec3.h"
#include "engine/platform/JsonRecord.h"

#include <vector>

namespace ZelvarG {

/// How a body's air scatters light, as the solar-system file gives it. The defaults are the
/// classic single-scattering constants of an Earth-like sky on a 2.5 % shell.
struct AtmosphereScattering {
    /// Top of the drawn atmosphere above the solid radius [m]; 0: 2.5 % of the radius.
    double height = 0;
    /// Scale height of the density as a fraction of that thickness.
    float scaleDepth = 0.25f;
    /// [µm] of red, green and blue light.
    std::vector<float> waveLength{0.65f, 0.57f, 0.475f};
    /// Rayleigh and Mie scattering constants and the sun's brightness.
    float Kr = 0.0025f;
    float Km = 0.0015f;
    float ESun = 15.0f;
    /// Mie phase asymmetry; negative scatters forward.
    float g = -0.95f;
    /// Mie scattering per channel, relative to Km (dust reddens it).
    std::vector<float> mieColor{1, 1, 1};
    /// Mie asymmetry per channel; empty: g for every channel.
    std::vector<float> mieG;
    /// Absorption without scattering per channel (dust) at ground density, per thickness of the
    /// atmosphere (the unit of Kr·4π / λ⁴).
    std::vector<float> absorption{0, 0, 0};
    /// The same of a high absorbing layer (ozone), counted on the sun's path only.
    std::vector<float> ozone{0, 0, 0};
    /// Sample points along each ray.
    float samples = 4.0f;
    /// Of the tone mapping of sky and ground.
    float exposure = 3.0f;
    ZELVAR_FIELDS(height, scaleDepth, waveLength, Kr, Km, ESun, g, mieColor, mieG, absorption, ozone, samples, exposure)

    /// A three-entry list as a vector, or `fallback` when it has not three finite entries.
    static zelvar::Vec3 triple(const std::vector<float>& v, zelvar::Vec3 fallback);
};

} // namespace ZelvarG
