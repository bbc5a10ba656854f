/*
 * Turns the catalogue's JSON text into a PartsList whose parts are template scene objects built in
 * the prefab library. load() first parses strictly and refuses repeated members, then hands the
 * document to a Loader, which reads materials and paints before parts because the nodes of a part
 * name them. The first fault ends the load with a message that says where it lies, and the
 * templates already made are destroyed, so a caller gets a whole list or none. shared() keeps one
 * list loaded from the default path and remembers a failed attempt as well.
 */
#include "assembly/PartCatalogue.h"

#include "craft/CraftValidator.h"

#include "assembly/PartComponentTypes.h"
#include "assembly/PartMeshes.h"
#include "assembly/PendingComponents.h"
#include "assembly/VABMode.h"
#include "craft/CraftValidator.h"
#include "craft/GameFolders.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Files.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace ZelvarG {

using namespace zelvar;
using Json = JsonRecord::Json;

namespace {

// Palette tabs are numbered from 0, so a part's "tab" may be 0 to 4.
constexpr int kTabs = 5;
// Bounds the recursion of Loader::node(). The model and the top-level children start at depth 0
// and depth 16 still passes, so a chain may hold 17 nodes and the next one is refused.
constexpr std::size_t kMaxNodeDepth = 16;

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Beyond these a template makes no physical sense, and later arithmetic (a float conversion, a
// mass times a size) would overflow on it; the build and world readers draw the same lines.
constexpr double kMaxOffset = CraftValidator::kMaxPartOffset; ///< |node position| component [m]
constexpr double kMaxAngle = CraftValidator::kMaxAngle;       ///< [deg]
constexpr double kMaxScale = CraftValidator::kMaxPartSize;
constexpr double kMaxValue = 1e6;                             ///< material and icon numbers

/// A number within ±limit, read as a float.
bool bounded(const Json& j, double limit, float& out) {
    if (!j.is_number()) return false;
    // The limit is checked in double, before the conversion: a value such as 1e300 is refused here
    // and never reaches the cast to float, which could not hold it. When the check fails, out
    // keeps its old value.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > limit) return false;
    out = float(d);
    return true;
}

// Needs exactly three numbers. On failure out may be partly written: [1, 2, "x"] sets the first
// two components before it returns false, so callers must drop the vector then.
bool vec3(const Json& j, Vec3& out, double limit) {
    if (!j.is_array() || j.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (!bounded(j[i], limit, out[int(i)])) return false;
    return true;
}

// Prints a limit for messages with %g, which drops trailing zeros and turns to an exponent for
// large values: 0.5 stays "0.5", while 1e6 reads "1e+06".
std::string limitText(double limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", limit);
    return text;
}

// Names the JSON type that was found, for messages of the form "expected an object, found a
// string". Parsed text has no further types, so what is left at the end is null.
const char* kindOf(const Json& j) {
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_boolean()) return "a boolean";
    if (j.is_array()) return "an array";
    if (j.is_object()) return "an object";
    return "null";
}

// --- strict parsing: a member given twice is a fault, not a silent overwrite -----------------

struct PathStep {
    // One open object or array while the parser walks the text. An object uses keys and key, an
    // array uses index; this flag tells which.
    bool object = true;
    // Members met so far in this one object. Each open object has its own set, so two parts may
    // both have a "name" without counting as a repeat.
    std::set<std::string> keys;
    std::string key;
    // Starts at -1 because it is raised on entering an element, which makes the first element 0.
    long index = -1;
};

// The first repeated member, with the containers that lead to the object holding it. The repeated
// key itself is not part of path.
struct Duplicate {
    std::vector<std::string> path; // "parts", "[4]", "components", "[0]"
    std::string key;
};

// Parses text while a callback keeps a stack of the open containers, so that each key can be
// checked against the earlier keys of its own object. Returns false for a NUL or a syntax error
// only; a repeated member still returns true and is reported through duplicate, so the caller has
// to look at both.
bool parseStrict(std::string_view text, Json& out, std::string& error, std::optional<Duplicate>& duplicate) {
    // The parser takes a NUL for the end of the text, so what follows one would pass unread.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        // Byte positions are counted from 1 in the message: a NUL at the very start is "byte 1".
        error = "a NUL byte at byte " + std::to_string(nul + 1);
        return false;
    }
    std::vector<PathStep> stack;
    auto enterValue = [&] {
        // Moves the index of the enclosing array on by one. An element can be an object, an array
        // or a plain value, so all three events call this, and the containers do so before they
        // push their own step; afterwards the top of the stack would no longer be the parent.
        if (!stack.empty() && !stack.back().object) ++stack.back().index;
    };
    auto callback = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            enterValue();
            stack.push_back({true, {}, {}, -1});
            break;
        case Json::parse_event_t::array_start:
            enterValue();
            stack.push_back({false, {}, {}, -1});
            break;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            if (!stack.empty()) stack.pop_back();
            break;
        case Json::parse_event_t::key: {
            PathStep& top = stack.back();
            top.key = parsed.get<std::string>();
            // insert() reports false in second when the key is already in the set. Later repeats
            // are ignored, so the message names the first one in the text.
            if (!top.keys.insert(top.key).second && !duplicate) {
                Duplicate d;
                // Stops short of the top step, since that object's current key is the repeated
                // one. A second "type" in the first component of part 4 is met with five steps
                // open, and the lower four give "parts", "[4]", "components", "[0]".
                for (std::size_t i = 0; i + 1 < stack.size(); ++i)
                    d.path.push_back(stack[i].object ? stack[i].key : "[" + std::to_string(stack[i].index) + "]");
                d.key = top.key;
                duplicate = d;
            }
            break;
        }
        case Json::parse_event_t::value: enterValue(); break;
        }
        // True tells the parser to keep the value; false would drop it from the document.
        return true;
    };
    try {
        out = Json::parse(text.begin(), text.end(), callback);
        return true;
    } catch (const std::exception& e) {
        // The parser's messages open with a bracketed identifier, such as
        // "[json.exception.parse_error.101] ". It means nothing to someone editing the catalogue,
        // so it is cut off up to and including the "] ".
        std::string what = e.what();
        if (!what.empty() && what.front() == '[') {
            const auto close = what.find("] ");
            if (close != std::string::npos) what.erase(0, close + 2);
        }
        error = what;
        return false;
    }
}

