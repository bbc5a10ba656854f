#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// On each entry of the saved-build list: a tap selects the entry (a drag of the strip does not).
class ButtonLoadSystem : public zelvar::Component {
public:
    /// Farthest the pointer may travel between press and tap for it to count as one [px].
    static constexpr float kTapSlop = 10.0f;

    void Load();
};

} // namespace ZelvarG
