/*
 * Keeps a tree of volume groups in a flat list, each group holding a level in decibels and the
 * index of its parent, with the root at index 0. Exposed parameters are names that point at a
 * group, so setting one changes that group's level. The linear gain of a group is the product of
 * the gains from it up to the root.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace zelvar {

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    // The root must stay at index 0: unknown names fall back to that index, and its parent of -1
    // ends the climb in groupGain().
    groups_.push_back(Group{"Master", -1, 0.0f});
    parameters_.push_back(Parameter{"volume", 0});
}

std::shared_ptr<AudioMixer> AudioMixer::makeStandard(std::string name) {
    auto m = std::make_shared<AudioMixer>(std::move(name));
    m->addGroup("Music");
    m->addGroup("SFX");
    return m;
}

int AudioMixer::indexOf(std::string_view group) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == group) return int(i);
    return -1;
}

bool AudioMixer::addGroup(const std::string& name, const std::string& parent) {
    if (name.empty() || indexOf(name) >= 0) return false;
    // An unknown parent gives -1, which max() turns into the root. A parent always precedes its
    // child in the list, so no cycle can form.
    groups_.push_back(Group{name, std::max(0, indexOf(parent)), 0.0f});
    return true;
}

bool AudioMixer::hasGroup(std::string_view name) const { return indexOf(name) >= 0; }

std::vector<std::string> AudioMixer::groupNames() const {
    std::vector<std::string> out;
    for (const auto& g : groups_) out.push_back(g.name);
    return out;
}

bool AudioMixer::exposeParameter(const std::string& parameter, const std::string& group) {
    int g = indexOf(group);
    if (g < 0 || parameter.empty()) return false;
    for (auto& p : parameters_)
        if (p.name == parameter) {
            // A name already exposed is moved to the new group, so names stay unique.
            p.group = g;
            return true;
        }
    parameters_.push_back(Parameter{parameter, g});
    return true;
}

bool AudioMixer::setFloat(std::string_view parameter, float db) {
    for (const auto& p : parameters_)
        if (p.name == parameter) {
            // NaN is handled apart because std::clamp would return it unchanged.
            float v = std::isnan(db) ? kSilenceDb : std::clamp(db, kSilenceDb, kMaxDb);
            groups_[size_t(p.group)].db = v;
            return true;
        }
    return false;
}

bool AudioMixer::getFloat(std::string_view parameter, float& db) const {
    for (const auto& p : parameters_)
        if (p.name == parameter) {
            db = groups_[size_t(p.group)].db;
            return true;
        }
    return false;
}

void AudioMixer::setGroupVolumeDb(std::string_view group, float db) {
    int g = indexOf(group);
    if (g >= 0) groups_[size_t(g)].db = std::isnan(db) ? kSilenceDb : std::clamp(db, kSilenceDb, kMaxDb);
}

float AudioMixer::groupVolumeDb(std::string_view group) const {
    int g = indexOf(group);
    // An unknown group reads as 0 dB, just like one at full level; hasGroup() tells them apart.
    return g >= 0 ? groups_[size_t(g)].db : 0.0f;
}

float AudioMixer::groupGain(std::string_view group) const {
    int g = std::max(0, indexOf(group));
    float gain = 1.0f;
    // Gains multiply where decibels add: a 20 dB group (gain 10) under a root at 20 dB gives 100.
    for (; g >= 0; g = groups_[size_t(g)].parent) gain *= gainFromDb(groups_[size_t(g)].db);
    return gain;
}

float AudioMixer::gainFromDb(float db) {
    if (!(db > kSilenceDb)) return 0.0f; // NaN too
    return std::pow(10.0f, db / 20.0f);
}

} // namespace zelvar
