#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace ZelvarG {

/// Shows its object's renderer (a mesh renderer or an interface graphic) only while there is
/// a rocket, that is while the watched object has at least one child.
class VABCenterOfMass : public zelvar::Component {
public:
    /// Name of the object whose children are the rocket's parts.
    std::string rocketObject = "Rocket";

    void update() override;

private:
    /// The rocket object as last found; searched for again once it is gone, inactive or renamed,
    /// or the name asked for changed.
    zelvar::Ref<zelvar::SceneObject> rocket_;
    const zelvar::SceneObject* rocket();
};

} // namespace ZelvarG
