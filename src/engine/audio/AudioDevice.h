#pragma once
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar {

/// One sound to be heard, as the main thread describes it once per frame.
struct AudioVoice {
    /// Stays the same while one playback goes on.
    uint64_t id = 0;
    /// Changes when the play position jumps (a seek), so the device takes `position` again.
    uint64_t generation = 0;
    std::shared_ptr<const AudioClip> clip;
    /// Where the playback stands [s].
    double position = 0.0;
    /// Final linear gain: volume × mixer groups.
    float gain = 1.0f;
    bool loop = false;
};

/// Where the mixed sound goes. The main thread owns every play position; a device only renders
/// what it is told, so game logic never depends on whether sound is heard.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;
    /// Output rate [Hz].
    virtual int sampleRate() const = 0;
    /// The voices to hear from now on; voices left out stop. Main thread, once per frame.
    virtual void submit(const std::vector<AudioVoice>& voices) = 0;
};

} // namespace zelvar
