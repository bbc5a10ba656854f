/*
 * Hides the referenced display on awake and shows it on Activate; without a display both do
 * nothing.
 */
#include "partbehaviours/FuelTank.h"

#include "engine/core/SceneObject.h"

namespace ZelvarG {

FuelTank::~FuelTank() = default;

void FuelTank::awake() {
    if (zelvar::SceneObject* display = TankMeasures.get()) display->setActive(false);
}

void FuelTank::Activate() {
    if (zelvar::SceneObject* display = TankMeasures.get()) display->setActive(true);
}

} // namespace ZelvarG