// --- field lists of the records the catalogue reads ----------------------------------------

template <class T> std::vector<std::string> fieldNames() {
    // Visits the fields of a throwaway default object and collects their names. Lists of permitted
    // members are thereby taken from the record itself and need no second copy to be kept in step.
    // T must be default constructible.
    T probe{};
    std::vector<std::string> names;
    json_detail::visitFields(probe, [&](const char* key, auto&) { names.emplace_back(key); });
    return names;
}

/// The particle emitter settings a node may carry.
struct ParticleRecipe {
    // What node() reads from "particles" before it copies the values one by one onto a
    // ParticleEmitter.
    bool playOnAwake = true;
    bool loop = true;
    float rateOverTime = 40.0f;
    float startLifetime = 0.5f;
    float startSpeed = 6.0f;
    float startSize = 0.5f;
    Rgba startColor = Rgba::white();
    Rgba endColor = Rgba::white();
    float endSizeScale = 1.0f;
    float coneAngle = 10.0f;
    float coneRadius = 0.0f;
    float gravityModifier = 0.0f;
    bool worldSpace = true;
    int maxParticles = 1000;
    /// A shader name ("particles", "particles-alpha"); empty for the standard particles.
    std::string shader;

    // fieldNames() draws on this list, so a name missing here is refused as an unknown member. A
    // new setting needs three things: the field above, its entry here and the copy onto the
    // emitter in node().
    ZELVAR_FIELDS(playOnAwake, loop, rateOverTime, startLifetime, startSpeed, startSize, startColor, endColor,
                  endSizeScale, coneAngle, coneRadius, gravityModifier, worldSpace, maxParticles, shader)
};


// --- the loader ---------------------------------------------------------------------------

class Loader {
public:
    // Keeps a reference to the caller's string, which must outlive the loader. The string has to
    // be empty at the start, because fail() writes only into an empty one; load() sees to that.
    explicit Loader(std::string& error) : error_(error) {}

    // Reads the whole document, or returns null with the error set. Unknown top-level members are
    // refused rather than skipped, so a misspelt "materials" is reported as such instead of
    // showing up later as missing materials.
    std::shared_ptr<PartsList> run(const Json& doc) {
        if (!doc.is_object()) return failTop("top level", std::string("expected an object, found ") + kindOf(doc));
        for (const auto& [key, value] : doc.items()) {
            (void)value;
            // "about" is let through here and not read further, so it can hold free text.
            if (key != "about" && key != "materials" && key != "paints" && key != "parts")
                return failTop(key, "unknown member");
        }
        // Both must be complete before the first part is read: namedMaterial() looks names up in
        // materials_ and "@paint" in paints_.
        if (!readMaterials(doc) || !readPaints(doc)) return nullptr;
        auto partsIt = doc.find("parts");
        if (partsIt == doc.end() || !partsIt->is_array() || partsIt->empty())
            return failTop("parts", "expected a non-empty array of parts");

        auto list = std::make_shared<PartsList>();
        // A paint's number is its place in the "paints" array, so a TankPaint of 2 means the third
        // entry.
        list->PaintTypes = paints_;
        for (std::size_t k = 0; k < partsIt->size(); ++k) {
            const Json& entry = (*partsIt)[k];
            // Prefix for the messages of this part, such as part 3 "Fin". The name is added only
            // if it is there and is a string, so a malformed entry can still be found by its
            // number.
            where_ = "part " + std::to_string(k);
            if (entry.is_object())
                if (auto n = entry.find("name"); n != entry.end() && n->is_string()) where_ += " " + inQuotes(n->get<std::string>());
            if (!readPart(entry, int(k), *list)) {
                // Undoes the parts before this one too, not just the one that failed. Faults in
                // materials or paints need no such step, since those make no scene objects.
                discard();
                return nullptr;
            }
        }
        return list;
    }

private:
    // --- messages ---
    std::shared_ptr<PartsList> failTop(const std::string& member, const std::string& message) {
        // For faults outside a part, where where_ has nothing to say. The return value is a null
        // list, which readMaterials() and readPaints() turn into false with bool().
        error_ = member + ": " + message;
        return nullptr;
    }
    bool fail(const std::string& member, const std::string& message) {
        // The first message wins: a fault deep in a nested node is reported with its full path,
        // and callers further out that also fail cannot replace it with something vaguer. An empty
        // member or message is left out together with its colon. With where_ at part 3 "Fin", a
        // missing tab gives: part 3 "Fin": tab: missing.
        if (error_.empty()) {
            error_ = where_;
            if (!member.empty()) error_ += ": " + member;
            if (!message.empty()) error_ += ": " + message;
        }
        // False in every case, so that a reader can report and leave with a single return
        // fail(...).
        return false;
    }
    void discard() {
        Scene& library = PrefabLibrary::scene();
        // made_ lists the template roots only; the nodes built for a part hang below its root. The
        // flush carries out the destruction now instead of leaving it pending in the library
        // scene.
        for (SceneObject* o : made_) library.destroy(o);
        library.flushDestroyed();
        made_.clear();
    }

