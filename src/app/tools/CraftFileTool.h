#pragma once
#include "craft/SavedRocket.h"
#include "craft/World.h"
#include "engine/platform/JsonRecord.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zelvar::tool {

/// A build or world file read for one of the craft subcommands.
struct CraftFile {
    enum class Kind { Build, World };
    Kind kind = Kind::Build;
    ZelvarG::SavedRocket rocket;
    ZelvarG::World world;
};

/// What the craft subcommands share: reading either kind of file and answering on the streams.
class CraftFileTool {
public:
    using Json = JsonRecord::Json;

    /// A root with "Parts" is a build file, one with "SpaceCrafts" or "worldName" a world file;
    /// otherwise a file named World.info or ending in ".info" is a world file, anything else a
    /// build file. False with a message naming the file when it cannot be read as that kind.
    static bool load(const std::filesystem::path& path, CraftFile& out, std::string& error);
    /// The same, for subcommands that only take build files.
    static bool loadBuild(const std::filesystem::path& path, ZelvarG::SavedRocket& out, std::string& error);

    static const char* kindName(CraftFile::Kind kind);
    /// Adds the section labels ("sections") and their count ("sectionCount", highest label + 1).
    static void addSections(const ZelvarG::SavedRocket& rocket, Json& out);

    /// Prints the document on stdout, pretty-printed.
    static void print(const Json& document);
    /// One line on stderr: "zelvar-tool COMMAND: MESSAGE".
    static void error(const std::string& command, const std::string& message);
    /// Checks the argument count; prints the usage line when it is wrong.
    static bool oneFile(const std::string& command, const std::vector<std::string>& args);
};

} // namespace zelvar::tool
