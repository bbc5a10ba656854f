#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// The resize bar's paint row: its children are the paint buttons, in paint-style order.
class ColorSelect : public zelvar::Component {
public:
    /// The chosen paint style, an index into PartsList::PaintTypes.
    int selectedColor = 0;

    /// Chooses paint i: every button but button i can be pressed, and the bar is applied to
    /// the selected part.
    void SelectColor(int i);
};

} // namespace ZelvarG
