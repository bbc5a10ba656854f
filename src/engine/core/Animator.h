#pragma once
#include "engine/core/Component.h"

#include <map>
#include <string>
#include <string_view>

namespace zelvar {

/// The parameters of an animation controller: a playback speed and named booleans that game
/// code sets and reads. It plays nothing itself (the engine has no animation clips); code that
/// wants motion reads the parameters or moves objects itself.
class Animator : public Component {
public:
    float speed = 1.0f;

    void setBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
    /// False for a name never set.
    bool getBool(std::string_view name) const;

private:
    std::map<std::string, bool, std::less<>> bools_;
};

} // namespace zelvar
