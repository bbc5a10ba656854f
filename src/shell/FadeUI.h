#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// Hides its object 3 s after it is shown.
class FadeUI : public zelvar::Component {
public:
    void onEnable() override;
};

} // namespace ZelvarG
