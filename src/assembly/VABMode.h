#pragma once
#include "engine/core/Component.h"

#include <vector>

namespace ZelvarG {

class VABMode : public zelvar::Component {
public:
    ~VABMode() override;

    int id = 0;
    std::vector<int> id_connected;
};

} // namespace ZelvarG
