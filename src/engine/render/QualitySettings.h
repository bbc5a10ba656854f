#pragma once
#include <string>

namespace zelvar {

enum class ShadowQuality { Off, Hard, Soft };

/// What a graphics quality level (0 lowest .. 5 highest) turns on. The renderer reads current();
/// other systems (the planet surface builder, effects) read the detail values from it.
struct QualitySettings {
    static constexpr int kLevelCount = 6;

    int level = 3;
    std::string name;
    /// MSAA samples of the screen; 0 for none.
    int msaaSamples = 0;
    ShadowQuality shadows = ShadowQuality::Off;
    /// Side of the sun's shadow map [px].
    int shadowMapSize = 1024;
    /// How far from the camera shadows are drawn [m].
    float shadowDistance = 60.0f;
    /// Multiplier for terrain refinement (distances and resolution): 1 is the authored detail.
    float terrainDetail = 1.0f;
    /// Multiplier for particle emission rates and counts.
    float particleDensity = 1.0f;
    /// The 3D view is drawn at this fraction of the screen's width and height and stretched to
    /// it; the interface always draws at full size. Below 1 it saves a software rasteriser most
    /// of its work.
    float renderScale = 1.0f;
    /// Swap synchronised to the display refresh (windowed runs).
    bool vSync = true;

    /// The settings of a level; out-of-range levels are clamped.
    static QualitySettings forLevel(int level);
    static const QualitySettings& current() { return current_; }
    /// Makes a level current (App::setQualityLevel also updates the window).
    static void setLevel(int level) { current_ = forLevel(level); }
    static void resetStatics() { current_ = forLevel(3); }
    /// The level a first start uses on this machine: kSoftwareLevel on a renderer that
    /// rasterises on the CPU (the building runs at 30 frames per second or better there), else 3.
    static int recommendedLevel();
    static constexpr int kSoftwareLevel = 0;

private:
    static QualitySettings current_;
};

} // namespace zelvar
