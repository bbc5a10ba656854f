#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// At creation activates one of its object's children, chosen uniformly at random.
class ChooseRandomPlanet : public zelvar::Component {
public:
    void awake() override;
};

} // namespace ZelvarG
