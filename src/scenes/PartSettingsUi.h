#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class RAUCore;

/// The resize and paint bar and the fairing see-through toggle, in the lower right corner of
/// `canvas`, wired to `core`. Returns the root "PartSettings"; the bar itself,
/// "AdaptableSettingsBar", becomes core.AdaptableSettingsBar: child 0 the width row and child 1
/// the height row (each child 0 a number field, child 1 a slider in half units), child 2 the paint
/// row (ColorSelect, one button per paint in paint-style order). The bar shows while a resizable
/// part is selected or chosen in the palette. Gives the core see-through fairing materials when it
/// has none; paints come from core.Parts, or the shared catalogue.
zelvar::SceneObject* buildPartSettingsBar(zelvar::Scene& scene, zelvar::SceneObject* canvas, RAUCore& core);

/// The piping overlay "PipingSystem" over the whole of `canvas`, inactive until the piping tool
/// shows it: child 0 holds the outlet handles, child 1 the inlet handles, child 2 is the inactive
/// handle template for RAUCore::pipeRep, child 3 a hint line.
zelvar::SceneObject* buildPipingSystem(zelvar::Scene& scene, zelvar::SceneObject* canvas);

} // namespace ZelvarG
