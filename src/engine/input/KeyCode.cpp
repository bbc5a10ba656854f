/*
 * Translates between key codes and the names scripts use, through one table indexed by the enum's
 * value. keyName() reads the table directly, while parseKeyCode() tries single digits, then
 * aliases, then the table, so every nonempty name the table yields parses back to its key.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace zelvar {

namespace {
// The order must follow KeyCode exactly. A name left out shifts the ones after it and leaves an
// empty entry at the end, which still compiles.
constexpr std::array<std::string_view, size_t(KeyCode::Count)> kNames = {
    "", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5",
    "Alpha6", "Alpha7", "Alpha8", "Alpha9", "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Space", "Escape", "Return", "Backspace", "Tab", "Delete", "LeftShift", "RightShift",
    "LeftControl", "RightControl", "LeftAlt", "RightAlt", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
    "F8", "F9", "F10", "F11", "F12", "KeypadPlus", "KeypadMinus", "KeypadEnter", "Period", "Comma"};

// The cast matters because std::tolower is undefined for negative char values other than EOF.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

std::string_view keyName(KeyCode key) {
    auto i = size_t(key);
    // A negative value becomes a huge index and gives the empty name too.
    return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<KeyCode> parseKeyCode(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // "7" gives Alpha0 + 7, which is Alpha7.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return KeyCode(int(KeyCode::Alpha0) + (name[0] - '0'));
    static constexpr std::pair<std::string_view, KeyCode> kAliases[] = {
        {"Up", KeyCode::UpArrow}, {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow},
        {"Right", KeyCode::RightArrow}, {"Enter", KeyCode::Return}};
    for (const auto& [alias, key] : kAliases)
        if (equalNoCase(alias, name)) return key;
    // Starts past None, so that key is never a result.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (equalNoCase(kNames[i], name)) return KeyCode(int(i));
    return std::nullopt;
}

} // namespace zelvar
