/*
 * Converts between UTF-8 bytes and code points, with one strict and one lenient way of reading.
 * The strict functions all step through the text with sequenceAt, which reports a bad sequence as
 * length 0, and each decides what that means: fail, return nothing or escape the byte. The lenient
 * path goes through next, which puts U+FFFD in place of bad input and carries on. Writing goes
 * through append, one code point at a time. No state is kept between calls.
 */
#include "engine/platform/Utf8.h"

#include <cstdio>

namespace zelvar {

namespace {

/// Length of the valid sequence at `text[i]` and its code point, or 0 if it is not valid.
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& cp) {
    // The caller must make sure that i is inside the text. On a return of 0, cp may hold a
    // half-built value and must not be used.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2, cp = lead & 0x1f, minimum = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, cp = lead & 0x0f, minimum = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        cp = (cp << 6) | (next & 0x3f);
    }
    // The minimum catches overlong forms: C0 AF would give 0x2F, which fits in one byte and is
    // below 0x80.
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return length;
}

} // namespace

std::size_t Utf8::sequenceLength(std::string_view text, std::size_t at) {
    char32_t cp;
    return at < text.size() ? sequenceAt(text, at, cp) : 0;
}

bool Utf8::isValid(std::string_view text) {
    char32_t cp;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceAt(text, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::optional<std::u32string> Utf8::decode(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so this room is enough for any text.
    out.reserve(text.size());
    char32_t cp;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceAt(text, i, cp);
        if (length == 0) return std::nullopt;
        out.push_back(cp);
        i += length;
    }
    return out;
}

std::string Utf8::escapeInvalid(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t cp;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceAt(text, i, cp);
        if (length == 0) {
            char escaped[5];
            // The cast to unsigned char keeps a byte such as 0xFF from being sign-extended and
            // printed with eight digits. Four characters and the terminator fill the buffer.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += escaped;
            // Moves on by one byte only, so valid text right after a broken lead byte is kept: E2
            // 41 becomes "\xE2A".
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

// Needs i < s.size() on entry. It consumes at least one byte even when the input is bad, which is
// what lets the loop in decodeLenient end.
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
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return kBad;
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return kBad; // leave the byte for the next call
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    // Overlong forms, surrogates and values past the last plane are not characters.
    static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    // The whole sequence has been consumed by now, so an overlong C0 AF yields a single U+FFFD,
    // not two.
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kBad;
    return c;
}

std::u32string Utf8::decodeLenient(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(next(text, i));
    return out;
}

void Utf8::append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The lead byte takes the top bits and each following byte six more: 0x20AC is written as
        // E2 82 AC.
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
