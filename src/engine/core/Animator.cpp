/*
 * Reads flags through find, so asking never adds an entry.
 */
#include "engine/core/Animator.h"

namespace zelvar {

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

} // namespace zelvar