    // --- materials ---
    std::shared_ptr<Texture> pattern(const Json& recipe, const std::string& member, std::string& why) {
        // Draws a two-tone texture from a recipe: the image starts black, and the pixels the
        // pattern covers turn white. On failure why receives the path of the faulty member and the
        // result is null.
        if (!recipe.is_object()) {
            why = member + ": expected a pattern object";
            return nullptr;
        }
        for (const auto& [key, value] : recipe.items()) {
            (void)value;
            if (key != "pattern" && key != "u" && key != "v" && key != "at" && key != "width") {
                why = member + "." + key + ": unknown member";
                return nullptr;
            }
        }
        const std::string kind = recipe.value("pattern", std::string());
        const int w = 128, h = 256;
        Image img(w, h, Rgba::black());
        // A member that is absent or not a number takes the fallback.
        auto number = [&](const char* key, double fallback) {
            auto it = recipe.find(key);
            return it != recipe.end() && it->is_number() ? it->get<double>() : fallback;
        };
        // Fewer than one repeat is raised to 1 for both directions. A stripe width is held within
        // 0 to 1, where 0 leaves the image black and 1 makes it white throughout.
        const double cu = std::max(1.0, number("u", 4)), cv = std::max(1.0, number("v", 2));
        const double width = std::clamp(number("width", 0.5), 0.0, 1.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Samples at pixel centres, so u and v lie strictly between 0 and 1 and no sample
                // falls on the edge of the image: x = 0 gives u = 0.5 / 128, about 0.004.
                const double u = (x + 0.5) / w, v = (y + 0.5) / h;
                bool on = false;
                if (kind == "checker") {
                    // White where the column and row numbers of the cell add up to an even number.
                    // With the default 4 by 2 cells, each is 32 pixels wide and 128 high: pixel
                    // (0, 0) has sum 0 and is white, pixel (32, 0) has sum 1 and stays black.
                    on = (int(std::floor(u * cu)) + int(std::floor(v * cv))) % 2 == 0;
                } else if (kind == "stripes") {
                    // The fraction of u * cu is the place within one stripe period. With 4 periods
                    // and width 0.5, a period is 32 pixels: x = 15 gives 0.48 and is white, x = 16
                    // gives 0.52 and stays black.
                    on = std::fmod(u * cu, 1.0) < width;
                } else if (kind == "bands") {
                    // Each entry of "at" is a pair [from, to] in v, both ends included, and
                    // overlapping bands simply join. [0.25, 0.5] covers rows 64 to 127 of the 256.
                    // An entry of another shape draws nothing.
                    auto at = recipe.find("at");
                    if (at != recipe.end() && at->is_array())
                        for (const Json& band : *at)
                            if (band.is_array() && band.size() == 2 && band[0].is_number() && band[1].is_number() &&
                                v >= band[0].get<double>() && v <= band[1].get<double>())
                                on = true;
                } else if (kind == "solid") {
                    on = true;
                } else {
                    why = member + ".pattern: unknown pattern " + inQuotes(kind);
                    return nullptr;
                }
                if (on) img.setPixel(x, y, Rgba::white());
            }
        auto tex = std::make_shared<Texture>(std::move(img));
        tex->name = kind;
        return tex;
    }

    // Builds one material from a recipe. "shader" picks the shader, and the shader's own property
    // types then decide what form each remaining member must have. The text in why starts at the
    // member, and the caller puts the place of the material in front.
    std::shared_ptr<Material> material(const Json& recipe, const std::string& name, std::string& why) {
        if (!recipe.is_object()) {
            why = std::string("expected an object, found ") + kindOf(recipe);
            return nullptr;
        }
        auto sh = recipe.find("shader");
        if (sh == recipe.end() || !sh->is_string()) {
            why = "shader: missing, or not a string";
            return nullptr;
        }
        std::shared_ptr<Shader> shader = Shader::find(sh->get<std::string>());
        if (!shader) {
            why = "shader: no shader named " + inQuotes(sh->get<std::string>());
            return nullptr;
        }
        auto mat = std::make_shared<Material>(shader);
        mat->name = name;
        for (const auto& [key, value] : recipe.items()) {
            // "shader" is dealt with above. "name" belongs to the caller: readPaints() reads it,
            // while an entry of "materials" goes by its key.
            if (key == "shader" || key == "name") continue;
            if (key == "queue") {
                if (!value.is_number_integer()) {
                    why = "queue: expected a whole number";
                    return nullptr;
                }
                mat->setRenderQueue(value.get<int>());
                continue;
            }
            // Only keys that start with an underscore are looked up as shader properties; any
            // other key ends in the same message as a property the shader lacks.
            const ShaderProperty* prop = key.starts_with("_") ? shader->property(Shader::propertyToId(key)) : nullptr;
            if (!prop) {
                why = key + ": the shader " + inQuotes(shader->name()) + " has no such property";
                return nullptr;
            }
            // The fourth number starts at 1, so a colour given as [r, g, b] comes out opaque.
            float f[4] = {0, 0, 0, 1};
            // Accepts an array of lo to hi numbers and writes them over f from the front; places
            // the array does not reach keep their starting values.
            auto numbers = [&, &value = value](std::size_t lo, std::size_t hi) {
                if (!value.is_array() || value.size() < lo || value.size() > hi) return false;
                for (std::size_t i = 0; i < value.size(); ++i)
                    if (!bounded(value[i], kMaxValue, f[i])) return false;
                return true;
            };
            const std::string range = ", each from -" + limitText(kMaxValue) + " to " + limitText(kMaxValue);
            switch (prop->type) {
            case ShaderProperty::Type::Float:
                // Tested apart from the range, so that a string and a number that is too large get
                // different messages.
                if (!value.is_number()) {
                    why = key + ": expected a number, found " + kindOf(value);
                    return nullptr;
                }
                if (!bounded(value, kMaxValue, f[0])) {
                    why = key + ": out of range (-" + limitText(kMaxValue) + " to " + limitText(kMaxValue) + ")";
                    return nullptr;
                }
                mat->setFloat(key, f[0]);
                break;
            case ShaderProperty::Type::Color:
                if (!numbers(3, 4)) {
                    why = key + ": expected a colour [r, g, b] or [r, g, b, a]" + range;
                    return nullptr;
                }
                mat->setColor(key, {f[0], f[1], f[2], f[3]});
                break;
            case ShaderProperty::Type::Vector:
                if (!numbers(4, 4)) {
                    why = key + ": expected four numbers" + range;
                    return nullptr;
                }
                mat->setVector(key, {f[0], f[1], f[2], f[3]});
                break;
            case ShaderProperty::Type::Texture: {
                // A texture property takes a pattern recipe, not a file name. The property's key
                // is passed as the member, so a fault inside the recipe is reported under it.
                auto tex = pattern(value, key, why);
                if (!tex) return nullptr;
                mat->setTexture(key, std::move(tex));
                break;
            }
            }
        }
        return mat;
    }

    bool readMaterials(const Json& doc) {
        auto it = doc.find("materials");
        // The section is optional: a catalogue without it can still draw its parts with "@paint".
        if (it == doc.end()) return true;
        if (!it->is_object()) return bool(failTop("materials", "expected an object of named materials"));
        for (const auto& [name, recipe] : it->items()) {
            std::string why;
            auto mat = material(recipe, name, why);
            if (!mat) return bool(failTop("materials." + name, why));
            materials_[name] = std::move(mat);
        }
        return true;
    }

