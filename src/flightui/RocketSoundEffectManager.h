#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class AudioSource;
}

namespace ZelvarG {

/// The flight's sound sources, on "Spacecrafts"; drives the ocean sound from the focused
/// craft's altitude.
class RocketSoundEffectManager : public zelvar::Component {
public:
    /// Volume driven by the atmosphere forces.
    zelvar::Ref<zelvar::AudioSource> WindSound;
    zelvar::Ref<zelvar::AudioSource> OceanSound;
    zelvar::Ref<zelvar::AudioSource> Engine1Sound;
    zelvar::Ref<zelvar::AudioSource> Engine2Sound;
    zelvar::Ref<zelvar::AudioSource> SplashSound;
    /// The out-of-fuel warning.
    zelvar::Ref<zelvar::AudioSource> BeepWarn;
    zelvar::Ref<zelvar::AudioSource> SonicBoom;

    /// 0.5 at the surface, 0 from 10 m above or below it [m].
    static float OceanVolume(float altitude);

    void update() override;
};

} // namespace ZelvarG
