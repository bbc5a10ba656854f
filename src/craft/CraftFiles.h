#pragma once
#include "craft/SavedRocket.h"
#include "craft/World.h"
#include "engine/platform/JsonRecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ZelvarG {

/// The build file (root SavedRocket) and the world file (root World) as JSON text.
///
/// Writing emits every field in declaration order; the reserved members (pipe_type, pipe_width,
/// a spacecraft's id and state) are written at their defaults whatever the record holds.
/// Reading matches members by key, ignores unknown ones, never reads the reserved members and
/// keeps only the first entry of a part's pctm, piping and fluid lists. Damaged text (not JSON,
/// truncated, wrong types, invalid UTF-8, a NUL byte, nesting or arrays beyond the limits below,
/// values beyond the physical limits of CraftValidator) gives false and a message that names
/// the member; nothing throws.
class CraftFiles {
public:
    using Json = zelvar::JsonRecord::Json;

    /// Larger files are refused before they are read [bytes].
    static constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;
    /// No array of a build or world file may hold more elements than this.
    static constexpr std::size_t kMaxArrayElements = 100000;

    /// Pretty-printed UTF-8 text; empty only if memory ran out.
    static std::string write(const SavedRocket& rocket);
    static std::string write(const World& world);

    static bool read(std::string_view text, SavedRocket& out, std::string& error);
    static bool read(std::string_view text, World& out, std::string& error);

    /// Replaces the whole file atomically.
    static bool saveFile(const std::filesystem::path& path, const SavedRocket& rocket, std::string& error);
    static bool saveFile(const std::filesystem::path& path, const World& world, std::string& error);
    /// The world with `keptCrafts` (entries a reader could not take, as they were read) after
    /// its own crafts, so that saving never drops what it did not understand.
    static std::string write(const World& world, const std::vector<Json>& keptCrafts);
    static bool saveFile(const std::filesystem::path& path, const World& world, const std::vector<Json>& keptCrafts,
                         std::string& error);

    /// Messages name the file.
    static bool loadFile(const std::filesystem::path& path, SavedRocket& out, std::string& error);
    static bool loadFile(const std::filesystem::path& path, World& out, std::string& error);

    /// Parses with the size, nesting and UTF-8 checks of `read`, without choosing a root type.
    static bool parse(std::string_view text, Json& out, std::string& error);
    /// The file's text with the size check of `loadFile`.
    static bool loadText(const std::filesystem::path& path, std::string& out, std::string& error);

    /// Turn a parsed document into a record by the rules of `read`; `json` is consumed.
    static bool fromJson(Json& json, SavedRocket& out, std::string& error);
    static bool fromJson(Json& json, World& out, std::string& error);
};

} // namespace ZelvarG
