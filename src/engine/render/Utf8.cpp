/*
 * Converts between UTF-8 and code points one character at a time: decode() loops over next(),
 * encode() over append(). Bad input yields U+FFFD and decoding goes on.
 */
#include "engine/render/Utf8.h"

namespace zelvar {

// Needs i < s.size(), since the lead byte is read unchecked; at least that byte is consumed, so
// decode() always ends.
char32_t Utf8::next(std::string_view s, size_t& i) {
    constexpr char32_t kBad = 0xFFFD;
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t c;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; c = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; c = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; c = b0 & 0x07; }
    else return kBad;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return kBad;
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return kBad; // leave the byte for the next call
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    // Overlong forms, surrogates and values past the last plane are not characters.
    static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum 0x80, so it is refused.
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kBad;
    return c;
}

std::u32string Utf8::decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(next(text, i));
    return out;
}

// Ascending limits pick the shortest form, the one next() accepts.
void Utf8::append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string Utf8::encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) append(out, c);
    return out;
}

} // namespace zelvar
