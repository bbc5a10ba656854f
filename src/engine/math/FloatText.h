#pragma once

#include <string>
#include <string_view>

namespace zelvar {

/// Numbers as text that read back exactly: the shortest form that parses to the same value.
struct FloatText {
    static std::string format(float v);
    static std::string format(double v);
    /// Reads the whole of text as a number ("inf" and "nan" included); false on anything else,
    /// including values outside the float range. out is left unchanged on failure.
    static bool parse(std::string_view text, float& out);
    static bool parse(std::string_view text, double& out);
};

}  // namespace zelvar
