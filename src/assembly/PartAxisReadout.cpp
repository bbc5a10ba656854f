#include "assembly/PartAxisReadout.h"

#include "assembly/RAUCore.h"
#include "engine/ui/Text.h"

namespace ZelvarG {

std::string PartAxisReadout::axisText(zelvar::Vec3 t) {
    const char* axis = t.x != 0.0f ? "X" : t.z != 0.0f ? "Z" : "Y";
    const float c = t.x != 0.0f ? t.x : t.z != 0.0f ? t.z : t.y;
    return std::string(c < 0.0f ? "\u2212" : "+") + axis;
}

std::string PartAxisReadout::senseText(zelvar::Vec3 t) {
    // The armed axis points into the floor, so the part's top points the other way.
    if (t.y < 0.0f) return "\u2191";
    if (t.y > 0.0f) return "\u2193";
    if (t.x != 0.0f) return t.x < 0.0f ? "\u2192" : "\u2190";
    return t.z < 0.0f ? "\u2197" : "\u2199";
}

void PartAxisReadout::update() {
    if (!core) return;
    const zelvar::Vec3 t = core->targetPartRotation;
    if (axisBadge) axisBadge->text = axisText(t);
    if (senseBadge) senseBadge->text = senseText(t);
}

} // namespace ZelvarG
