#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class LineRenderer;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// Keeps the map view's craft marker and orbit line a constant size on the screen while the
/// map camera zooms from the whole system down to the craft.
class MapViewScaler : public zelvar::Component {
public:
    /// The map camera's object (its distance from the marker sets the scale).
    zelvar::Ref<zelvar::SceneObject> camera;
    zelvar::Ref<zelvar::SceneObject> marker;
    zelvar::Ref<zelvar::LineRenderer> line;
    /// Marker size and line width per map unit of camera distance.
    float markerSize = 0.03f;
    float lineWidth = 0.004f;

    void lateUpdate() override;
};

} // namespace ZelvarG
