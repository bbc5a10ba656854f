/*
 * Reads build and world files for the command line and writes the answers. load parses the text
 * once, lets the root decide the kind and fills only the matching record; loadBuild builds on it
 * and turns worlds away. Results go to stdout and complaints to stderr, so the JSON can be piped
 * on its own.
 */
#include "app/tools/CraftFileTool.h"

#include "craft/CraftFiles.h"
#include "craft/Utility.h"
#include "engine/platform/Utf8.h"

#include <algorithm>
#include <iostream>

namespace zelvar::tool {

namespace fs = std::filesystem;
using ZelvarG::CraftFiles;

namespace {

// Content goes before the name, and "Parts" before the world keys: a root with both "Parts" and
// "SpaceCrafts" is a build, even in World.info.
CraftFile::Kind kindOf(const JsonRecord::Json& root, const fs::path& path) {
    if (root.is_object()) {
        if (root.contains("Parts")) return CraftFile::Kind::Build;
        if (root.contains("SpaceCrafts") || root.contains("worldName")) return CraftFile::Kind::World;
    }
    if (path.filename() == "World.info" || path.extension() == ".info") return CraftFile::Kind::World;
    return CraftFile::Kind::Build;
}

std::string quoted(const fs::path& path) { return "\"" + Utf8::escapeInvalid(path.string()) + "\""; }

} // namespace

bool CraftFileTool::load(const fs::path& path, CraftFile& out, std::string& error) {
    std::string text;
    if (!CraftFiles::loadText(path, text, error)) return false;
    Json root;
    bool ok = CraftFiles::parse(text, root, error);
    if (ok) {
        // The kind is set before the conversion, so after a failure out may be partly filled and
        // must not be used.
        out.kind = kindOf(root, path);
        ok = out.kind == CraftFile::Kind::Build ? CraftFiles::fromJson(root, out.rocket, error)
                                                : CraftFiles::fromJson(root, out.world, error);
    }
    if (!ok) error = quoted(path) + ": " + error;
    return ok;
}

bool CraftFileTool::loadBuild(const fs::path& path, ZelvarG::SavedRocket& out, std::string& error) {
    CraftFile file;
    if (!load(path, file, error)) return false;
    if (file.kind != CraftFile::Kind::Build) {
        error = quoted(path) + ": this is a world file, not a build file";
        return false;
    }
    // out is touched only here, so a failed call leaves the caller's rocket as it was.
    out = std::move(file.rocket);
    return true;
}

const char* CraftFileTool::kindName(CraftFile::Kind kind) { return kind == CraftFile::Kind::Build ? "build" : "world"; }

void CraftFileTool::addSections(const ZelvarG::SavedRocket& rocket, Json& out) {
    const std::vector<int> labels = ZelvarG::Utility::Utility::findSections(rocket);
    out["sections"] = labels;
    // Labels 0, 0, 1, 2 give 3. The empty case is split off because max_element would return
    // end(), which must not be dereferenced.
    out["sectionCount"] = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
}

void CraftFileTool::print(const Json& document) { std::cout << JsonRecord::dump(document) << std::flush; }

void CraftFileTool::error(const std::string& command, const std::string& message) {
    std::string line = Utf8::escapeInvalid(message);
    // Line breaks inside a message become spaces, which keeps the complaint on one line.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::cerr << "zelvar-tool " << command << ": " << line << std::endl;
}

bool CraftFileTool::oneFile(const std::string& command, const std::vector<std::string>& args) {
    if (args.size() == 1) return true;
    error(command, "usage: zelvar-tool " + command + " FILE");
    return false;
}

} // namespace zelvar::tool
