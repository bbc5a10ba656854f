/*
 * Holds the player's settings, keeps them in a profile file and passes them to the app, the
 * effects mixer and the controls. At the start a missing profile is first written with values
 * suited to the device; ReadSettings then fills the fields and controls, and Apply puts quality
 * and frame rate into effect. Some setters only change a field and wait for Apply, while others
 * save at once. The effects volume is recomputed every frame from the current fields.
 */
#include "shell/SettingsManager.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "shell/CallScene.h"
#include "shell/Select.h"
#include "shell/TranslationManager.h"

#include <algorithm>

namespace ZelvarG {

namespace {

float level01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

// Puts the settings listed here back to fixed values; fps is not among them.
void SettingsManager::resetStatics() {
    Music = true;
    MusicVolume = 0.7f;
    SFX = true;
    SFXVolume = 0.7f;
    language = "english";
    QualityLevel = 3;
    sharedEffectsMixer()->setFloat("volume", 0.0f);
}

// Created on the first call and shared from then on, so the sources that RandomSound routes here
// and a manager without a mixer of its own work on the same one.
const std::shared_ptr<zelvar::AudioMixer>& SettingsManager::sharedEffectsMixer() {
    static const std::shared_ptr<zelvar::AudioMixer> mixer = [] {
        auto m = std::make_shared<zelvar::AudioMixer>("SoundEffects");
        m->exposeParameter("volume", "Master");
        return m;
    }();
    return mixer;
}

// The code is compared whole; anything but these four gives english.
std::string SettingsManager::languageForDevice() {
    const std::string code = zelvar::Device::systemLanguage();
    if (code == "pt") return "portuguese";
    if (code == "es") return "spanish";
    if (code == "ru") return "russian";
    if (code == "uk") return "ukrainian";
    return "english";
}

// An unknown key gives 0, the same as the first language, so a caller cannot tell the two apart.
int SettingsManager::languagePosition(const std::string& key) {
    for (size_t i = 0; i < kLanguages.size(); ++i)
        if (key == kLanguages[i]) return int(i);
    return 0;
}

float SettingsManager::effectsLevelDb() {
    if (CallScene::GamePaused || !SFX) return zelvar::AudioMixer::kSilenceDb;
    // Maps 0..1 linearly onto -40..20 dB; a volume of 0.7 gives 2 dB.
    return SFXVolume * 60.0f - 40.0f;
}

void SettingsManager::setMixerDb(float db) {
    if (SoundEffectsMixer) SoundEffectsMixer->setFloat("volume", db);
}

void SettingsManager::start() {
    if (!SoundEffectsMixer) SoundEffectsMixer = sharedEffectsMixer();
    const auto path = zelvar::DataFolder::resolve(kProfile);
    // The values are written out first, so that ReadSettings below loads them like any saved
    // profile.
    if (path && !zelvar::Files::exists(*path)) {
        language = languageForDevice();
        QualityLevel = zelvar::QualitySettings::recommendedLevel();
        SaveSettings();
    }
    // Apply also saves, so a failed read skips it and leaves the unreadable file alone at this
    // point.
    if (ReadSettings()) Apply();
}

// Polled every frame, so a change of CallScene::GamePaused is heard without anyone notifying this
// class.
void SettingsManager::update() { setMixerDb(effectsLevelDb()); }

void SettingsManager::SaveSettings() {
    SettingsProfile profile;
    profile.language = language;
    profile.graphics_qualitylevel = QualityLevel;
    profile.runtime_fps = fps;
    profile.sound_musiclevel = MusicVolume;
    profile.sound_soundeffectslevel = SFXVolume;
    profile.camera_joystick = false;

    std::string error;
    const auto path = zelvar::DataFolder::resolve(kProfile, &error);
    // Comes before the save so that the profile's folder is there to write into.
    if (path) zelvar::Files::createFolder(path->parent_path());
    // A profile that cannot be read is kept aside, not replaced: it may be the player's edit.
    if (path && zelvar::Files::isFile(*path)) {
        // Loaded only to learn whether the existing file can be read; its values are dropped.
        SettingsProfile old;
        std::string why;
        if (!zelvar::JsonRecord::loadFile(*path, old, why)) zelvar::Files::keepAside(*path, why);
    }
    if (!path || !zelvar::JsonRecord::saveFile(*path, profile, error))
        zelvar::Log::error("SettingsManager: could not save the settings: ", error);
}

bool SettingsManager::ReadSettings() {
    std::string error;
    const auto path = zelvar::DataFolder::resolve(kProfile, &error);
    if (!path) {
        zelvar::Log::error("SettingsManager: ", error);
        return false;
    }
    // With no file, the current values are written out and count as read; the controls are not
    // touched on this path.
    if (!zelvar::Files::exists(*path)) {
        SaveSettings();
        return true;
    }
    // Loading into a separate record means that a failed read changes none of the fields.
    SettingsProfile profile;
    if (!zelvar::JsonRecord::loadFile(*path, profile, error)) {
        zelvar::Log::warning("SettingsManager: settings left as they were: ", error);
        return false;
    }
    // Levels and quality outside their ranges (a hand-edited file) are held to them.
    profile.sound_musiclevel = level01(profile.sound_musiclevel);
    profile.sound_soundeffectslevel = level01(profile.sound_soundeffectslevel);
    profile.graphics_qualitylevel = std::clamp(profile.graphics_qualitylevel, 0, zelvar::QualitySettings::kLevelCount - 1);

    // The switches are not stored; the controls show the state this run has.
    if (MusicVolumeSlider) MusicVolumeSlider->setValueWithoutNotify(profile.sound_musiclevel);
    // A notifying setter could call back into the level setters, which save the profile while
    // other fields still hold their old values.
    if (SFXVolumeSlider) SFXVolumeSlider->setValueWithoutNotify(profile.sound_soundeffectslevel);
    if (MusicToggle) MusicToggle->setIsOnWithoutNotify(Music);
    if (SFXToggle) SFXToggle->setIsOnWithoutNotify(SFX);
    // Written straight to the selector's value, since its SetValue would send the choice back to
    // this manager.
    if (FramesPerSecond) FramesPerSecond->value = profile.runtime_fps;
    if (Quality) Quality->value = profile.graphics_qualitylevel;
    MusicVolume = profile.sound_musiclevel;
    SFXVolume = profile.sound_soundeffectslevel;
    QualityLevel = profile.graphics_qualitylevel;
    fps = profile.runtime_fps;
    language = profile.language;

    const int position = languagePosition(language);
    if (LanguageSelector) LanguageSelector->value = position;
    // Skipped for position 0, which stands for the first language as well as for an unknown key.
    if (position != 0) TranslationManager::TranslateGame();
    return true;
}

void SettingsManager::Apply() {
    // The selector takes precedence over the field when there is one; ReadSettings and
    // SetQualityInt set both to the same level.
    zelvar::App::setQualityLevel(Quality ? Quality->value : QualityLevel);
    // Only 1 selects 60 frames per second; every other value, such as 7, gives 30.
    zelvar::App::setTargetFrameRate(fps == 1 ? 60 : 30);
    SaveSettings();
}

// Stores the level without applying or saving it, unlike SetQualityInt, which does both at once.
void SettingsManager::SetQuality(int level) { QualityLevel = level; }

void SettingsManager::SetQualityInt(int level) {
    QualityLevel = level;
    zelvar::App::setQualityLevel(level);
    if (Quality) Quality->value = level;
    SaveSettings();
}

void SettingsManager::SetFPS(int value) { fps = value; }

void SettingsManager::SetLanguage(int position) {
    // A position outside the list leaves the language as it is.
    if (position < 0 || position >= int(kLanguages.size())) return;
    language = kLanguages[size_t(position)];
}

void SettingsManager::SetMusicActive(bool on) {
    Music = on;
    SaveSettings();
}

void SettingsManager::SetMusicLevel(float level) {
    MusicVolume = level;
    SaveSettings();
}

void SettingsManager::SetSFXActive(bool on) {
    SFX = on;
    // Silence takes effect at once, while switching on leaves the level to the next update.
    if (!on) setMixerDb(zelvar::AudioMixer::kSilenceDb);
    SaveSettings();
}

void SettingsManager::SetSFXLevel(float level) {
    SFXVolume = level;
    setMixerDb(level * 80.0f - 80.0f);
    SaveSettings();
}

} // namespace ZelvarG
