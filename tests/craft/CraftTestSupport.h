#pragma once
// Shared by the craft tests: exact record comparison and whole-file helpers.
#include "engine/platform/JsonRecord.h"
#include "engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace craft_test {

using TempFolder = zelvar::test::TestFolder;

/// Field-by-field equality through the records' field lists, floats compared bit for bit (so
/// -0 and 0 differ and a value that reads back one ulp off is caught). Names the first
/// difference in `where`.
template <class T> bool exactlyEqual(const T& a, const T& b, std::string& where, const std::string& path = "") {
    using zelvar::json_detail::IsVector;
    if constexpr (std::is_same_v<T, float>) {
        if (std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b)) return true;
    } else if constexpr (std::is_same_v<T, double>) {
        if (std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b)) return true;
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
        if (a == b) return true;
    } else if constexpr (IsVector<T>::value) {
        if (a.size() != b.size()) {
            where = path + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " elements";
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!exactlyEqual(a[i], b[i], where, path + "[" + std::to_string(i) + "]")) return false;
        return true;
    } else {
        // Walk both records' fields in step; the visitor is called in declaration order.
        std::vector<const void*> second;
        zelvar::json_detail::visitFields(b, [&](const char*, const auto& field) { second.push_back(&field); });
        std::size_t i = 0;
        bool ok = true;
        zelvar::json_detail::visitFields(a, [&](const char* key, const auto& field) {
            using F = std::remove_cvref_t<decltype(field)>;
            const F& other = *static_cast<const F*>(second[i++]);
            if (ok) ok = exactlyEqual(field, other, where, path.empty() ? key : path + "." + key);
        });
        return ok;
    }
    where = path.empty() ? "value" : path;
    return false;
}

template <class T> ::testing::AssertionResult sameRecord(const T& a, const T& b) {
    std::string where;
    if (exactlyEqual(a, b, where)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "records differ at " << where;
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace craft_test
