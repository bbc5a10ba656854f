#pragma once
#include "assembly/FairingRefit.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

#include <memory>
#include <vector>

namespace zelvar {
class AudioSource;
class Mesh;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class VABMode;

/// A stage separator: when activated it cuts its link to the part above it and turns itself
/// and everything still joined to it into a new spacecraft, "Debris", with the rocket's
/// velocity. Its fairing reaches up to the part above, in the building and in flight.
class StageSeparator : public zelvar::Component, public FairingRefit {
public:
    ~StageSeparator() override;

    /// The fairing visual; its mesh is rebuilt by AdaptFairing.
    zelvar::Ref<zelvar::SceneObject> DecouplerFairing;
    /// The fairing at unit size: the bottom ring at y = 0, the rest above.
    std::shared_ptr<zelvar::Mesh> DecouplerFairingBaseMesh;
    /// The part the fairing reaches up to.
    zelvar::Ref<zelvar::SceneObject> connectTo;
    /// connectTo's world position when the fairing was last built [m].
    zelvar::Vec3 connectToPos;
    zelvar::Ref<zelvar::AudioSource> audio;
    zelvar::Ref<VABMode> vab;

    /// Cuts the link and makes the debris spacecraft.
    void Separate();
    void AdaptFairing() override;

    /// The parts of `craft` joined to `part` through their links (directly or through other
    /// parts), `part` itself left out, in child order. Walks only that craft's parts.
    static std::vector<zelvar::SceneObject*> connectedParts(const zelvar::SceneObject& craft, const zelvar::SceneObject& part);

    void start() override;
    void update() override;
};

} // namespace ZelvarG
