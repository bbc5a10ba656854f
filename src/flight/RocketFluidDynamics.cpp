// The flight body's atmosphere and ocean forces and its re-entry glow.
#include "flight/PartGravity.h"

namespace ZelvarG {

// Placeholder until the atmosphere forces land: no load in any step.
void PartGravity::RocketFluidDynamics() { Drag = zelvar::Vec3(); }

void PartGravity::UpdateReentryMaterial() {}

} // namespace ZelvarG
