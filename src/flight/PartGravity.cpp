#include "flight/PartGravity.h"

#include "flight/gravity.h"

namespace ZelvarG {

PartGravity::~PartGravity() = default;

gravity* PartGravity::nearestBody() const { return NearestPlanet ? NearestPlanet->getComponent<gravity>() : nullptr; }

void PartGravity::VelocityAdjust() {}
void PartGravity::AdjustPosition() {}
void PartGravity::start() {}
void PartGravity::update() {}
void PartGravity::fixedUpdate() {}

} // namespace ZelvarG
