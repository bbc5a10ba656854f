/*
 * Converts floats and doubles to text and back with std::to_chars and std::from_chars, which
 * ignore the locale, so the decimal separator is a point everywhere.
 */
#include "engine/math/FloatText.h"

#include <charconv>
#include <system_error>

namespace zelvar {

namespace {

template <typename T>
std::string formatShortest(T v) {
    char buf[64];
    // Without a precision argument to_chars picks the shortest exact form.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

template <typename T>
bool parseWhole(std::string_view text, T& out) {
    if (text.empty()) return false;
    T v{};
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character that does not fit, so "1.5x" fails only by the
    // pointer test.
    if (res.ec != std::errc() || res.ptr != end) return false;
    out = v;
    return true;
}

}  // namespace

std::string FloatText::format(float v) { return formatShortest(v); }
std::string FloatText::format(double v) { return formatShortest(v); }
bool FloatText::parse(std::string_view text, float& out) { return parseWhole(text, out); }
bool FloatText::parse(std::string_view text, double& out) { return parseWhole(text, out); }

}  // namespace zelvar
