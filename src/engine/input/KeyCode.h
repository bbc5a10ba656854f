#pragma once
#include <optional>
#include <string_view>

namespace zelvar {

/// The keys the game reads, independent of the platform's key codes.
enum class KeyCode : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Escape, Return, Backspace, Tab, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    KeypadPlus, KeypadMinus, KeypadEnter,
    Period, Comma,
    Count
};

/// The name scripts use for the key ("A", "Alpha1", "LeftShift", "F5"); "" for None.
std::string_view keyName(KeyCode key);
/// Reads a key name, ignoring case; single digits ("1") and "Up"/"Down"/"Left"/"Right" are accepted too.
std::optional<KeyCode> parseKeyCode(std::string_view name);

} // namespace zelvar
