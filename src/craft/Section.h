#pragma once
#include <vector>

namespace ZelvarG {

/// One connected group of parts: the ids of its parts. Never stored in a file.
struct Section {
    std::vector<int> id;
};

} // namespace ZelvarG
