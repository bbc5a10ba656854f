#pragma once
#include "engine/audio/AudioClip.h"

#include <memory>
#include <vector>

namespace zelvar {

/// A voice as the audio thread plays it.
struct MixVoice {
    std::shared_ptr<const AudioClip> clip;
    /// [clip sample frames]; fractional between samples.
    double position = 0.0;
    float gain = 1.0f;
    /// The gain is ramped from `gain` to this over the next buffer (no clicks on changes).
    float targetGain = 1.0f;
    bool loop = false;
    bool finished = false;
};

/// Sums voices into an output buffer, resampling each clip to the output rate.
class VoiceMixer {
public:
    /// Adds every voice into `out` (interleaved, `channels` 1 or 2, `frames` long) at
    /// `sampleRate` [Hz] and advances the voices. A lazy clip that is not ready yet waits at its
    /// position; a non-looping voice that runs out is marked finished.
    static void mix(std::vector<MixVoice>& voices, float* out, int frames, int channels, int sampleRate);
    /// Holds every sample within -1..1.
    static void clampOutput(float* out, size_t samples);
};

} // namespace zelvar
