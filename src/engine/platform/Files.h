#pragma once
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

    explicit operator bool() const { return ok; }
    static FileResult success() { return {}; }
    static FileResult failure(std::string message) { return {false, std::move(message)}; }
};

/// Whole-file access on real paths. Nothing here throws: reads return an empty optional and
/// fill `error` (when given), operations return a FileResult.
///
/// Writes are atomic: the data goes to a hidden temporary next to the target, is flushed to
/// disk and renamed over the target, so a reader sees either the old or the new file, never a
/// mix. A crash mid-write can leave such a temporary behind; listFolder never returns them.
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

    /// Replaces the whole file, or leaves the old one untouched and reports why not.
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
};

} // namespace zelvar
