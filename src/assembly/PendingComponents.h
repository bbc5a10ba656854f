#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/JsonRecord.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelvar {
class Material;
class Mesh;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// The catalogue's template values for part behaviours the game does not have yet, kept on the
/// template as data (node references already resolved) until the behaviour is registered. It
/// does nothing.
class PendingComponents : public zelvar::Component {
public:
    using Json = zelvar::JsonRecord::Json;

    struct Entry {
        std::string type;
        /// The plain template values, as the catalogue gives them.
        Json values;
        std::vector<std::pair<std::string, zelvar::Ref<zelvar::SceneObject>>> nodes;
        std::vector<std::pair<std::string, std::shared_ptr<zelvar::Mesh>>> meshes;
        std::vector<std::pair<std::string, std::shared_ptr<zelvar::Material>>> materials;
    };

    ~PendingComponents() override;

    std::vector<Entry> components;

    /// The entry of that type, or nullptr.
    const Entry* find(std::string_view type) const;
};

} // namespace ZelvarG
