#pragma once
#include "engine/audio/AudioDevice.h"

namespace zelvar {

/// No output: headless runs, tests, and machines without a sound device.
class NullAudioDevice : public AudioDevice {
public:
    const char* name() const override { return "null"; }
    int sampleRate() const override { return 44100; }
    void submit(const std::vector<AudioVoice>& voices) override { last_ = voices; }
    /// What the last frame asked to hear.
    const std::vector<AudioVoice>& lastSubmitted() const { return last_; }

private:
    std::vector<AudioVoice> last_;
};

} // namespace zelvar
