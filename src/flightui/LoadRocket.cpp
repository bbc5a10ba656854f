#include "flightui/LoadRocket.h"

namespace ZelvarG {

void LoadRocket::SpawnExplosion(zelvar::Vec3, float, float) {}
void LoadRocket::SpawnSplash(zelvar::Vec3, zelvar::Vec3, float) {}
void LoadRocket::SpawnSonicBoom(zelvar::Vec3, zelvar::Vec3, float) {}

} // namespace ZelvarG
