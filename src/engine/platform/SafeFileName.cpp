/*
 * Decides whether a typed name can serve as a file name, stopping at the first rule it breaks and
 * handing back a sentence about that rule. Checks on the raw bytes come first, then the name is
 * decoded and its code points are tested one by one, and last come the rules about its ends and
 * about device names. Nothing is trimmed or repaired and no state is kept, so the caller must use
 * the name exactly as it was checked.
 */
#include "engine/platform/SafeFileName.h"

#include "engine/platform/Utf8.h"

namespace zelvar {

namespace {

bool refuse(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return false;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

/// Embeddings, overrides and isolates reorder the text around them, so a name could show as
/// something else than it is ("evil\u202Eblud.build" reads "evildliub.build").
bool isBidiControl(char32_t c) { return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069); }

bool isBlank(char32_t c) {
    return c == ' ' || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200b) || c == 0x202f ||
           c == 0x205f || c == 0x3000 || c == 0xfeff;
}

// Changes ASCII letters only, so bytes of longer UTF-8 sequences pass through untouched and the
// locale plays no part.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// Windows opens a device instead of a file for these, whatever the extension.
bool isReservedDeviceName(std::string_view name) {
    // Only the part before the first dot counts: "con .tar.gz" gives "con ", which loses its
    // trailing space below and then matches CON.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    std::string upper;
    for (char c : stem) upper += asciiUpper(c);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$")
        return true;
    if (upper.size() < 4) return false;
    const std::string_view head = std::string_view(upper).substr(0, 3);
    if (head != "COM" && head != "LPT") return false;
    // The rest is compared as bytes because a superscript digit takes two of them in UTF-8; "COM1"
    // matches, "COM10" does not.
    const std::string_view digit = std::string_view(upper).substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\u00b9" ||
           digit == "\u00b2" || digit == "\u00b3";
}

} // namespace

bool SafeFileName::check(std::string_view name, std::string* reason) {
    if (name.empty()) return refuse(reason, "The name is empty.");
    if (name.size() > kMaxBytes) return refuse(reason, "The name is too long.");
    const auto codePoints = Utf8::decode(name);
    if (!codePoints) return refuse(reason, "The name is not valid text.");

    bool allBlank = true;
    for (char32_t c : *codePoints) {
        if (isControl(c)) return refuse(reason, "The name contains a control character.");
        if (isBidiControl(c)) return refuse(reason, "The name contains a text-direction character.");
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            return refuse(reason, std::string("The name must not contain ") + static_cast<char>(c) + ".");
        if (!isBlank(c)) allBlank = false;
    }
    if (allBlank) return refuse(reason, "The name is empty.");
    if (name == "." || name == "..") return refuse(reason, "The name must not be only dots.");
    // A non-empty name that decoded has at least one code point, so front and back exist here.
    if (isBlank(codePoints->front()) || isBlank(codePoints->back()))
        return refuse(reason, "The name must not start or end with a space.");
    if (name.front() == '.' || name.back() == '.')
        return refuse(reason, "The name must not start or end with a dot.");
    if (isReservedDeviceName(name)) return refuse(reason, "This name is reserved by the system.");
    return true;
}

} // namespace zelvar