    bool readPaints(const Json& doc) {
        auto it = doc.find("paints");
        // Unlike "materials", this section is required and may not be empty, since each part's
        // TankPaint must name one of its entries.
        if (it == doc.end() || !it->is_array() || it->empty())
            return bool(failTop("paints", "expected a non-empty array of paint materials"));
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& recipe = (*it)[i];
            // An entry that is not an object gets an empty name here, and material() then reports
            // the wrong type. An unnamed paint is called after its place, "Paint 0" for the first.
            const std::string name = recipe.is_object() ? recipe.value("name", std::string()) : std::string();
            std::string why;
            auto mat = material(recipe, name.empty() ? "Paint " + std::to_string(i) : name, why);
            if (!mat) return bool(failTop("paints[" + std::to_string(i) + "]", why));
            paints_.push_back(std::move(mat));
        }
        return true;
    }

    // --- nodes ---
    struct PartState {
        // Working state of the part being read. readPart() sets vab and root before any node is
        // read, node() fills in paint and adapt when it meets those flags, and readPart() checks
        // the two and passes them to VABMode.
        VABMode* vab = nullptr;
        MeshRenderer* paint = nullptr;
        MeshRenderer* adapt = nullptr;
        SceneObject* root = nullptr;
    };

    // Applies the transform members that are present and leaves the others at the object's
    // defaults. Each has its own limit, and a refusal states that limit.
    bool readTransform(const Json& recipe, const std::string& member, SceneObject& o) {
        for (const char* key : {"position", "rotation", "scale"}) {
            auto it = recipe.find(key);
            if (it == recipe.end()) continue;
            const std::string k = key;
            const double limit = k == "position" ? kMaxOffset : k == "rotation" ? kMaxAngle : kMaxScale;
            Vec3 v;
            if (!vec3(*it, v, limit))
                return fail(member + "." + key, "expected [x, y, z], each from -" + limitText(limit) + " to " + limitText(limit));
            if (std::string(key) == "position") o.setLocalPosition(v);
            if (std::string(key) == "rotation") o.setLocalEulerAngles(v);
            if (std::string(key) == "scale") {
                // A scale of 0 on any axis flattens the node and leaves its transform without an
                // inverse. Negative values pass; they mirror the node.
                if (v.x == 0 || v.y == 0 || v.z == 0) return fail(member + ".scale", "no axis may be 0");
                o.setLocalScale(v);
            }
        }
        return true;
    }

    // Looks a material up by name and returns the shared object itself, not a copy, so parts that
    // use the same name hold the same material. A null result means fail() has already been
    // called.
    std::shared_ptr<Material> namedMaterial(const Json& value, const std::string& member, const PartState& part) {
        if (!value.is_string()) {
            fail(member, std::string("expected a material name, found ") + kindOf(value));
            return nullptr;
        }
        const std::string name = value.get<std::string>();
        // Stands for the paint chosen by the part's own TankPaint, which is why the "vab" values
        // must be read before any node.
        if (name == "@paint") {
            const int k = part.vab->TankPaint;
            if (k < 0 || std::size_t(k) >= paints_.size()) {
                fail(member, "the part's TankPaint " + std::to_string(k) + " names no paint");
                return nullptr;
            }
            return paints_[std::size_t(k)];
        }
        auto it = materials_.find(name);
        if (it == materials_.end()) {
            fail(member, "no material named " + inQuotes(name));
            return nullptr;
        }
        return it->second;
    }

    // Builds the object for one recipe under parent and then, by recursion, those of its children.
    // It returns null after reporting a fault; what was built by then hangs below the part's root,
    // so discard() removes it with the template.
    SceneObject* node(const Json& recipe, SceneObject* parent, const std::string& member, PartState& part,
                      const char* defaultName, std::size_t depth) {
        if (!recipe.is_object()) {
            fail(member, std::string("expected a node object, found ") + kindOf(recipe));
            return nullptr;
        }
        if (depth > kMaxNodeDepth) {
            fail(member, "nodes nest too deeply");
            return nullptr;
        }
        static const std::set<std::string> known = {"name", "position", "rotation", "scale", "active", "layer", "mesh",
                                                    "material", "paint", "adapt", "renderer", "particles", "children"};
        for (const auto& [key, value] : recipe.items()) {
            (void)value;
            if (!known.count(key)) {
                fail(member + "." + key, "unknown member");
                return nullptr;
            }
        }
        // Only the model has a default name. Other nodes must bring their own, and an "@field"
        // reference finds its node by a path of such names.
        std::string name = defaultName ? defaultName : "";
        if (auto it = recipe.find("name"); it != recipe.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) {
                fail(member + ".name", "expected a non-empty string");
                return nullptr;
            }
            name = it->get<std::string>();
        } else if (name.empty()) {
            fail(member + ".name", "missing");
            return nullptr;
        }
        SceneObject* o = PrefabLibrary::scene().createObject(name, parent);
        if (!readTransform(recipe, member, *o)) return nullptr;
        // Reads an optional boolean and yields the fallback if it is absent. A value of another
        // type is an error, so "active": 0 is refused rather than taken for false.
        auto flag = [&](const char* key, bool fallback, bool& out) {
            auto it = recipe.find(key);
            if (it == recipe.end()) {
                out = fallback;
                return true;
            }
            if (!it->is_boolean()) return fail(member + "." + key, std::string("expected true or false, found ") + kindOf(*it));
            out = it->get<bool>();
            return true;
        };
        bool active = true, paint = false, adapt = false, renderer = false;
        if (!flag("active", true, active) || !flag("paint", false, paint) || !flag("adapt", false, adapt) ||
            !flag("renderer", false, renderer))
            return nullptr;
        if (auto it = recipe.find("layer"); it != recipe.end()) {
            if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31) {
                fail(member + ".layer", "expected a layer from 0 to 31");
                return nullptr;
            }
            o->setLayer(it->get<int>());
        }

        auto meshIt = recipe.find("mesh");
        // "renderer": true asks for a renderer without a mesh; its MeshFilter is then added empty.
        // Either way the node needs a material.
        const bool drawn = meshIt != recipe.end() || renderer;
        if (drawn) {
            std::shared_ptr<Mesh> mesh;
            if (meshIt != recipe.end()) {
                std::string why;
                mesh = PartMeshes::build(*meshIt, why);
                if (!mesh) {
                    fail(member + ".mesh", why);
                    return nullptr;
                }
                mesh->name = name;
            }
            auto matIt = recipe.find("material");
            if (matIt == recipe.end()) {
                fail(member + ".material", "a drawn node needs a material");
                return nullptr;
            }
            auto mat = namedMaterial(*matIt, member + ".material", part);
            if (!mat) return nullptr;
            o->addComponent<MeshFilter>()->mesh = std::move(mesh);
            auto* r = o->addComponent<MeshRenderer>();
            r->setMaterial(std::move(mat));
            if (paint) {
                // The renderer ends up in VABMode's single TankColor, so a second painted node in
                // the same part could not be kept and is refused. The same goes for "adapt" and
                // AdaptMesh below.
                if (part.paint) {
                    fail(member + ".paint", "a part has one painted renderer");
                    return nullptr;
                }
                part.paint = r;
            }
            if (adapt) {
                if (part.adapt) {
                    fail(member + ".adapt", "a part has one resizable renderer");
                    return nullptr;
                }
                // "renderer": true is enough for a painted node, but the resizable one must come
                // with a mesh of its own.
                if (!o->getComponent<MeshFilter>()->mesh) {
                    fail(member + ".adapt", "the resizable renderer needs a mesh");
                    return nullptr;
                }
                part.adapt = r;
            }
        } else if (paint || adapt || recipe.contains("material")) {
            // These members have no effect on a node that draws nothing, so they are reported
            // instead of being ignored.
            fail(member, "paint, adapt and material need a mesh or \"renderer\": true");
            return nullptr;
        }

        if (auto it = recipe.find("particles"); it != recipe.end()) {
            ParticleRecipe p;
            std::string why;
            if (!it->is_object()) {
                fail(member + ".particles", "expected an object");
                return nullptr;
            }
            const auto names = fieldNames<ParticleRecipe>();
            // Names are checked here, before the values are read, so that a misspelt setting is
            // reported with its own path.
            for (const auto& [key, value] : it->items()) {
                (void)value;
                if (std::find(names.begin(), names.end(), key) == names.end()) {
                    fail(member + ".particles." + key, "unknown member");
                    return nullptr;
                }
            }
            if (!JsonRecord::fromJson(*it, p, why)) {
                fail(member + ".particles", why);
                return nullptr;
            }
            auto* e = o->addComponent<ParticleEmitter>();
            e->playOnAwake = p.playOnAwake;
            e->loop = p.loop;
            e->rateOverTime = p.rateOverTime;
            e->startLifetime = p.startLifetime;
            e->startSpeed = p.startSpeed;
            e->startSize = p.startSize;
            e->startColor = p.startColor;
            e->endColor = p.endColor;
            e->endSizeScale = p.endSizeScale;
            e->coneAngle = p.coneAngle;
            e->coneRadius = p.coneRadius;
            e->gravityModifier = p.gravityModifier;
            e->simulationSpace = p.worldSpace ? SimulationSpace::World : SimulationSpace::Local;
            e->maxParticles = p.maxParticles;
            // Without a shader name the emitter's material is left as the component set it. With
            // one, the emitter gets a new material of its own.
            if (!p.shader.empty()) {
                auto shader = Shader::find(p.shader);
                if (!shader) {
                    fail(member + ".particles.shader", "no shader named " + inQuotes(p.shader));
                    return nullptr;
                }
                e->material = std::make_shared<Material>(shader);
            }
        }

        if (auto it = recipe.find("children"); it != recipe.end()) {
            if (!it->is_array()) {
                fail(member + ".children", "expected an array of nodes");
                return nullptr;
            }
            // Children are read after the node's own components and extend the member path, giving
            // messages such as model.children[0].name. They get no default name, and the depth
            // grows by one per level.
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!node((*it)[i], o, member + ".children[" + std::to_string(i) + "]", part, nullptr, depth + 1))
                    return nullptr;
        }
        // Set last: an inactive node in the library is simply copied inactive.
        if (!active) o->setActive(false);
        return o;
    }

    // --- references ("@field") ---
    bool reference(const Json& value, const std::string& member, const PartState& part,
                   PartComponentTypes::ReferenceKind kind, PartComponentTypes::Reference& out) {
        using Kind = PartComponentTypes::ReferenceKind;
        // Resolves the value of an "@field" member by kind: a node is given by its path, a mesh by
        // an inline recipe, a material by name. Just the member of out that belongs to the kind is
        // filled.
        if (kind == Kind::Node) {
            if (!value.is_string()) return fail(member, "expected the path of a node of the part");
            const std::string path = value.get<std::string>();
            // "." means the part's root itself; other paths are looked up from the root. The nodes
            // must exist by now, so readPart() calls components() after the model and children are
            // built.
            out.node = path == "." ? part.root : part.root->find(path);
            if (!out.node) return fail(member, "the part has no node " + inQuotes(path));
            return true;
        }
        if (kind == Kind::Mesh) {
            if (!value.is_object() || !value.contains("mesh")) return fail(member, "expected {\"mesh\": recipe}");
            std::string why;
            out.mesh = PartMeshes::build(value["mesh"], why);
            if (!out.mesh) return fail(member + ".mesh", why);
            return true;
        }
        if (!value.is_object() || !value.contains("material")) return fail(member, "expected {\"material\": name}");
        out.material = namedMaterial(value["material"], member + ".material", part);
        // No message is needed here: namedMaterial() has reported the reason for a null.
        return out.material != nullptr;
    }

    // A component type the game does not know declares no kinds for its fields, so the form of the
    // value decides. Whatever is neither a mesh nor a material object is taken for a node path,
    // and reference() then refuses it if it is not a string.
    static PartComponentTypes::ReferenceKind guessKind(const Json& value) {
        using Kind = PartComponentTypes::ReferenceKind;
        if (value.is_object() && value.contains("mesh")) return Kind::Mesh;
        if (value.is_object() && value.contains("material")) return Kind::Material;
        return Kind::Node;
    }

    // Adds the listed components to the part's root. A registered type becomes a real component;
    // an unregistered one is stored in a PendingComponents, which is added when the first such
    // type turns up, so pending stays null if there is none.
    bool components(const Json& list, PartState& part, PendingComponents*& pending) {
        std::set<std::string> seen;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            const std::string member = "components[" + std::to_string(i) + "]";
            if (!c.is_object()) return fail(member, std::string("expected an object, found ") + kindOf(c));
            auto typeIt = c.find("type");
            if (typeIt == c.end() || !typeIt->is_string()) return fail(member + ".type", "missing, or not a string");
            const std::string typeName = typeIt->get<std::string>();
            // A type may occur once per part, whether it is registered or not.
            if (!seen.insert(typeName).second) return fail(member, "a second " + typeName + " on one part");

            Json values = Json::object();
            // Members that start with "@" refer to nodes, meshes or materials and are kept apart
            // from the plain values, with the "@" cut off. The pointers lead into the parsed
            // document, which load() keeps alive until the loader is done.
            std::vector<std::pair<std::string, const Json*>> refs;
            for (const auto& [key, value] : c.items()) {
                if (key == "type") continue;
                if (key.starts_with("@"))
                    refs.emplace_back(key.substr(1), &value);
                else
                    values[key] = value;
            }

            if (const PartComponentTypes::Type* type = PartComponentTypes::find(typeName)) {
                // Checked before the component is added, so a misspelt value is reported by name
                // together with its component type.
                for (const auto& [key, value] : values.items()) {
                    (void)value;
                    if (std::find(type->fields.begin(), type->fields.end(), key) == type->fields.end())
                        return fail(member, inQuotes(key) + " is not a template value of " + typeName);
                }
                Component* comp = type->add(*part.root);
                std::string why;
                // Plain values go in before the references are set. The text in why continues the
                // path after the dot, so the message argument stays empty.
                if (!type->read(values, *comp, why)) return fail(member + "." + why, "");
                for (const auto& [field, value] : refs) {
                    auto f = type->references.find(field);
                    if (f == type->references.end())
                        return fail(member, inQuotes("@" + field) + " is not a reference field of " + typeName);
                    PartComponentTypes::Reference r;
                    if (!reference(*value, member + ".@" + field, part, f->second.kind, r)) return false;
                    if (!f->second.set(*comp, r, why)) return fail(member + ".@" + field, why);
                }
            } else {
                // Not in the game yet: keep the values, with the references checked and resolved.
                if (!pending) pending = part.root->addComponent<PendingComponents>();
                PendingComponents::Entry e;
                e.type = typeName;
                e.values = values;
                for (const auto& [field, value] : refs) {
                    PartComponentTypes::Reference r;
                    const auto kind = guessKind(*value);
                    if (!reference(*value, member + ".@" + field, part, kind, r)) return false;
                    // reference() fills one of the three for the guessed kind, so each field ends
                    // up in exactly one of these lists.
                    if (r.node) e.nodes.emplace_back(field, r.node);
                    if (r.mesh) e.meshes.emplace_back(field, r.mesh);
                    if (r.material) e.materials.emplace_back(field, r.material);
                }
                pending->components.push_back(std::move(e));
                Log::debug("PartCatalogue: ", where_, ": ", typeName, " is not built yet; its values are kept as data");
            }
        }
        return true;
    }

    // Adds an AudioSource to the root and fills it from the recipe. "effect" is required, while
    // "volume" and "loop" keep the component's defaults if they are absent.
    bool readSound(const Json& recipe, SceneObject& root) {
        if (!recipe.is_object()) return fail("sound", "expected an object");
        auto* source = root.addComponent<AudioSource>();
        for (const auto& [key, value] : recipe.items()) {
            if (key == "effect") {
                const std::string name = value.is_string() ? value.get<std::string>() : std::string();
                // Searches the built-in effects by name. If none matches, clip stays null and the
                // next line reports it.
                for (int i = 0; i < int(SoundEffect::Count); ++i)
                    if (Synth::effectName(SoundEffect(i)) == name) source->clip = Synth::effect(SoundEffect(i));
                if (!source->clip) return fail("sound.effect", "no sound effect named " + inQuotes(name));
            } else if (key == "volume") {
                if (!value.is_number() || value.get<float>() < 0 || value.get<float>() > 1)
                    return fail("sound.volume", "expected a volume from 0 to 1");
                source->volume = value.get<float>();
            } else if (key == "loop") {
                if (!value.is_boolean()) return fail("sound.loop", "expected true or false");
                source->loop = value.get<bool>();
            } else {
                return fail("sound." + key, "unknown member");
            }
        }
        // Reached without a clip when the object has no "effect" member at all.
        if (!source->clip) return fail("sound.effect", "missing");
        return true;
    }

    // --- one part ---
    bool readPart(const Json& entry, int index, PartsList& list) {
        // Builds one template and adds it to the list. The order of the steps is fixed: the "vab"
        // values come first because nodes use TankPaint, then the children in the order other code
        // indexes them, then the components, whose references need those nodes. The list is
        // touched only at the very end.
        if (!entry.is_object()) return fail("", std::string("expected an object, found ") + kindOf(entry));
        static const std::set<std::string> known = {"name",      "tab",   "basic", "description", "icon",       "vab",
                                                    "collision", "model", "sound", "components",  "children"};
        for (const auto& [key, value] : entry.items()) {
            (void)value;
            if (!known.count(key)) return fail(key, "unknown member");
        }
        auto str = [&](const char* key, std::string& out) {
            auto it = entry.find(key);
            if (it == entry.end()) return fail(key, "missing");
            if (!it->is_string() || it->get<std::string>().empty())
                return fail(key, std::string("expected a non-empty string, found ") + kindOf(*it));
            out = it->get<std::string>();
            return true;
        };
        std::string name, description;
        if (!str("name", name) || !str("description", description)) return false;
        auto tabIt = entry.find("tab");
        if (tabIt == entry.end()) return fail("tab", "missing");
        // Compared as long long, so a large whole number is refused by the range check instead of
        // being cut down to an int that might fit.
        if (!tabIt->is_number_integer() || tabIt->get<long long>() < 0 || tabIt->get<long long>() >= kTabs)
            return fail("tab", "expected a palette tab from 0 to " + std::to_string(kTabs - 1));
        bool basic = false;
        if (auto it = entry.find("basic"); it != entry.end()) {
            if (!it->is_boolean()) return fail("basic", std::string("expected true or false, found ") + kindOf(*it));
            basic = it->get<bool>();
        }
        PartView view;
        if (auto it = entry.find("icon"); it != entry.end()) {
            if (!it->is_object()) return fail("icon", "expected an object");
            for (const auto& [key, value] : it->items()) {
                if (key == "rotation") {
                    if (!vec3(value, view.rotation, kMaxAngle))
                        return fail("icon.rotation", "expected [x, y, z], each from -" + limitText(kMaxAngle) + " to " + limitText(kMaxAngle));
                } else if (key == "yaw" || key == "pitch") {
                    if (!value.is_number()) return fail("icon." + key, std::string("expected a number, found ") + kindOf(value));
                    // Picks the field to write by key; a conditional between two members of the
                    // same type can be passed on as a reference.
                    if (!bounded(value, kMaxAngle, key == "yaw" ? view.yaw : view.pitch))
                        return fail("icon." + key, "out of range (-" + limitText(kMaxAngle) + " to " + limitText(kMaxAngle) + ")");
                } else {
                    return fail("icon." + key, "unknown member");
                }
            }
        }

        PartState part;
        part.root = PrefabLibrary::createTemplate(name);
        // Recorded right after it is made, so that a fault in any later step still removes it.
        made_.push_back(part.root);
        part.root->tag = "RocketPart";
        part.vab = part.root->addComponent<VABMode>();
        auto vabIt = entry.find("vab");
        if (vabIt == entry.end() || !vabIt->is_object()) return fail("vab", "missing, or not an object");
        {
            // The permitted names come from VABMode's own field list, so a field added there can
            // be used in the catalogue without a change here.
            const auto names = fieldNames<VABMode>();
            for (const auto& [key, value] : vabIt->items()) {
                (void)value;
                if (std::find(names.begin(), names.end(), key) == names.end())
                    return fail("vab", inQuotes(key) + " is not a template value of VABMode");
            }
            std::string why;
            if (!JsonRecord::readInto(*vabIt, *part.vab, why)) return fail("vab." + why, "");
        }
        VABMode& vab = *part.vab;
        // Set after the "vab" values, so the place in the "parts" array has the last word. Moving
        // a part within the array changes its number.
        vab.type = index;
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused along with 0 and negative sizes. The upper limits below use the same form. Mass
        // and actualVolume may be 0.
        if (!(vab.Width > 0.0f) || !(vab.Height > 0.0f)) return fail("vab", "Width and Height must be greater than 0");
        if (vab.Mass < 0.0f || vab.actualVolume < 0.0f) return fail("vab", "Mass and actualVolume may not be negative");
        {
            const std::pair<const char*, float> sizes[] = {{"Width", vab.Width}, {"Height", vab.Height}, {"Depth", vab.Depth}};
            // Width and Height are known to be positive here, so fabs matters for Depth alone,
            // which may be negative within the same limit.
            for (const auto& [key, v] : sizes)
                if (!(std::fabs(v) <= CraftValidator::kMaxPartSize))
                    return fail(std::string("vab.") + key, "out of range (at most " + limitText(CraftValidator::kMaxPartSize) + " m)");
            if (!(vab.Mass <= CraftValidator::kMaxCraftMass))
                return fail("vab.Mass", "out of range (at most " + limitText(CraftValidator::kMaxCraftMass) + " kg)");
            // The volume of a cube with the largest permitted side, worked out in double.
            const double maxVolume = double(CraftValidator::kMaxPartSize) * CraftValidator::kMaxPartSize * CraftValidator::kMaxPartSize;
            if (!(vab.actualVolume <= maxVolume))
                return fail("vab.actualVolume", "out of range (at most " + limitText(maxVolume) + ")");
        }
        // Checked for every part, whether or not one of its nodes uses "@paint", because the
        // part's default colour is looked up by this number.
        if (vab.TankPaint < 0 || std::size_t(vab.TankPaint) >= paints_.size())
            return fail("vab.TankPaint", "names no paint");

        // The part's own sound source, which its behaviours play.
        if (auto it = entry.find("sound"); it != entry.end()) {
            if (!readSound(*it, *part.root)) return false;
        }

        // Child 0: the collision child.
        auto colIt = entry.find("collision");
        if (colIt == entry.end()) return fail("collision", "missing");
        std::string why;
        auto collisionMesh = PartMeshes::build(*colIt, why);
        if (!collisionMesh) return fail("collision", why);
        collisionMesh->name = name + " collision";
        // Must be the first child made: ExampleRocket::assemble() reaches it as child(0) to set
        // its layer.
        SceneObject* collider = PrefabLibrary::scene().createObject("Collider", part.root);
        collider->setLayer(PartCatalogue::kPartLayer);
        auto* mc = collider->addComponent<MeshCollider>();
        mc->setSharedMesh(collisionMesh);
        // The template looks as an instance does once created.
        if (vab.adaptColliderModel) collider->setLocalScale({vab.Width, vab.Height, vab.Width});

        // Child 1: the visual model.
        auto modelIt = entry.find("model");
        if (modelIt == entry.end()) return fail("model", "missing");
        // The model starts at depth 0, is called "Model" unless it names itself, and may set
        // part.paint and part.adapt.
        if (!node(*modelIt, part.root, "model", part, "Model", 0)) return false;

        // Child 2: pipe visuals of a container part.
        const Json empty = Json::array();
        auto compIt = entry.find("components");
        // A missing list counts as an empty one. Both choices are existing objects, so comps
        // refers to one of them without copying the JSON; empty therefore has to live as long as
        // comps.
        const Json& comps = compIt == entry.end() ? empty : *compIt;
        if (!comps.is_array()) return fail("components", "expected an array");
        // The component list is scanned ahead for this one type, because "Pipes" has to be created
        // before the nodes of "children" to become child 2. The components themselves are read
        // later.
        bool container = false;
        for (const Json& c : comps)
            if (c.is_object() && c.value("type", std::string()) == "pipeManager") container = true;
        // A part that is no container gets no placeholder, so there child 2 is the first entry of
        // "children", if it has one.
        if (container) PrefabLibrary::scene().createObject("Pipes", part.root);

        if (auto it = entry.find("children"); it != entry.end()) {
            if (!it->is_array()) return fail("children", "expected an array of nodes");
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!node((*it)[i], part.root, "children[" + std::to_string(i) + "]", part, nullptr, 0)) return false;
        }

        // Assigned once all nodes are read, since the painted and the resizable renderer may sit
        // in the model or in "children", at any depth.
        vab.TankColor = part.paint;
        vab.AdaptMesh = part.adapt;
        if (vab.adaptModel && (!part.paint || !part.adapt))
            return fail("model", "a resizable part needs a painted (\"paint\") and a resizable (\"adapt\") renderer");
        if (vab.BecomeInvisible && !part.paint) return fail("model", "a fairing needs a painted renderer");
        // Walks from the resizable renderer up to the root and requires each node on the way to
        // have no offset, turn or scale. The root itself is not tested. Position and scale must
        // match exactly, while the rotation may differ by a tiny angle.
        if (part.adapt)
            for (SceneObject* o = part.adapt->object(); o != part.root; o = o->parent())
                if (o->localPosition() != Vec3::zero() || Quat::angle(o->localRotation(), Quat::identity()) > 1e-3f ||
                    o->localScale() != Vec3::one())
                    return fail("model", "the resizable renderer must sit at the part's centre, unturned and unscaled");

        PendingComponents* pending = nullptr;
        if (!components(comps, part, pending)) return false;

        // These arrays run in parallel: entry k of each belongs to the same part, and k equals its
        // vab.type. They grow together after the last check, so a refused part leaves no gap.
        // PartsType holds the palette tab.
        list.Parts.push_back(part.root);
        list.PartsType.push_back(tabIt->get<int>());
        list.PartsDescription.push_back(description);
        list.IsBasicPart.push_back(basic);
        list.Views.push_back(view);
        list.PartsSprites.emplace_back(); // drawn when first shown
        return true;
    }

    std::string& error_;
    // Names the part being read; fail() puts it in front of its messages.
    std::string where_;
    std::map<std::string, std::shared_ptr<Material>> materials_;
    std::vector<std::shared_ptr<Material>> paints_;
    // Roots of the templates made in this load, kept so that discard() can undo them.
    std::vector<SceneObject*> made_;
};

