#pragma once

namespace zelvar {
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// The building's stage list behind a "Stages" button under the selection toggle: one row per
/// press of the stage control, in firing order, with the fired part's picture and count, Δv,
/// thrust to weight, mass before and after and burn time; the total Δv on top. Hidden until the
/// button is pressed. Returns the panel ("StagePanel", carrying the StagePanel component).
zelvar::SceneObject* buildStagePanel(zelvar::SceneObject* canvas);

} // namespace ZelvarG
