#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// A swatch wheel that turns the chosen swatch to the top and shows it four times its size.
/// Its children are the swatches, in order.
class ColorCircle : public zelvar::Component {
public:
    /// Velocity of the wheel's smoothing [deg/s].
    float refv = 0.0f;
    /// Smoothing time of the turn [s].
    float time = 0.2f;
    int selectedColor = 0;
    /// Number of swatches.
    int colorQuantity = 5;
    /// The wheel's current turn [deg].
    float angle = 0.0f;

    /// The next swatch; after the last one the wheel goes on turning forward to the first.
    void AddColor();

    void update() override;

private:
    int step() const { return colorQuantity > 0 ? 360 / colorQuantity : 0; }
    int before(int k) const { return k == 0 ? colorQuantity - 1 : k - 1; }
};

} // namespace ZelvarG