// Words the message for a repeated member in the same style as Loader's. The path "parts", "[4]",
// "components", "[0]" with key "type" gives part 4, its quoted name, then components[0]: "type"
// appears twice.
std::string describeDuplicate(const Duplicate& d, const Json& doc) {
    std::string where;
    std::size_t first = 0;
    if (d.path.size() >= 2 && d.path[0] == "parts" && d.path[1].size() > 2) {
        // Strips the brackets: "[12]" becomes 12.
        const std::size_t k = std::stoul(d.path[1].substr(1, d.path[1].size() - 2));
        where = "part " + std::to_string(k);
        // The loader has not looked at the document yet, so each step down to the name is tested
        // before it is used. Without a usable name the number alone has to do.
        if (doc.is_object() && doc.contains("parts") && doc["parts"].is_array() && k < doc["parts"].size()) {
            const Json& p = doc["parts"][k];
            if (p.is_object() && p.contains("name") && p["name"].is_string()) where += " " + inQuotes(p["name"].get<std::string>());
        }
        // The first two steps are already told by "part 4", so the path starts after them.
        first = 2;
    }
    std::string path;
    for (std::size_t i = first; i < d.path.size(); ++i) {
        // An index is attached directly and a key gets a dot, except at the start of the path:
        // components[0], materials.Steel.
        if (!d.path[i].empty() && d.path[i][0] == '[')
            path += d.path[i];
        else
            path += (path.empty() ? "" : ".") + d.path[i];
    }
    // Where and path can each be empty. For a repeat at the top level both are, and the message is
    // just the quoted key with "appears twice".
    std::string message = where;
    if (!path.empty()) message += (message.empty() ? "" : ": ") + path;
    return (message.empty() ? "" : message + ": ") + inQuotes(d.key) + " appears twice";
}

} // namespace

