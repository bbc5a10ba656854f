/*
 * Plays one random clip from Song when the object starts and, if the object carries a particle
 * emitter, schedules its destruction. Play2 can be called again for a new pick, which replaces the
 * clip on the same audio source.
 */
#include "shell/RandomSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include "engine/render/ParticleEmitter.h"
#include "shell/SettingsManager.h"

namespace ZelvarG {

bool RandomSound::carriesParticleEmitter(const zelvar::SceneObject& object) {
    return object.getComponent<zelvar::ParticleEmitter>() != nullptr;
}

void RandomSound::start() {
    Play2();
    // Without an emitter no timer is set here, so the object stays after its sound.
    if (carriesParticleEmitter(*object())) invoke(6.0, [this] { DestroyItself(); });
}

void RandomSound::Play2() {
    auto* source = getComponent<zelvar::AudioSource>();
    if (!source || Song.empty()) {
        zelvar::Log::debug("RandomSound on '", object()->name, "': no source or no clips");
        return;
    }
    // Effects are heard at the player's effects level unless the object routes them elsewhere.
    if (!source->outputMixer) source->outputMixer = SettingsManager::sharedEffectsMixer();
    // The check for an empty list above guarantees at least one clip to pick from.
    source->clip = Song[size_t(zelvar::Random::rangeInt(0, int(Song.size())))];
    source->play();
}

void RandomSound::Stop2() {
    if (auto* source = getComponent<zelvar::AudioSource>()) source->stop();
}

void RandomSound::Deactivate() { object()->setActive(false); }

void RandomSound::DestroyItself() { scene()->destroy(object()); }

} // namespace ZelvarG
