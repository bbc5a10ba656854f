#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/JsonRecord.h"

#include <array>
#include <memory>
#include <string>

namespace zelvar {
class AudioMixer;
namespace ui {
class Slider;
class Toggle;
} // namespace ui
} // namespace zelvar

namespace ZelvarG {

class Select;

/// The settings profile "/GameSettings/SettingsProfile.txt".
struct SettingsProfile {
    std::string language;
    int graphics_qualitylevel = 0;
    /// 1 for 60 frames per second, anything else 30.
    int runtime_fps = 0;
    /// 0..1
    float sound_musiclevel = 0.0f;
    /// 0..1
    float sound_soundeffectslevel = 0.0f;
    /// Reserved: always written false, never read.
    bool camera_joystick = false;

    ZELVAR_FIELDS(language, graphics_qualitylevel, runtime_fps, sound_musiclevel, sound_soundeffectslevel,
                  camera_joystick)
};

/// The player's settings, shared by every scene, with their controls on the settings screen;
/// applies them to the engine and keeps them in the settings profile. Lives on "SettingsManager".
class SettingsManager : public zelvar::Component {
public:
    static inline bool Music = true;
    /// 0..1
    static inline float MusicVolume = 0.7f;
    static inline bool SFX = true;
    /// 0..1
    static inline float SFXVolume = 0.7f;
    /// Language key of the texts, one of kLanguages or whatever the profile names.
    static inline std::string language = "english";
    /// Graphics quality level 0..5.
    static inline int QualityLevel = 3;

    /// The language keys in selector order.
    static constexpr std::array<const char*, 5> kLanguages{"english", "portuguese", "spanish", "russian",
                                                           "ukrainian"};
    static constexpr const char* kProfile = "/GameSettings/SettingsProfile.txt";

    /// The mixer all sound effects play through; its "volume" follows the effects settings.
    /// Unset at the start: the shared one.
    std::shared_ptr<zelvar::AudioMixer> SoundEffectsMixer;
    zelvar::Ref<zelvar::ui::Slider> MusicVolumeSlider;
    zelvar::Ref<zelvar::ui::Toggle> MusicToggle;
    zelvar::Ref<zelvar::ui::Slider> SFXVolumeSlider;
    zelvar::Ref<zelvar::ui::Toggle> SFXToggle;
    /// Frame-rate choice: 1 for 60 frames per second, anything else 30.
    int fps = 0;
    zelvar::Ref<Select> Quality;
    zelvar::Ref<Select> FramesPerSecond;
    zelvar::Ref<Select> LanguageSelector;

    /// QualityLevel = level; applied by the next Apply.
    void SetQuality(int level);
    /// QualityLevel = level, applied at once and saved.
    void SetQualityInt(int level);
    void SetFPS(int value);
    /// Positions 0..4 pick the language of kLanguages; others change nothing.
    void SetLanguage(int position);
    void SetMusicActive(bool on);
    /// 0..1, saved.
    void SetMusicLevel(float level);
    /// Off silences the effects at once; saved.
    void SetSFXActive(bool on);
    /// 0..1, heard at once and saved.
    void SetSFXLevel(float level);
    /// Quality and frame rate to the engine, then SaveSettings.
    void Apply();
    /// Writes the profile from the current settings, replacing the file.
    void SaveSettings();
    /// Loads the profile into the settings and the controls (writing it first when there is none);
    /// a profile that cannot be read leaves everything as it was. False in that case.
    bool ReadSettings();

    /// The effects mixer level for the current settings [dB].
    static float effectsLevelDb();
    /// One effects mixer for the whole run, with "volume" exposed.
    static const std::shared_ptr<zelvar::AudioMixer>& sharedEffectsMixer();
    /// The language key the device's preferred language maps to ("english" for the rest).
    static std::string languageForDevice();
    /// Position of a key in kLanguages; 0 for a key not there.
    static int languagePosition(const std::string& key);

    void start() override;
    void update() override;

    static void resetStatics();

private:
    void setMixerDb(float db);
};

} // namespace ZelvarG
