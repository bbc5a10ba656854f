#include "shell/AudioController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "shell/CallScene.h"
#include "shell/SettingsManager.h"

#include <algorithm>

namespace ZelvarG {

void AudioController::start() {
    Audio = getComponent<zelvar::AudioSource>();
    // Songs take a moment to synthesise; they are ready long before the first one is due.
    for (auto& s : Song)
        if (s) s->prepare();
    invoke(TimeToStart, [this] { ChangeSong(); });
}

void AudioController::ChangeSong() {
    zelvar::AudioSource* audio = Audio.get();
    if (!audio || Song.empty()) {
        zelvar::Log::debug("AudioController: nothing to play");
        return;
    }
    int pick = zelvar::Random::rangeInt(0, int(Song.size()));
    // A list that holds nothing but the current song (the same clip twice) would never let go.
    const bool anotherExists = std::any_of(Song.begin(), Song.end(), [&](const auto& s) { return s != audio->clip; });
    if (Song.size() > 1 && anotherExists)
        while (Song[size_t(pick)] == audio->clip) pick = zelvar::Random::rangeInt(0, int(Song.size()));
    audio->clip = Song[size_t(pick)];
    audio->play();
    double length = audio->clip ? audio->clip->length() : 0.0;
    invoke(length + TimeBetweenSongs, [this] { ChangeSong(); });
}

void AudioController::update() {
    zelvar::AudioSource* audio = Audio.get();
    if (!audio) return;
    if (CallScene::loadScene) {
        if (audio->volume == 0.0f) audio->setEnabled(false);
        else audio->volume = std::max(0.0f, audio->volume - 0.3f * zelvar::Time::deltaTime);
    } else {
        audio->volume = SettingsManager::Music ? DefaultVolume * SettingsManager::MusicVolume : 0.0f;
    }
}

} // namespace ZelvarG