std::filesystem::path PartCatalogue::defaultPath() { return GameFolders::contentFolder / "parts" / "catalogue.json"; }

std::shared_ptr<PartsList> PartCatalogue::load(std::string_view text, std::string& error) {
    // Cleared first because Loader::fail() never replaces a text that is already there.
    error.clear();
    // Must come before the parts are read: components() treats a type it cannot find as pending
    // data instead of adding the component.
    PartComponentTypes::registerBuiltTypes();
    Json doc;
    std::optional<Duplicate> duplicate;
    if (!parseStrict(text, doc, error, duplicate)) return nullptr;
    // Repeats are refused before the loader runs, so nothing has been built at this point. A
    // syntax error takes precedence, since it ends the parse.
    if (duplicate) {
        error = describeDuplicate(*duplicate, doc);
        return nullptr;
    }
    return Loader(error).run(doc);
}

// A file that cannot be read passes on the reader's own message, while a fault in the content gets
// the path in front. On success error is left untouched.
std::shared_ptr<PartsList> PartCatalogue::loadFile(const std::filesystem::path& path, std::string& error) {
    std::string why;
    auto text = Files::readText(path, &why);
    if (!text) {
        error = why;
        return nullptr;
    }
    auto list = load(*text, why);
    if (!list) error = path.string() + ": " + why;
    return list;
}

std::shared_ptr<PartsList> PartCatalogue::shared(std::string* error) {
    // A reset prefab library takes the templates with it; load again then.
    const bool stale = shared_ && (shared_->Parts.empty() || !shared_->Parts.front());
    // Loads on the first call only. A failure is remembered through sharedError_, so later calls
    // return null with the same message and do not read the file again.
    if (!shared_ && sharedError_.empty()) shared_ = loadFile(defaultPath(), sharedError_);
    else if (stale) {
        // The old message is cleared before the second attempt, so that afterwards it describes
        // this load alone.
        sharedError_.clear();
        shared_ = loadFile(defaultPath(), sharedError_);
    }
    // The caller's string is written only when there is no list to return, and it may be omitted.
    if (!shared_ && error) *error = sharedError_;
    return shared_;
}

void PartCatalogue::resetStatics() {
    // Both have to go: a message left in sharedError_ would keep shared() from trying again.
    shared_.reset();
    sharedError_.clear();
}

} // namespace ZelvarG
