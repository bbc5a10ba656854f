#pragma once
// The section search exactly as the rule is worded, lists and all: the reference the tests hold
// the real search to, and the benchmarks' comparison.
#include "craft/SavedRocket.h"

#include <algorithm>
#include <vector>

namespace ZelvarG::test {

inline std::vector<int> sectionsByTheRule(const SavedRocket& sr) {
    const std::size_t n = sr.Parts.size();
    std::vector<int> labels(n, 0);
    std::vector<int> assigned;
    int section = 0;
    const auto has = [](const std::vector<int>& list, int id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    for (std::size_t attempt = 0; attempt < n; ++attempt) {
        if (assigned.size() == n) continue;
        std::vector<int> current;
        bool tookInLastPass = true;
        for (std::size_t pass = 0; pass < n && tookInLastPass; ++pass) {
            tookInLastPass = false;
            for (std::size_t k = 0; k < n; ++k) {
                const Parts& e = sr.Parts[k];
                if (has(assigned, e.id)) continue;
                bool take = current.empty();
                for (int link : e.id_connected) take = take || has(current, link);
                if (!take) continue;
                labels[k] = section;
                current.push_back(e.id);
                assigned.push_back(e.id);
                tookInLastPass = true;
            }
        }
        ++section;
    }
    return labels;
}

} // namespace ZelvarG::test
