#pragma once
#include "engine/core/Component.h"

namespace ZelvarG {

/// The map view's orbit drawer on "Orbits_Renderer". For now only the map scale, which the
/// celestial bodies use to move their map copies; the drawing joins it later.
class KeplerZelvarRenderer : public zelvar::Component {
public:
    /// Map units per metre.
    float scaleFactor = 0.0001f;
};

} // namespace ZelvarG
