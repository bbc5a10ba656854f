#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

/// Outcome of a file operation; on failure `error` names the path and the cause.
struct FileResult {
    bool ok = true;
    std::string error;
    /// Set on success when something short of failure went wrong (the folder could not be
    /// synced after the rename: the new file is in place but may not survive a power cut).
    std::string warning;

    explicit operator bool() const { return ok; }
    static FileResult success() { return {}; }
    static FileResult failure(std::string message) { return {false, std::move(message)}; }
};

/// Whole-file access on real paths. Nothing here throws: reads return an empty optional and
/// fill `error` (when given), operations return a FileResult.
///
/// Writes are atomic: the data goes to a hidden temporary next to the target, is flushed to
/// disk and renamed over the target, so a reader sees either the old or the new file, never a
/// mix. A replaced file keeps its permissions. A crash mid-write can leave such a temporary
/// behind; listFolder never returns them and removeStaleTemporaries clears them.
class Files {
public:
    /// Reads larger than this are refused [bytes].
    static constexpr std::uintmax_t kMaxReadSize = 256u * 1024u * 1024u;
    /// Suffix of the temporaries that atomic writes create.
    static constexpr std::string_view kTemporarySuffix = ".zvtmp";

    static std::optional<std::string> readText(const std::filesystem::path& path,
                                               std::string* error = nullptr);
    static std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path,
                                                              std::string* error = nullptr);

    /// Replaces the whole file, or leaves the old one untouched and reports why not. A folder
    /// that cannot be synced after the rename is a warning of a successful write (and logged).
    static FileResult writeTextAtomic(const std::filesystem::path& path, std::string_view text);
    static FileResult writeBytesAtomic(const std::filesystem::path& path,
                                       const std::vector<std::uint8_t>& bytes);
    static FileResult writeBytesAtomic(const std::filesystem::path& path, const void* data,
                                       std::size_t size);

    static bool exists(const std::filesystem::path& path);
    static bool isFile(const std::filesystem::path& path);
    static bool isDirectory(const std::filesystem::path& path);

    /// Deletes a file or an empty folder; removing what is not there is a failure.
    static FileResult remove(const std::filesystem::path& path);
    /// Renames a file or folder, replacing a file at `to`; falls back to copy and delete
    /// across file systems.
    static FileResult move(const std::filesystem::path& from, const std::filesystem::path& to);
    /// Creates the folder and its parents; succeeds if it already exists.
    static FileResult createFolder(const std::filesystem::path& path);
    /// Names of the regular files in `path`, sorted bytewise, optionally only those ending in
    /// `extension` (e.g. ".build"). Write temporaries are never listed.
    static std::optional<std::vector<std::string>> listFolder(const std::filesystem::path& path,
                                                              std::string_view extension = "",
                                                              std::string* error = nullptr);

    /// Moves a file that could not be read out of the way of whatever would replace or delete
    /// it: "Persistent.build" becomes "Persistent.damaged-2026-12-26-065300.build" in the same
    /// folder (a number is added if that name is taken). Logs both names and `reason`.
    /// Returns the new path, or nothing with `error` filled (the file then stays where it was).
    static std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path,
                                                          std::string_view reason,
                                                          std::string* error = nullptr);
    /// Deletes the temporaries that killed writers left in `folder` and its subfolders: only
    /// names of the form atomic writes create, only files last changed at least `minimumAge`
    /// ago (a live writer's file is younger). Symbolic links are not followed. Returns how
    /// many were removed.
    static int removeStaleTemporaries(const std::filesystem::path& folder,
                                      std::chrono::seconds minimumAge = std::chrono::seconds(60));
    /// The name of a write temporary for the file named `targetName`: hidden, never longer
    /// than a file name may be, and cut only between whole UTF-8 characters.
    static std::string temporaryName(std::string_view targetName);
    /// True for names that temporaryName makes.
    static bool isOwnTemporary(std::string_view name);

    /// Replaces the folder sync of atomic writes and moves, for tests: returns an errno value
    /// (0 for success). nullptr restores the real sync.
    static inline int (*folderSyncForTests)(const std::filesystem::path& folder) = nullptr;
};

} // namespace zelvar
