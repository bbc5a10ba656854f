#pragma once

namespace ZelvarG {

/// The player's settings, shared by every scene. Only the sound levels for now; the settings
/// screen, the profile file and the other settings join them later.
struct SettingsManager {
    static inline bool Music = true;
    /// 0..1
    static inline float MusicVolume = 0.7f;
    static inline bool SFX = true;
    /// 0..1
    static inline float SFXVolume = 0.7f;

    static void resetStatics() {
        Music = true;
        MusicVolume = 0.7f;
        SFX = true;
        SFXVolume = 0.7f;
    }
};

} // namespace ZelvarG
