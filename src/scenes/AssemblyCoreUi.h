#pragma once
// The assembly building's own controls: the tool bar, the snapping grid button, the orientation
// buttons, the selection-type toggle and the mass, volume and centre-of-mass indicators. Each
// builder returns the root it made under `canvas` (laid out for a 1280 x 720 landscape screen).

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class RAUCore;

/// "ToolBar" (top left): SelectTool with the piping, build and move buttons under "Tools" and
/// the "Selector" marker behind the chosen one. The bar reaches the core by its object's name.
zelvar::SceneObject* buildToolBar(zelvar::Scene& scene, zelvar::SceneObject* canvas, RAUCore& core);
/// "Simmetry": a button with SimmetryMode whose "Icon" image shows the current grid.
zelvar::SceneObject* buildSubdivisionButton(zelvar::Scene& scene, zelvar::SceneObject* canvas);
/// "Indicators" (top right) with the "MassIndicator" and "VolumeIndicator" texts, and the
/// "CenterOfMass" marker image straight under the canvas; all handed to the core.
zelvar::SceneObject* buildAssemblyIndicators(zelvar::Scene& scene, zelvar::SceneObject* canvas, RAUCore& core);
/// "RotatePart" (bottom right, hidden until the core shows it): the axis and flip buttons.
zelvar::SceneObject* buildOrientationButtons(zelvar::Scene& scene, zelvar::SceneObject* canvas, RAUCore& core);
/// "SelectType": a toggle, on for single parts, off for whole sections.
zelvar::SceneObject* buildSelectTypeToggle(zelvar::Scene& scene, zelvar::SceneObject* canvas, RAUCore& core);

} // namespace ZelvarG
