#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/JsonRecord.h"

namespace ZelvarG {

class LoadRocket;

/// The attitude control of a command part on the controlled craft: turns the stick and yaw
/// input into torque on the craft, or holds the nose on (or against) the direction of motion, or
/// on the next maneuver node's burn.
class CommandPart : public zelvar::Component {
public:
    ~CommandPart() override;

    /// Torque factor.
    float Torque = 5.0f;
    /// Cap of the mass-scaled torque budget.
    float MaximumTorque = 10000000.0f;
    /// The flight controller on "Spacecrafts".
    zelvar::Ref<LoadRocket> hi;

    void start() override;
    void update() override;

    ZELVAR_FIELDS(Torque, MaximumTorque)
};

} // namespace ZelvarG
