#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class VABMode;

/// The flight scene's tap handler, on "ActivatePart": a tap on a stageable part of the
/// controlled craft fires that part; a tap on a part of another craft hands control to it.
class ActivatePart : public zelvar::Component {
public:
    ~ActivatePart() override;

    /// Layers of part colliders that taps (and the air's exposure rays) may hit.
    uint32_t AllowedLayer = 1u << 13;
    /// Shown when control passes to another craft; carries its own audio source.
    zelvar::Ref<zelvar::SceneObject> TransferredSpaceCraft;

    /// Acts on a tap that hit `hitObject` (a collider's node); false when it did nothing.
    bool Tap(zelvar::SceneObject* hitObject);

    /// AllowedLayer of the scene's "ActivatePart", or the part layer when there is none.
    static uint32_t partLayers(const zelvar::Scene& scene);

    void lateUpdate() override;
};

} // namespace ZelvarG
