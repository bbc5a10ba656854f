#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class BlueVAB;
class RAUCore;

/// Screen regions of the assembly building on the 1280 x 720 reference canvas, so the pieces
/// built by different builders do not overlap: the palette down the left edge, the tool bar
/// across the top middle, the design and launch controls top right, the part settings down the
/// right edge, the camera controls and trash can bottom right.
struct AssemblyLayout {
    static constexpr float kMargin = 12.0f;
    static constexpr float kTopBarHeight = 64.0f;
    /// Width of the palette column on the left [canvas units].
    static constexpr float kPaletteWidth = 196.0f;
    /// Width of the design panel at the top right [canvas units].
    static constexpr float kDesignPanelWidth = 440.0f;
};

/// The building's interface: "Canvas" with "EventSystem" and "UITouched", the design-name
/// field "RocketName", save, load, new-design and launch buttons, the pause button, the camera
/// height buttons, the blue backdrop switch, the mass and volume indicators and the
/// centre-of-mass marker; then every interface piece of the other builders. Returns the canvas.
zelvar::SceneObject* buildAssemblyInterface(zelvar::Scene& scene, RAUCore& core, BlueVAB& blue);

} // namespace ZelvarG
