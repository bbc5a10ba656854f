#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>

namespace zelvar {
class Material;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class PartsList;

enum class ToolTypes : int32_t { Piping = 0, Build = 1, Move = 2 };
enum class SelectTypes : int32_t { Single = 0, Group = 1 };
enum class SelectedObjectConnectionTypes : int32_t { Face = 0, Magnet = 1, NoConnection = 2 };

/// The assembly building's core. For now only the state the part component reads (the selection,
/// the tool and the palette choice) and the class-level state; the tools join it later.
class RAUCore : public zelvar::Component {
public:
    ~RAUCore() override;

    /// The part catalogue.
    std::shared_ptr<PartsList> Parts;
    /// Copied into every part's IndividualHighlight.
    std::shared_ptr<zelvar::Material> Highlight;
    /// k + 1 while catalogue part k is chosen; 0 in eraser mode; negative when nothing is chosen.
    int NextInstantiate = -1;

    /// The selected part's root node, or none.
    static inline zelvar::Ref<zelvar::SceneObject> SelectedObject;
    static inline bool objectSelected = false;
    /// Depth from the camera at which the pointer is projected while dragging [m].
    static inline float oSInitPos = 0.0f;
    static inline SelectedObjectConnectionTypes SelectedObjectConnection = SelectedObjectConnectionTypes::NoConnection;
    static inline ToolTypes Tool = ToolTypes::Build;
    static inline SelectTypes SelectType = SelectTypes::Single;
    /// The fairing see-through view is on.
    static inline bool FairingVisible = false;
    /// Cells per side of a square face for snapping, 1 to 5.
    static inline int subdivisionQuantity = 1;

    static void resetStatics();
};

} // namespace ZelvarG
