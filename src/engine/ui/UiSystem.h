#pragma once

namespace zelvar {
class UiBatch;
}

namespace zelvar::ui {

/// Ties the interface into the frame: the frame loop's interface stage lays out the canvases
/// and runs the scene's event system; the renderer's overlay draws the 3D labels and then the
/// canvases. Canvases, event systems and labels attach it when they are enabled.
class UiSystem {
public:
    /// Joins the frame loop and the current renderer (again after either was replaced).
    static void attach();
    /// Lays out and draws every enabled interface into the batch.
    static void drawInterface(UiBatch& batch);
    static void resetStatics();
};

} // namespace zelvar::ui
