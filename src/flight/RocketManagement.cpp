#include "flight/RocketManagement.h"

namespace ZelvarG {

void RocketManagement::ChangeSimulationTime(int) {}
bool RocketManagement::AllowChangeInSimulationTime() const { return false; }
void RocketManagement::awake() {}
void RocketManagement::update() {}
void RocketManagement::fixedUpdate() {}
void RocketManagement::normalStep(zelvar::SceneObject&, PartGravity&) {}
void RocketManagement::stableOrbitStep(zelvar::SceneObject&, PartGravity&) {}

} // namespace ZelvarG
