#include "engine/platform/Utf8.h"

#include <cstdio>

namespace zelvar {

namespace {

/// Length of the valid sequence at `text[i]` and its code point, or 0 if it is not valid.
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& cp) {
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
        cp = (cp << 6) | (next & 0x3f);
    }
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
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += escaped;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

} // namespace zelvar
