#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelvar {

/// The folder that holds every file the game writes. Chosen, in order, by the program
/// (`--data-dir`), by the environment variable ZELVAR_DATA_DIR, else the platform's
/// per-user preference folder for "Zelvar".
class DataFolder {
public:
    static constexpr const char* kEnvironmentVariable = "ZELVAR_DATA_DIR";

    /// Overrides the environment and the platform default (an empty path clears it).
    static void set(const std::filesystem::path& path);
    /// The data folder as an absolute path, created if missing; empty only when no folder
    /// could be determined at all.
    static std::filesystem::path path();
    /// Maps a game path such as "/Rockets/Saves/a.build" to the real file under the data folder.
    /// Refuses (logs, empty result, `error` filled) paths that do not start with "/" or that
    /// contain a ".." segment, a backslash or a NUL, so no game path reaches outside the folder.
    static std::optional<std::filesystem::path> resolve(std::string_view gamePath,
                                                        std::string* error = nullptr);
    /// Forgets the explicit folder and the resolved one, for tests.
    static void reset();
};

} // namespace zelvar
