#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rgba.h"

namespace zelvar {
class MeshRenderer;
}

namespace ZelvarG {

/// Lights up the outline of its object's materials.
class Outline_Controller : public zelvar::Component {
public:
    /// The mesh renderer on the same object, taken before the first frame.
    zelvar::Ref<zelvar::MeshRenderer> renderer;
    float maxOutlineWidth = 1.0f;
    zelvar::Rgba OutlineColor = zelvar::Rgba::white();

    void ShowOutline();
    void HideOutline();

    void start() override { takeRenderer(); }

private:
    void takeRenderer();
    bool ownMaterials_ = false;
};

} // namespace ZelvarG
