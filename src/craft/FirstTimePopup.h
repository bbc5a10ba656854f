#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// On a pop-up meant for the first start: removes its object before the first frame unless
/// this is the first start.
class FirstTimePopup : public zelvar::Component {
public:
    ~FirstTimePopup() override;

    /// In start, not awake: the folder component settles the first-start flag in its awake.
    void start() override;
};

} // namespace ZelvarG
