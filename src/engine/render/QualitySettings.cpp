/*
 * Turns a quality level into a full set of render settings by copying one row of a fixed table.
 * The current settings start at level 3 during static initialisation; the table is local to
 * forLevel(), so it is ready even then.
 */
#include "engine/render/QualitySettings.h"

#include "engine/render/gl/GlContext.h"

#include <algorithm>

namespace zelvar {

QualitySettings QualitySettings::current_ = QualitySettings::forLevel(3);

// Only advises; setLevel() makes a level current.
int QualitySettings::recommendedLevel() { return GlContext::software() ? kSoftwareLevel : 3; }

QualitySettings QualitySettings::forLevel(int level) {
    struct Row {
        const char* name;
        int msaa;
        ShadowQuality shadows;
        int shadowMap;
        float shadowDistance;
        float terrain;
        float particles;
        float renderScale;
    };
    // Level 3 is what a first start gets: the balance of a mid-range phone.
    static const Row rows[kLevelCount] = {
        {"Very Low", 0, ShadowQuality::Off, 512, 0.0f, 0.5f, 0.35f, 0.5f},
        {"Low", 0, ShadowQuality::Off, 512, 0.0f, 0.75f, 0.6f, 0.75f},
        {"Medium", 2, ShadowQuality::Hard, 1024, 40.0f, 1.0f, 0.8f, 1.0f},
        {"High", 4, ShadowQuality::Hard, 2048, 80.0f, 1.0f, 1.0f, 1.0f},
        {"Very High", 4, ShadowQuality::Soft, 2048, 120.0f, 1.25f, 1.0f, 1.0f},
        {"Ultra", 8, ShadowQuality::Soft, 4096, 200.0f, 1.5f, 1.0f, 1.0f},
    };
    // Level 9 gives row 5 and -1 gives row 0, and q.level keeps the clamped number. The table
    // needs a full row for each of the kLevelCount levels, as a missing one would leave a null
    // name.
    const int l = std::clamp(level, 0, kLevelCount - 1);
    const Row& r = rows[l];
    QualitySettings q;
    q.level = l;
    q.name = r.name;
    q.msaaSamples = r.msaa;
    q.shadows = r.shadows;
    q.shadowMapSize = r.shadowMap;
    q.shadowDistance = r.shadowDistance;
    q.terrainDetail = r.terrain;
    q.particleDensity = r.particles;
    q.renderScale = r.renderScale;
    q.vSync = true;
    return q;
}

} // namespace zelvar
