#include "shell/RandomSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

// The particle emitter comes with the renderer; until it is part of the build no object has one.
#if __has_include("engine/render/ParticleEmitter.h")
#include "engine/render/ParticleEmitter.h"
#define ZELVAR_HAVE_PARTICLE_EMITTER 1
#endif

namespace ZelvarG {

bool RandomSound::carriesParticleEmitter(const zelvar::SceneObject& object) {
#ifdef ZELVAR_HAVE_PARTICLE_EMITTER
    return object.getComponent<zelvar::ParticleEmitter>() != nullptr;
#else
    (void)object;
    return false;
#endif
}

void RandomSound::start() {
    Play2();
    if (carriesParticleEmitter(*object())) invoke(6.0, [this] { DestroyItself(); });
}

void RandomSound::Play2() {
    auto* source = getComponent<zelvar::AudioSource>();
    if (!source || Song.empty()) {
        zelvar::Log::debug("RandomSound on '", object()->name, "': no source or no clips");
        return;
    }
    source->clip = Song[size_t(zelvar::Random::rangeInt(0, int(Song.size())))];
    source->play();
}

void RandomSound::Stop2() {
    if (auto* source = getComponent<zelvar::AudioSource>()) source->stop();
}

void RandomSound::Deactivate() { object()->setActive(false); }

void RandomSound::DestroyItself() { scene()->destroy(object()); }

} // namespace ZelvarG
