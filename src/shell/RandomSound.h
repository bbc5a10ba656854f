#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace ZelvarG {

/// An effect object's sound: one clip picked at random when the object appears. Effect objects
/// with particles clean themselves up after 6 s.
class RandomSound : public zelvar::Component {
public:
    std::vector<std::shared_ptr<zelvar::AudioClip>> Song;

    /// Plays a clip picked uniformly from Song on the object's audio source.
    void Play2();
    void Stop2();
    void Deactivate();
    void DestroyItself();

    // In start rather than awake, so the object's audio source exists whatever the order the
    // components were added in.
    void start() override;

    /// Whether the object carries a particle emitter.
    static bool carriesParticleEmitter(const zelvar::SceneObject& object);
};

} // namespace ZelvarG
