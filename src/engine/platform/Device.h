#pragma once
#include "engine/math/Rect.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvar {

/// What the game asks of the device it runs on.
class Device {
public:
    /// The user's preferred language as a lowercase ISO 639 code ("en", "pt", "es", "ru", "uk",
    /// "fr", ...), from SDL's preferred locales; "" when unknown.
    static std::string systemLanguage();
    /// Replaces the answer of systemLanguage (tests); nullopt asks the system again.
    static void setSystemLanguageOverride(std::optional<std::string> language);
    /// The language code of a locale name such as "pt_BR", "en-US" or "uk"; "" when it has none.
    static std::string languageOfLocale(std::string_view locale);

    /// The part of the screen not covered by notches or rounded corners [px, from the bottom left].
    /// On a desktop the whole screen.
    static Rect safeArea();
    /// The screen (window drawable) size [px]; set by the App.
    static void setScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();
    /// Replaces the safe area (to try a phone's layout on a desktop); nullopt: the whole screen.
    static void setSafeAreaOverride(std::optional<Rect> area);

    /// A short buzz: a rumble where a haptic device exists, otherwise the debug line
    /// "vibrate <ms> ms". Amplitude on the 1..255 scale phones use.
    static void vibrate(int milliseconds = 50, int amplitude = 25);
    /// Tests keep vibration to the log line.
    static void setHapticsAllowed(bool allowed);

    /// Whether openUrl would open this address: an absolute http or https address with a host,
    /// without spaces, control characters, backslashes or user names.
    static bool isOpenableUrl(std::string_view url);
    /// Opens a web address in the user's browser; anything but http(s) is refused with a log line.
    static bool openUrl(const std::string& url);
    /// Replaces the browser call (tests); an empty function restores it.
    static void setUrlOpener(std::function<bool(const std::string&)> opener);

    static void resetStatics();
};

} // namespace zelvar
