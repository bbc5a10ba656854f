#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvar {

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
class Utf8 {
public:
    static bool isValid(std::string_view text);
    /// Length of the valid sequence that starts at byte `at` [bytes], 0 if none does.
    static std::size_t sequenceLength(std::string_view text, std::size_t at);
    /// Code points of `text`, or nothing if it is not valid UTF-8.
    static std::optional<std::u32string> decode(std::string_view text);
    /// `text` with every byte that is not part of valid UTF-8 written as "\xNN", so a message
    /// that quotes hostile input stays printable.
    static std::string escapeInvalid(std::string_view text);

    // Lenient forms for text that must lay out whatever it holds: a malformed byte decodes to
    // U+FFFD, so bad text still draws.
    static std::u32string decodeLenient(std::string_view text);
    /// Reads one code point at text[i] (U+FFFD if malformed) and advances i past it.
    static char32_t next(std::string_view text, std::size_t& i);
    static std::string encode(std::u32string_view text);
    static void append(std::string& out, char32_t c);
};

} // namespace zelvar
