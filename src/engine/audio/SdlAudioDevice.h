#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/audio/VoiceMixer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvar {

/// Sound through SDL's default output device: 32-bit float stereo, mixed in SDL's callback.
class SdlAudioDevice : public AudioDevice {
public:
    /// nullptr, with SDL's reason in `error`, when no output can be opened.
    static std::unique_ptr<SdlAudioDevice> open(std::string& error, int sampleRate = 44100, int bufferFrames = 1024);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    const char* name() const override { return "sdl"; }
    int sampleRate() const override { return rate_; }
    void submit(const std::vector<AudioVoice>& voices) override;
    /// Sample frames the callback has produced so far.
    uint64_t framesRendered() const { return rendered_.load(std::memory_order_relaxed); }
    /// The callback's work: fills `out` (interleaved stereo) with the current voices.
    void render(float* out, int frames);

private:
    struct Key {
        uint64_t id = 0, generation = 0;
    };
    SdlAudioDevice() = default;

    uint32_t device_ = 0;
    int rate_ = 44100;
    int channels_ = 2;
    std::vector<MixVoice> voices_; // guarded by SDL's device lock
    std::vector<Key> keys_;
    std::atomic<uint64_t> rendered_{0};
};

} // namespace zelvar
