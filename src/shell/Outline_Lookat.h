#pragma once
#include "engine/core/Component.h"

namespace zelvar {
class Camera;
}

namespace ZelvarG {

class Outline_Controller;

/// Outlines the "Interact" object under the pointer, one at a time.
class Outline_Lookat : public zelvar::Component {
public:
    zelvar::Ref<zelvar::Camera> cam;
    /// Reach of the ray [m].
    float dist = 100.0f;
    zelvar::Ref<Outline_Controller> prevController;
    zelvar::Ref<Outline_Controller> currentController;

    void update() override;
};

} // namespace ZelvarG
