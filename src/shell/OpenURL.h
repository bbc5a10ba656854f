#pragma once
#include "engine/core/Component.h"

#include <string>

namespace ZelvarG {

/// Opens web addresses for the controls bound to it (each control passes its address).
class OpenURL : public zelvar::Component {
public:
    /// Asks the platform to open `url`; false when it refuses.
    bool Open(const std::string& url);
};

} // namespace ZelvarG
