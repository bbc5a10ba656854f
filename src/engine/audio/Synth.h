#pragma once
#include "engine/audio/AudioClip.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zelvar {

/// The game's sound effects; the loops repeat seamlessly.
enum class SoundEffect {
    ButtonClick, PartInstantiate, Connect, Delete,
    EngineLoop, SolidBoosterLoop, WindLoop, OceanLoop,
    Splash, SonicBoom, Explosion, Separation, Parachute, Legs, WarningBeep,
    Count
};

/// Every sound of the game, made in code from short recipes instead of shipped files.
/// Effects are 22050 Hz mono, made at start-up in a few milliseconds; songs are long, so they
/// are lazy clips whose samples are made on a worker thread when first prepared or played.
class Synth {
public:
    static constexpr int kSampleRate = 22050;

    /// The effect's clip, made on first request and shared afterwards.
    static std::shared_ptr<AudioClip> effect(SoundEffect which);
    /// Makes every effect that is not made yet (start-up).
    static void makeAllEffects();
    /// A fresh clip of the effect, not cached.
    static std::shared_ptr<AudioClip> synthesize(SoundEffect which);
    static std::string_view effectName(SoundEffect which);
    static bool isLoop(SoundEffect which);

    /// The generated songs (lazy clips; lengths are known at once).
    static const std::vector<std::shared_ptr<AudioClip>>& songs();
    /// Drops the cached clips (tests).
    static void resetStatics();
};

} // namespace zelvar
