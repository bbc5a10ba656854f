/*
 * Holds the playback state of one source and keeps it listed with AudioSystem. Playing, pausing
 * and seeking only change fields here; AudioSystem::update reads them, moves the positions on and
 * builds the voices. The system's list holds raw pointers, so registered_ must match it and a
 * source has to leave the list before it dies.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace zelvar {

AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), volume(o.volume), loop(o.loop), playOnAwake(o.playOnAwake), mute(o.mute),
      outputMixer(o.outputMixer), outputMixerGroup(o.outputMixerGroup) {}

AudioSource::~AudioSource() {
    if (registered_) AudioSystem::unregisterSource(this);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::debug("audio: cannot play a disabled source on '", object() ? object()->name : std::string("?"), "'");
        return;
    }
    if (!clip) return;
    clip->prepare();
    playing_ = true;
    paused_ = false;
    // Makes the next update submit position 0 instead of first adding a frame's time.
    justStarted_ = true;
    position_ = 0.0;
    // A fresh id makes a replay a new voice to the device, which would otherwise carry on the old
    // one.
    voiceId_ = AudioSystem::nextVoiceId();
    if (!registered_) {
        AudioSystem::registerSource(this);
        registered_ = true;
    }
}

void AudioSource::stop() {
    playing_ = paused_ = justStarted_ = false;
    position_ = 0.0;
    oneShots_.clear();
}

void AudioSource::pause() {
    if (playing_) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    oneShot->prepare();
    oneShots_.push_back(OneShot{std::move(oneShot), 0.0, std::max(0.0f, volumeScale), AudioSystem::nextVoiceId(), true});
    if (!registered_) {
        AudioSystem::registerSource(this);
        registered_ = true;
    }
}

void AudioSource::setTime(double seconds) {
    double len = clip ? clip->length() : 0.0;
    position_ = std::clamp(seconds, 0.0, std::max(0.0, len));
    // The SDL device keeps its own running position for a known voice; a changed generation makes
    // it take this one.
    ++generation_;
}

void AudioSource::onEnable() {
    if (!registered_) {
        AudioSystem::registerSource(this);
        registered_ = true;
    }
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
    if (registered_) {
        AudioSystem::unregisterSource(this);
        registered_ = false;
    }
}

} // namespace zelvar
