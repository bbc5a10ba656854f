#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Marks a part as a propellant chamber; it carries no data and does nothing.
class FluidChamber : public zelvar::Component {
public:
    ~FluidChamber() override;
};

} // namespace ZelvarG
