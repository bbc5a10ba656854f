/*
 * Answers questions about language, screen size and safe area, plays rumbles and opens web
 * addresses, using SDL for what the system must supply. The functions share one State object,
 * built on first use, in which an override takes priority over the normal answer. No lock guards
 * it, so calls from several threads need outside synchronisation.
 */
#include "engine/platform/Device.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace zelvar {

namespace {
struct State {
    std::optional<std::string> language;
    std::optional<Rect> safeArea;
    int width = 1280, height = 720;
    bool hapticsAllowed = true;
    bool hapticTried = false;
    SDL_Haptic* haptic = nullptr;
    std::function<bool(const std::string&)> opener;
};
State& st() {
    static State s;
    return s;
}

// Scans for a device once: hapticTried is set before the work, so a failed scan is not repeated
// and later calls just report whether a device is held. Devices that cannot rumble are closed
// again.
bool openHaptic(State& s) {
    if (s.hapticTried) return s.haptic != nullptr;
    s.hapticTried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    for (int i = 0; i < SDL_NumHaptics() && !s.haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) s.haptic = h;
        else if (h) SDL_HapticClose(h);
    }
    // Balances the init above when nothing was found; with a device held the subsystem has to stay
    // up.
    if (!s.haptic) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return s.haptic != nullptr;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

std::string Device::languageOfLocale(std::string_view locale) {
    // n counts the leading letters: "pt_BR" gives 2 followed by '_', so the result is "pt";
    // "POSIX" gives 5 and is rejected; "en1" fails on the character after its letters.
    size_t n = 0;
    while (n < locale.size() && std::isalpha(static_cast<unsigned char>(locale[n]))) ++n;
    // Language codes are two or three letters; "C" and "POSIX" say nothing.
    if (n < 2 || n > 3) return "";
    if (n < locale.size() && locale[n] != '_' && locale[n] != '-' && locale[n] != '.' && locale[n] != '@') return "";
    return lower(locale.substr(0, n));
}

std::string Device::systemLanguage() {
    State& s = st();
    if (s.language) return *s.language;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string result;
    // The first locale that yields a code wins. SDL ends the list with an entry whose language is
    // null.
    for (SDL_Locale* l = locales; l && l->language && result.empty(); ++l) result = languageOfLocale(l->language);
    SDL_free(locales);
    return result;
}

void Device::setSystemLanguageOverride(std::optional<std::string> language) { st().language = std::move(language); }

Rect Device::safeArea() {
    const State& s = st();
    return s.safeArea ? *s.safeArea : Rect(0, 0, float(s.width), float(s.height));
}

void Device::setScreenSize(int width, int height) {
    // At least 1, so the full-screen safe area never has a zero side.
    st().width = std::max(1, width);
    st().height = std::max(1, height);
}
int Device::screenWidth() { return st().width; }
int Device::screenHeight() { return st().height; }
void Device::setSafeAreaOverride(std::optional<Rect> area) { st().safeArea = area; }

void Device::vibrate(int milliseconds, int amplitude) {
    State& s = st();
    milliseconds = std::clamp(milliseconds, 1, 5000);
    amplitude = std::clamp(amplitude, 1, 255);
    // The flag is tested first, so with haptics off no device is opened. A failed rumble falls
    // through to the log line.
    if (s.hapticsAllowed && openHaptic(s)) {
        if (SDL_HapticRumblePlay(s.haptic, float(amplitude) / 255.0f, Uint32(milliseconds)) == 0) return;
    }
    Log::debug("vibrate ", milliseconds, " ms");
}

void Device::setHapticsAllowed(bool allowed) { st().hapticsAllowed = allowed; }

bool Device::isOpenableUrl(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '\\') return false;
    std::string head = lower(url.substr(0, std::min<size_t>(url.size(), 8)));
    size_t schemeLength;
    if (head.rfind("https://", 0) == 0) schemeLength = 8;
    else if (head.rfind("http://", 0) == 0) schemeLength = 7;
    else return false;
    std::string_view rest = url.substr(schemeLength);
    // For "a.b:80/x" after the scheme, the authority is "a.b:80" and the host below becomes "a.b".
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // A name before '@' can pass off one site as another.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    // A bracketed IPv6 host has colons of its own, so nothing is cut from it.
    if (host.front() != '[')
        if (size_t colon = host.rfind(':'); colon != std::string_view::npos) host = host.substr(0, colon);
    return !host.empty() && host.front() != '.' && host.front() != '-';
}

bool Device::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        std::string shown = url.substr(0, 200);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        Log::warning("refused to open the address '", shown, "': only http and https addresses are opened");
        return false;
    }
    State& s = st();
    // Comes after the check above, so a replacement opener receives accepted addresses only.
    if (s.opener) return s.opener(url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::warning("could not open '", url, "' (", SDL_GetError(), ")");
        return false;
    }
    return true;
}

void Device::setUrlOpener(std::function<bool(const std::string&)> opener) { st().opener = std::move(opener); }

void Device::resetStatics() {
    State& s = st();
    s.language.reset();
    s.safeArea.reset();
    s.width = 1280;
    s.height = 720;
    s.hapticsAllowed = true;
    s.opener = nullptr;
    // The haptic device stays open: reopening it costs a device scan.
}

} // namespace zelvar
