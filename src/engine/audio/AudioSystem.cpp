/*
 * Owns the current output device and the list of registered sources, and turns source state into
 * voices. On each update it clears the voice list, advances the clip and one-shots of each source,
 * and submits those still running. Sources add and remove themselves through the private register
 * calls; the list does not own them. The device pointer is never left null between calls, because
 * the null device fills in whenever there is no other.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace zelvar {

namespace {
struct AudioHook : FrameHook {
    void render(Scene&) override { AudioSystem::update(Time::unscaledDeltaTime); }
};

struct State {
    std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>();
    std::vector<AudioSource*> sources;
    std::vector<AudioVoice> voices;
    uint64_t nextId = 1;
    bool warned = false;
};

// Never destroyed: sources of scenes torn down at exit still unregister themselves.
State& st() {
    static State* s = new State;
    return *s;
}

// Half a sample at 22 kHz: frame times summed in float land a hair short of the clip's end.
constexpr double kEndSlack = 1e-6;

// Moves a playback on by dt; false when a non-looping one is over.
bool advance(double& position, bool& justStarted, double dt, double length, bool loop) {
    // The first update after a start leaves the position alone, so the opening of the clip is not
    // skipped.
    if (justStarted) justStarted = false;
    else position += dt;
    if (position + kEndSlack < length) return true;
    if (!loop || length <= 0.0) return false;
    // Keeps the overshoot so loops stay in time: with length 2.0, 1.9 plus a step of 0.25 gives
    // 2.15 and wraps to 0.15.
    position = std::fmod(position, length);
    // A position just short of the end, such as 1.9999995 of 2.0, passes through fmod unchanged
    // and restarts at 0 here.
    if (position + kEndSlack >= length) position = 0.0;
    return true;
}
} // namespace

void AudioSystem::init(AudioBackend backend) {
    State& s = st();
    s.device.reset(); // an old SDL device closes before a new one opens
    if (backend != AudioBackend::Null) {
        std::string error;
        if (auto d = SdlAudioDevice::open(error)) {
            Log::info("audio: SDL output at ", d->sampleRate(), " Hz");
            s.device = std::move(d);
            return;
        }
        if (!s.warned) {
            s.warned = true;
            Log::warning("audio: no sound device (", error, "); playing silently");
        }
    }
    s.device = std::make_unique<NullAudioDevice>();
}

void AudioSystem::shutdown() { st().device = std::make_unique<NullAudioDevice>(); }

AudioDevice& AudioSystem::device() { return *st().device; }

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
    st().device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void AudioSystem::update(float dt) {
    State& s = st();
    s.voices.clear();
    const double step = std::max(0.0, double(dt));
    for (AudioSource* src : s.sources) {
        float mixGain = src->outputMixer ? src->outputMixer->groupGain(src->outputMixerGroup) : 1.0f;
        // A muted source still advances and submits voices at gain 0, so unmuting picks it up
        // where it would have been.
        float gain = src->mute ? 0.0f : MathUtil::clamp01(src->volume) * mixGain;
        if (src->playing_ && !src->paused_) {
            if (!src->clip) {
                src->stop();
            } else if (!advance(src->position_, src->justStarted_, step, src->clip->length(), src->loop)) {
                // Does not call stop(), which would also clear the one-shots still sounding on
                // this source.
                src->playing_ = false;
                src->position_ = 0.0;
            } else {
                s.voices.push_back(AudioVoice{src->voiceId_, src->generation_, src->clip, src->position_, gain, src->loop});
            }
        }
        auto& shots = src->oneShots_;
        // The index moves on only when a shot is kept, since erase shifts the next one into its
        // place.
        for (size_t i = 0; i < shots.size();) {
            auto& o = shots[i];
            if (!advance(o.position, o.justStarted, step, o.clip->length(), false)) {
                shots.erase(shots.begin() + long(i));
                continue;
            }
            // One-shots cannot be seeked, so their generation stays 0 and the id alone identifies
            // them. They lie outside the paused check and keep running while the clip is paused.
            s.voices.push_back(AudioVoice{o.id, 0, o.clip, o.position, gain * o.scale, false});
            ++i;
        }
    }
    s.device->submit(s.voices);
}

FrameHook& AudioSystem::frameHook() {
    static AudioHook hook;
    return hook;
}

size_t AudioSystem::sourceCount() { return st().sources.size(); }

void AudioSystem::resetStatics() {
    State& s = st();
    s.device = std::make_unique<NullAudioDevice>();
    // Sources may outlive the reset; with the flag left set they would skip registering on their
    // next play.
    for (AudioSource* src : s.sources) src->registered_ = false;
    s.sources.clear();
    s.voices.clear();
    s.nextId = 1;
    s.warned = false;
}

void AudioSystem::registerSource(AudioSource* source) {
    auto& v = st().sources;
    if (std::find(v.begin(), v.end(), source) == v.end()) v.push_back(source);
}

void AudioSystem::unregisterSource(AudioSource* source) { std::erase(st().sources, source); }

uint64_t AudioSystem::nextVoiceId() { return st().nextId++; }

} // namespace zelvar
