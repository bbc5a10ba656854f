/*
 * Connects the frame's voice list to SDL's audio callback, which runs on its own thread. submit()
 * matches incoming voices to the ones already playing and swaps the new list in under the device
 * lock; the callback then mixes that list through render(). Once a voice is running, its position
 * here is independent of the one AudioSource keeps.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace zelvar {

namespace {
void callback(void* user, Uint8* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(user);
    std::memset(stream, 0, size_t(bytes));
    // One stereo float frame is 8 bytes, so a stream of 8192 bytes asks for 1024 frames.
    device->render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}
} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error, int sampleRate, int bufferFrames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(std::clamp(bufferFrames, 128, 8192));
    want.callback = callback;
    want.userdata = d.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // The subsystem is released here because the destructor skips its cleanup while device_ is 0;
    // SDL counts each init and needs one matching quit.
    if (d->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    d->rate_ = have.freq;
    d->channels_ = have.channels;
    // SDL opens devices paused, so the callback first runs after rate_ and channels_ are set.
    SDL_PauseAudioDevice(d->device_, 0);
    return d;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0 && SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_CloseAudioDevice(device_); // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::submit(const std::vector<AudioVoice>& voices) {
    std::vector<MixVoice> next;
    std::vector<Key> nextKeys;
    next.reserve(voices.size());
    nextKeys.reserve(voices.size());
    SDL_LockAudioDevice(device_);
    for (const AudioVoice& v : voices) {
        auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.id == v.id; });
        if (it != keys_.end() && it->generation == v.generation) {
            // A known voice keeps its own position and current gain, and only gets a new target.
            // Taking v.position instead would make the sound jump at each frame.
            MixVoice m = voices_[size_t(it - keys_.begin())];
            m.targetGain = v.gain;
            m.loop = v.loop;
            next.push_back(std::move(m));
        } else {
            MixVoice m;
            m.clip = v.clip;
            // Seconds become frames at the clip's own rate: 0.5 s of a 22050 Hz clip is 11025.
            m.position = v.clip ? v.position * v.clip->sampleRate() : 0.0;
            m.gain = m.targetGain = v.gain;
            m.loop = v.loop;
            next.push_back(std::move(m));
        }
        // Pushed once per voice in both branches, since keys_ and voices_ are matched by index.
        nextKeys.push_back(Key{v.id, v.generation});
    }
    voices_.swap(next);
    keys_.swap(nextKeys);
    SDL_UnlockAudioDevice(device_);
    // `next` now holds the old voices; their clips are released here, not on the audio thread.
}

void SdlAudioDevice::render(float* out, int frames) {
    VoiceMixer::mix(voices_, out, frames, channels_, rate_);
    VoiceMixer::clampOutput(out, size_t(frames) * size_t(channels_));
    rendered_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

} // namespace zelvar
