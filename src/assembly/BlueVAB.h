#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace zelvar {
class Material;
}

namespace ZelvarG {

/// Switches the assembly building's surroundings between the launch site under its sky and
/// a plain blue backdrop that shows the rocket alone.
class BlueVAB : public zelvar::Component {
public:
    /// The blue backdrop is on.
    bool BlVAB = false;
    zelvar::Ref<zelvar::SceneObject> BVAB;
    std::shared_ptr<zelvar::Material> BlueSkybox;
    std::shared_ptr<zelvar::Material> DefaultSkybox;
    /// The building's surroundings, hidden under the blue backdrop.
    zelvar::Ref<zelvar::SceneObject> SpaceCenter;

    void ActiveBlueVAB();
};

} // namespace ZelvarG
