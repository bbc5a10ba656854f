#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

/// A tree of groups that sources play through, each with a level in decibels.
///
/// Every mixer has the group "Master"; a source's gain is multiplied by the gain of its group
/// and of every group above it. Levels are read and set through named parameters, as a game's
/// settings screen does: the parameter "volume" stands for the Master level unless exposed
/// otherwise. At −80 dB or below a group is silent.
class AudioMixer {
public:
    static constexpr float kSilenceDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    explicit AudioMixer(std::string name = "Mixer");
    /// A mixer with "Master", and "Music" and "SFX" below it.
    static std::shared_ptr<AudioMixer> makeStandard(std::string name = "Mixer");

    const std::string& name() const { return name_; }
    /// Adds a group below `parent` (Master when empty or unknown); false if the name is taken.
    bool addGroup(const std::string& name, const std::string& parent = "Master");
    bool hasGroup(std::string_view name) const;
    std::vector<std::string> groupNames() const;

    /// Makes the parameter `parameter` set and read the level of `group`.
    bool exposeParameter(const std::string& parameter, const std::string& group);
    /// Sets an exposed level [dB], held within [kSilenceDb, kMaxDb]; false for an unknown name.
    bool setFloat(std::string_view parameter, float db);
    /// Reads an exposed level [dB]; false for an unknown name.
    bool getFloat(std::string_view parameter, float& db) const;

    void setGroupVolumeDb(std::string_view group, float db);
    /// [dB]; 0 for an unknown group.
    float groupVolumeDb(std::string_view group) const;
    /// The linear gain a source in `group` gets from the mixer: the product down from Master.
    /// An unknown group plays through Master.
    float groupGain(std::string_view group) const;

    /// 10^(dB/20), and exactly 0 at or below kSilenceDb.
    static float gainFromDb(float db);

private:
    struct Group {
        std::string name;
        int parent = -1;
        float db = 0.0f;
    };
    struct Parameter {
        std::string name;
        int group = 0;
    };
    int indexOf(std::string_view group) const;

    std::string name_;
    std::vector<Group> groups_;
    std::vector<Parameter> parameters_;
};

} // namespace zelvar
