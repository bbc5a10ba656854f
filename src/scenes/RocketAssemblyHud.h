#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class BlueVAB;
class RAUCore;

/// Screen regions of the assembly building on the 1280 x 720 reference canvas, so the pieces
/// built by different builders do not overlap: the palette down the left edge with the trash can
/// at its foot; the tool bar, grid button, selection toggle and orientation buttons along the top
/// beside it; the design and launch panel, the indicators and the camera controls top right; the
/// part settings bottom right. The lower middle stays free: that is where parts are dropped.
struct AssemblyLayout {
    static constexpr float kMargin = 12.0f;
    /// Width of the palette column on the left [canvas units].
    static constexpr float kPaletteWidth = 196.0f;
    /// Width of the design panel at the top right [canvas units].
    static constexpr float kDesignPanelWidth = 488.0f;
};

/// The building's interface: "Canvas" with "EventSystem" and "UITouched"; the design-name field
/// "RocketName" with save, load, new-design and launch buttons; the pause button; the camera
/// height buttons and the blue backdrop switch; "FileSystem"; the palette and trash can, the tool
/// bar, grid button, selection toggle, orientation buttons, indicators and centre-of-mass marker,
/// the part settings bar and piping overlay; the saved-build browser, the settings window and
/// the scene shell. Returns the canvas.
zelvar::SceneObject* buildAssemblyInterface(zelvar::Scene& scene, RAUCore& core, BlueVAB& blue);

} // namespace ZelvarG
