/*
 * Turns build and world records into JSON text and back, with the file access around both. Saving
 * makes a JSON tree from the record, resets the reserved members in it, dumps it and hands the
 * text to an atomic write. Loading checks the size, reads and parses the text, prunes the tree and
 * converts it into a temporary record, which must pass the range check before it replaces the
 * caller's. A build's text is tried with BuildFileReader first and takes the way through the tree
 * when that does not succeed.
 */
#include "craft/CraftFiles.h"

#include "craft/BuildFileReader.h"
#include "craft/CraftValidator.h"
#include "engine/platform/Files.h"

#include <system_error>
#include <type_traits>
#include <vector>

namespace ZelvarG {

namespace fs = std::filesystem;
using zelvar::JsonRecord;
using Json = CraftFiles::Json;

namespace {

/// Counts the elements of every array without building anything, so a hostile file is refused
/// before the parser spends memory on it. Nesting beyond the parser's limit is left to the parser.
bool checkArraySizes(std::string_view text, std::string& error) {
    // Element counts of the open arrays; objects hold a placeholder so closing brackets pair up.
    constexpr std::size_t kObject = static_cast<std::size_t>(-1);
    std::vector<std::size_t> open;
    open.reserve(64);
    bool awaitingFirst = false; // an array was just opened and holds nothing yet
    std::size_t line = 1;
    const char* p = text.data();
    const char* const end = p + text.size();
    // Commas number one less than the elements, so the first value sets the count to 1 and each
    // comma adds one: `[7,8,9]` goes 0, 1, 2, 3, while `[]` stays at 0.
    const auto first = [&] {
        if (awaitingFirst) {
            open.back() = 1;
            awaitingFirst = false;
        }
    };
    for (; p < end; ++p) {
        switch (*p) {
        case ' ':
        case '\t':
        case '\r':
            break;
        case '\n':
            ++line;
            break;
        case '"':
            first();
            // Brackets and commas inside a string must not count, so it is skipped whole; stepping
            // over the character after a backslash keeps an escaped quote from ending it early.
            for (++p; p < end && *p != '"'; ++p)
                if (*p == '\\' && p + 1 < end) ++p;
            if (p == end) return true; // unterminated: the parser says where
            break;
        case '[':
        case '{':
            // A nested value is itself an element of the array around it, so it is counted before
            // the push changes what open.back() refers to.
            first();
            if (open.size() > static_cast<std::size_t>(JsonRecord::kMaxDepth)) return true;
            open.push_back(*p == '[' ? 0 : kObject);
            awaitingFirst = *p == '[';
            break;
        case ']':
        case '}':
            // An empty array leaves the flag set. Were it not cleared, the 5 in `[[],5]` would put
            // the outer count back from 2 to 1.
            awaitingFirst = false;
            if (!open.empty()) open.pop_back();
            break;
        case ',':
            // The placeholder is tested before the increment, because adding one to kObject would
            // wrap it to 0 and make the object count like an array.
            if (!open.empty() && open.back() != kObject && ++open.back() > CraftFiles::kMaxArrayElements) {
                error = "an array at line " + std::to_string(line) + " holds more than " +
                        std::to_string(CraftFiles::kMaxArrayElements) + " elements";
                return false;
            }
            break;
        default:
            first();
            break;
        }
    }
    return true;
}

// Runs before the conversion, so a wrong type in a dropped entry cannot fail the read. A value
// that is no array is left for the conversion to judge.
void keepFirst(Json& object, const char* key) {
    auto it = object.find(key);
    if (it != object.end() && it->is_array() && it->size() > 1) it->erase(it->begin() + 1, it->end());
}

void dropMember(Json& object, const char* key) {
    if (object.is_object()) object.erase(key);
}

// The reserved members are never read, so a damaged value there cannot fail a read.
void prepareBuild(Json& root) {
    if (!root.is_object()) return;
    auto parts = root.find("Parts");
    if (parts == root.end() || !parts->is_array()) return;
    for (auto& part : *parts) {
        if (!part.is_object()) continue;
        keepFirst(part, "pctm");
        keepFirst(part, "piping");
        keepFirst(part, "fluid");
        auto piping = part.find("piping");
        if (piping != part.end() && piping->is_array())
            for (auto& entry : *piping) {
                dropMember(entry, "pipe_type");
                dropMember(entry, "pipe_width");
            }
    }
}

void prepareWorld(Json& root) {
    if (!root.is_object()) return;
    auto crafts = root.find("SpaceCrafts");
    if (crafts == root.end() || !crafts->is_array()) return;
    for (auto& craft : *crafts) {
        dropMember(craft, "id");
        dropMember(craft, "state");
    }
}

// Overwrites the members in the tree, so the values held by the record never reach the text;
// writeRoot catches what this throws.
void resetReservedBuild(Json& root) {
    for (auto& part : root["Parts"])
        for (auto& entry : part["piping"]) {
            entry["pipe_type"] = Json::array();
            entry["pipe_width"] = Json::array();
        }
}

void resetReservedWorld(Json& root) {
    for (auto& craft : root["SpaceCrafts"]) {
        craft["id"] = 0;
        craft["state"] = "";
    }
}

// Signals failure by an empty text, which saveText turns into a message before it touches the
// file, so an existing file is not replaced by nothing.
template <class Root> std::string writeRoot(const Root& root, void (*resetReserved)(Json&)) {
    Json json = JsonRecord::toJson(root);
    if (json.is_null()) return {};
    try {
        resetReserved(json);
    } catch (const std::exception&) {
        return {};
    }
    return JsonRecord::dump(json);
}

template <class Root> bool readRoot(std::string_view text, Root& out, std::string& error) {
    if constexpr (std::is_same_v<Root, SavedRocket>) {
        // The direct reader takes the files it is sure of; the rest, and every error, the
        // general way.
        SavedRocket record;
        // A record beyond the limits also goes the general way: checkedFromJson meets the same
        // limits there and words the message in `error`, so this one is dropped.
        std::string unused;
        if (BuildFileReader::read(text, record) && !CraftValidator::outOfRange(record, unused)) {
            out = std::move(record);
            return true;
        }
    }
    Json json;
    return CraftFiles::parse(text, json, error) && CraftFiles::fromJson(json, out, error);
}

bool saveText(const fs::path& path, const std::string& text, std::string& error) {
    if (text.empty()) {
        error = "Could not write \"" + path.string() + "\": the record could not be turned into text";
        return false;
    }
    const zelvar::FileResult written = zelvar::Files::writeTextAtomic(path, text);
    if (!written) error = written.error;
    return written.ok;
}

template <class Root> bool loadRoot(const fs::path& path, Root& out, std::string& error) {
    std::string text;
    if (!CraftFiles::loadText(path, text, error)) return false;
    if (readRoot(text, out, error)) return true;
    // readRoot sees only the text, so the path is put in front of its message here; the size
    // message of loadText already carries it.
    error = "\"" + path.string() + "\": " + error;
    return false;
}

} // namespace

std::string CraftFiles::write(const SavedRocket& rocket) { return writeRoot(rocket, resetReservedBuild); }
std::string CraftFiles::write(const World& world) { return writeRoot(world, resetReservedWorld); }

bool CraftFiles::read(std::string_view text, SavedRocket& out, std::string& error) {
    return readRoot(text, out, error);
}
bool CraftFiles::read(std::string_view text, World& out, std::string& error) { return readRoot(text, out, error); }

bool CraftFiles::saveFile(const fs::path& path, const SavedRocket& rocket, std::string& error) {
    return saveText(path, write(rocket), error);
}
bool CraftFiles::saveFile(const fs::path& path, const World& world, std::string& error) {
    return saveText(path, write(world), error);
}

std::string CraftFiles::write(const World& world, const std::vector<Json>& keptCrafts) {
    Json json = JsonRecord::toJson(world);
    if (json.is_null()) return {};
    try {
        resetReservedWorld(json);
        // Appended after the reset, so the kept entries are written with the id and state they
        // came with, not with the defaults.
        for (const Json& c : keptCrafts) json["SpaceCrafts"].push_back(c);
    } catch (const std::exception&) {
        return {};
    }
    return JsonRecord::dump(json);
}

bool CraftFiles::saveFile(const fs::path& path, const World& world, const std::vector<Json>& keptCrafts,
                          std::string& error) {
    return saveText(path, write(world, keptCrafts), error);
}

bool CraftFiles::loadFile(const fs::path& path, SavedRocket& out, std::string& error) {
    return loadRoot(path, out, error);
}
bool CraftFiles::loadFile(const fs::path& path, World& out, std::string& error) { return loadRoot(path, out, error); }

bool CraftFiles::parse(std::string_view text, Json& out, std::string& error) {
    // A text of exactly the limit still passes. The shift by 20 turns bytes into MiB for the
    // message: 16 * 1024 * 1024 gives 16.
    if (text.size() > kMaxFileBytes) {
        error = "the text is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return false;
    }
    if (!checkArraySizes(text, error)) return false;
    return JsonRecord::parse(text, out, error);
}

bool CraftFiles::loadText(const fs::path& path, std::string& out, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // On failure file_size sets `ec` and returns the largest value, so without the test of `ec` a
    // missing file would be reported as too large. Such a file goes on to readText, which supplies
    // the error.
    if (!ec && size > kMaxFileBytes) {
        error = "Could not read \"" + path.string() + "\": larger than " + std::to_string(kMaxFileBytes >> 20) +
                " MiB";
        return false;
    }
    auto text = zelvar::Files::readText(path, &error);
    if (!text) return false;
    out = std::move(*text);
    return true;
}

namespace {

// Fills a local record and moves it out only after the conversion and the range check have both
// passed, so a refused document leaves `out` as it was.
template <class Root> bool checkedFromJson(const Json& json, Root& out, std::string& error) {
    Root record;
    if (!JsonRecord::fromJson(json, record, error)) return false;
    if (CraftValidator::outOfRange(record, error)) return false;
    out = std::move(record);
    return true;
}

} // namespace

bool CraftFiles::fromJson(Json& json, SavedRocket& out, std::string& error) {
    prepareBuild(json);
    return checkedFromJson(json, out, error);
}

bool CraftFiles::fromJson(Json& json, World& out, std::string& error) {
    // Edits the caller's tree even if the conversion then fails; entries meant to be passed on as
    // keptCrafts with their id and state must be copied before this call.
    prepareWorld(json);
    return checkedFromJson(json, out, error);
}

} // namespace ZelvarG
