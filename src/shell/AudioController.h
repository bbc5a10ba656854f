#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace ZelvarG {

/// A scene's music player: the songs in random order with long silences between them,
/// following the music settings, fading out while the scene changes.
class AudioController : public zelvar::Component {
public:
    /// The source on the same object, taken when the player starts.
    zelvar::Ref<zelvar::AudioSource> Audio;
    std::vector<std::shared_ptr<zelvar::AudioClip>> Song;
    /// Music volume at a music level of 1.
    float DefaultVolume = 1.0f;
    /// Silence after each song [s].
    float TimeBetweenSongs = 900.0f;
    /// Silence before the first song [s].
    float TimeToStart = 30.0f;

    /// Plays a song other than the current one and schedules the next.
    void ChangeSong();

    // Taken in start rather than awake: a scene built in code adds the source after the player.
    void start() override;
    void update() override;
};

} // namespace ZelvarG
