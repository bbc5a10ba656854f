#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZelvarG {

/// Shows a tank's measurement display once activated.
class FuelTank : public zelvar::Component {
public:
    ~FuelTank() override;

    /// The tank's measurement display, hidden until Activate.
    zelvar::Ref<zelvar::SceneObject> TankMeasures;

    void Activate();

    void awake() override;
};

} // namespace ZelvarG
