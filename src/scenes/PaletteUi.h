#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class RAUCore;

/// The part palette along the left edge of a 1280 x 720 canvas: five tabs of part buttons made
/// from the core's catalogue (the shared catalogue when the core has none), the eraser button
/// and the information panel, which it hands to the core as ViewItem. Returns the root "Palette".
zelvar::SceneObject* buildPalette(zelvar::Scene& scene, zelvar::SceneObject* canvas, RAUCore& core);

/// The trash can in the lower right corner; it shows itself while the build tool drags a part.
/// Returns the root "TrashCanRoot" (which carries the deletion sound); its child "TrashCan"
/// carries TrashCanRAU.
zelvar::SceneObject* buildTrashCan(zelvar::Scene& scene, zelvar::SceneObject* canvas);

} // namespace ZelvarG
