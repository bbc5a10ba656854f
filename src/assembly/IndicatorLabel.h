#pragma once
#include "engine/core/Component.h"

#include <string>

namespace ZelvarG {

/// A text the assembly indicators write into; the interface draws it.
class IndicatorLabel : public zelvar::Component {
public:
    std::string text;
};

} // namespace ZelvarG
