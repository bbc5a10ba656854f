#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvar {

/// Plays a clip from its scene object. The play position advances by unscaled frame time at
/// the end of every frame (AudioSystem), whether or not a device is heard; a non-looping clip
/// stops by itself when it is over. Disabling the source stops it.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    /// 0..1
    float volume = 1.0f;
    bool loop = false;
    /// Starts playing whenever the source becomes enabled.
    bool playOnAwake = false;
    bool mute = false;
    /// The mixer this source plays through (none: straight to the output) and its group there.
    std::shared_ptr<AudioMixer> outputMixer;
    std::string outputMixerGroup = "Master";

    AudioSource() = default;
    /// Copies the settings; the copy does not play until told to.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    /// Plays the clip from the start. Ignored (with a debug line) while disabled or without a clip.
    void play();
    void stop();
    void pause();
    void unPause();
    /// Plays `clip` once on top of whatever plays, at volume × volumeScale.
    void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    /// Playing and not paused.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    /// Play position [s].
    double time() const { return position_; }
    void setTime(double seconds);

    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        double position = 0.0;
        float scale = 1.0f;
        uint64_t id = 0;
        bool justStarted = true;
    };

    bool playing_ = false;
    bool paused_ = false;
    bool justStarted_ = false;
    bool registered_ = false;
    double position_ = 0.0;
    uint64_t voiceId_ = 0;
    uint64_t generation_ = 0;
    std::vector<OneShot> oneShots_;
};

} // namespace zelvar
