#pragma once
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace zelvar {

/// Holds the mesh a MeshRenderer on the same object draws (and a mesh collider may use).
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

} // namespace zelvar
