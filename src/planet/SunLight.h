#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZelvarG {

/// Keeps a light aimed at the object named "Player".
class SunLight : public zelvar::Component {
public:
    /// Found at creation.
    zelvar::Ref<zelvar::SceneObject> Player;
    /// The light to aim.
    zelvar::Ref<zelvar::SceneObject> Light;

    void awake() override;
    void update() override;
};

} // namespace ZelvarG
