/*
 * Finds stored behaviour values by their type text.
 */
#include "assembly/PendingComponents.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace ZelvarG {

PendingComponents::~PendingComponents() = default;

// The first match wins. The pointer leads into components, so changing that vector can leave it
// dangling.
const PendingComponents::Entry* PendingComponents::find(std::string_view type) const {
    for (const Entry& e : components)
        if (e.type == type) return &e;
    return nullptr;
}

} // namespace ZelvarG
