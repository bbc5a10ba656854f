/*
 * Picks the folder the game writes into and turns game paths into real paths below it. path()
 * chooses the folder on first use and caches the answer; set() and reset() drop that cache, so the
 * next path() chooses again. resolve() checks a game path as text, then builds on what path()
 * returns. One mutex guards both the explicit folder and the cached one.
 */
#include "engine/platform/DataFolder.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace zelvar {

namespace fs = std::filesystem;

namespace {

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

fs::path& explicitFolder() {
    static fs::path folder;
    return folder;
}

std::optional<fs::path>& resolvedFolder() {
    static std::optional<fs::path> folder;
    return folder;
}

// Returns an empty path when SDL fails; path() then returns without caching, so a later call asks
// SDL again.
fs::path platformPreferenceFolder() {
    // An empty organisation keeps the folder one level deep: ~/.local/share/Zelvar/.
    char* pref = SDL_GetPrefPath("", "Zelvar");
    if (!pref) {
        Log::error("DataFolder: no preference folder from SDL: ", SDL_GetError());
        return {};
    }
    fs::path folder(pref);
    SDL_free(pref);
    return folder;
}

fs::path absoluteOf(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

} // namespace

void DataFolder::set(const fs::path& path) {
    std::lock_guard guard(lock());
    explicitFolder() = path;
    resolvedFolder().reset();
}

fs::path DataFolder::path() {
    std::lock_guard guard(lock());
    if (resolvedFolder()) {
        // Someone may have deleted it since; writes below it would all fail.
        if (!Files::isDirectory(*resolvedFolder())) {
            if (auto created = Files::createFolder(*resolvedFolder()); !created) Log::error("DataFolder: ", created.error);
        }
        return *resolvedFolder();
    }

    fs::path chosen;
    if (!explicitFolder().empty()) {
        chosen = explicitFolder();
    } else if (const char* env = std::getenv(kEnvironmentVariable); env && *env) {
        chosen = env;
    } else {
        chosen = platformPreferenceFolder();
    }
    if (chosen.empty()) return {};
    // Made absolute before caching, so a later change of working directory does not move the
    // folder.
    chosen = absoluteOf(chosen);
    // "a/b/" normalises to "a/b/" with an empty last element; drop it so joins stay clean.
    if (!chosen.has_filename() && chosen.has_parent_path() && chosen != chosen.root_path())
        chosen = chosen.parent_path();
    if (auto created = Files::createFolder(chosen); !created)
        Log::error("DataFolder: ", created.error);
    Log::debug("DataFolder: ", chosen.string());
    // Cached even when creation failed: later calls take the branch at the top, which tries to
    // create it again.
    resolvedFolder() = chosen;
    return chosen;
}

std::optional<fs::path> DataFolder::resolve(std::string_view gamePath, std::string* error) {
    const auto refuse = [&](std::string_view why) -> std::optional<fs::path> {
        std::string message = "DataFolder: refused path \"" + std::string(gamePath) + "\": " + std::string(why);
        Log::error(message);
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (gamePath.empty() || gamePath.front() != '/') return refuse("it must start with '/'");
    if (gamePath.find('\0') != std::string_view::npos) return refuse("it contains a NUL character");
    if (gamePath.find('\\') != std::string_view::npos) return refuse("it contains a backslash");

    // path() locks the mutex itself and std::mutex is not recursive, so this function must not
    // hold it here.
    fs::path result = path();
    if (result.empty()) return refuse("there is no data folder");
    // Starts after the leading '/': "/a//./b" splits into "a", "", "." and "b", of which "a" and
    // "b" are joined. "/" gives one empty segment, so the result is the data folder itself.
    std::size_t start = 1;
    while (start <= gamePath.size()) {
        std::size_t end = gamePath.find('/', start);
        if (end == std::string_view::npos) end = gamePath.size();
        const std::string_view segment = gamePath.substr(start, end - start);
        // Compares the whole segment, so a name such as "a..b" is accepted.
        if (segment == "..") return refuse("it climbs out with '..'");
        if (!segment.empty() && segment != ".") result /= std::string(segment);
        start = end + 1;
    }
    return result;
}

void DataFolder::reset() {
    std::lock_guard guard(lock());
    explicitFolder().clear();
    resolvedFolder().reset();
}

} // namespace zelvar
