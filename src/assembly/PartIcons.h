#pragma once
#include "assembly/PartsList.h"
#include "engine/render/Image.h"

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

/// Palette icons drawn on the CPU from a part template's own meshes and material colours, so
/// they exist before (and without) any graphics context and look the same on every machine.
class PartIcons {
public:
    /// The visible renderers of `part` (its collision child left out) seen along `view`, lit from
    /// the upper left, fitted into a size x size picture with a transparent surround.
    static zelvar::Image draw(const zelvar::SceneObject& part, const PartView& view, int size);
};

} // namespace ZelvarG
