#pragma once
#include <string>
#include <string_view>

namespace zelvar {

/// UTF-8 text helpers. Malformed bytes decode to U+FFFD each, so bad text still lays out.
class Utf8 {
public:
    static std::u32string decode(std::string_view text);
    static std::string encode(std::u32string_view text);
    static void append(std::string& out, char32_t c);
    /// Reads one code point at text[i] and advances i past it.
    static char32_t next(std::string_view text, size_t& i);
};

} // namespace zelvar
