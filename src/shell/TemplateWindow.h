#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// A message window opened by CallScene; its main button acts by the window's function number.
class TemplateWindow : public zelvar::Component {
public:
    /// 0 information, 1 go to the assembly building, 2 delete the construction, 3 delete the
    /// selected design, 4 mission failed (back to building; the second button launches again).
    int windowFunction = 0;

    /// The main button: the window's action, then Deactivate.
    void ButtonClick();
    /// The mission-failed window's second button: launch the same vehicle again.
    void ButtonClick2();
    /// Clicks and closes the window.
    void Deactivate();
};

} // namespace ZelvarG
