/*
 * Reads shader text files, turns their header lines into render state and material properties, and
 * builds GL programs from the rest on demand. A lookup by name goes through a process-wide
 * registry to fromSource() and parse(), which reads the header first and expands includes after
 * it. What remains is one body of text shared by both stages. Each program is that body behind a
 * few generated macro lines, compiled when a variant is first asked for and kept while its GL
 * context lives. Property names become small integers held in the same registry, and these outlast
 * a change of folder.
 */
#include "engine/render/Shader.h"

#include "engine/core/Log.h"
#include "engine/render/gl/GlProgram.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <cctype>
#include <sstream>
#include <unordered_map>

namespace zelvar {

namespace {

// State shared by the static functions. A name is in `loaded` or in `missing`, not both: find()
// returns early when either has it. `names` starts with an empty entry, so id 0 belongs to no real
// property.
struct Registry {
    std::string dir;
    std::map<std::string, std::shared_ptr<Shader>> loaded;
    std::map<std::string, bool> missing;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names{""};
};

// Built at the first call, so static initialisers elsewhere can register property names before
// main() without depending on link order.
Registry& registry() {
    static Registry r;
    return r;
}

// The environment variable wins over the folder compiled in; set but empty counts as unset. The
// last resort is relative to the working directory.
std::string defaultDirectory() {
    if (const char* env = std::getenv("ZELVAR_CONTENT_DIR"); env && *env) return std::string(env) + "/shaders";
#ifdef ZELVAR_CONTENT_DIR
    return std::string(ZELVAR_CONTENT_DIR) + "/shaders";
#else
    return "content/shaders";
#endif
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

// Expands #include "file" lines (relative to the shader folder), each file once.
bool expandIncludes(const std::string& src, std::string& out, std::vector<std::string>& seen, std::string* error,
                    int depth) {
    // The top source has depth 0, so includes may nest eight levels deep. Cycles end sooner,
    // because a file enters `seen` before its own text is expanded.
    if (depth > 8) {
        if (error) *error = "includes nested too deep";
        return false;
    }
    std::istringstream in(src);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view t = line;
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        if (t.rfind("#include", 0) == 0) {
            auto q0 = t.find('"'), q1 = t.rfind('"');
            // A lone quote makes q0 and q1 equal, so it is refused along with a line that has
            // none.
            if (q0 == std::string_view::npos || q1 <= q0) {
                if (error) *error = "bad include line: " + line;
                return false;
            }
            std::string file(t.substr(q0 + 1, q1 - q0 - 1));
            // Files are matched by name as written, and #ifdef blocks are not evaluated: the first
            // mention alone decides where the text lands.
            if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
            seen.push_back(file);
            std::string text;
            if (!readFile(Shader::directory() + "/" + file, text)) {
                if (error) *error = "include '" + file + "' not found";
                return false;
            }
            if (!expandIncludes(text, out, seen, error, depth + 1)) return false;
            continue;
        }
        out += line;
        out += '\n';
    }
    return true;
}

// Splits at any whitespace, so the '\r' left by Windows line endings never sticks to the last
// word.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> w;
    std::istringstream in{std::string(s)};
    std::string x;
    while (in >> x) w.push_back(x);
    return w;
}

} // namespace

// Defined here, where GlProgram is a complete type; the header only declares it, and the
// unique_ptr in Built needs the full type to delete it.
Shader::~Shader() = default;

std::string Shader::directory() {
    auto& r = registry();
    // Resolved at first use and then kept, so a later change of the environment shows only after
    // resetStatics() or setDirectory("").
    if (r.dir.empty()) r.dir = defaultDirectory();
    return r.dir;
}

// Both caches go with the old folder, since the same name may mean another file now. Shaders still
// held by callers live on, and property ids stay valid.
void Shader::setDirectory(const std::string& dir) {
    auto& r = registry();
    r.dir = dir;
    r.loaded.clear();
    r.missing.clear();
}

void Shader::resetStatics() {
    auto& r = registry();
    r.loaded.clear();
    r.missing.clear();
    r.dir.clear();
}

std::vector<std::string> Shader::availableNames() {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception. Subfolders are not entered, which keeps include files out.
    for (auto& e : std::filesystem::directory_iterator(directory(), ec))
        if (e.is_regular_file() && e.path().extension() == ".glsl") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

int Shader::propertyToId(std::string_view name) {
    auto& r = registry();
    auto it = r.ids.find(std::string(name));
    if (it != r.ids.end()) return it->second;
    // Ids count up from 1 in order of first use and index `names`, so both containers must grow
    // together.
    int id = int(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

// An unknown id gives the empty string. The reference points into a vector, so use or copy it
// before registering another name.
const std::string& Shader::idToProperty(int id) {
    auto& r = registry();
    static const std::string none;
    return id > 0 && size_t(id) < r.names.size() ? r.names[size_t(id)] : none;
}

std::shared_ptr<Shader> Shader::find(const std::string& name) {
    auto& r = registry();
    if (auto it = r.loaded.find(name); it != r.loaded.end()) return it->second;
    // A failed name is remembered, so a material asking every frame logs once and does not touch
    // the disk again until the caches are cleared.
    if (r.missing.count(name)) return nullptr;
    std::string src, error;
    const std::string path = directory() + "/" + name + ".glsl";
    std::shared_ptr<Shader> s;
    if (!readFile(path, src)) {
        Log::error("shader '", name, "': cannot read ", path);
    } else {
        s = fromSource(name, src, &error);
        if (!s) Log::error("shader '", name, "': ", error);
    }
    if (!s) {
        r.missing[name] = true;
        return nullptr;
    }
    r.loaded[name] = s;
    return s;
}

std::shared_ptr<Shader> Shader::fromSource(const std::string& name, const std::string& source, std::string* error) {
    // The constructor is private, which rules out make_shared. The result is not entered in the
    // registry; only find() does that.
    std::shared_ptr<Shader> s(new Shader());
    s->name_ = name;
    if (!s->parse(source, error)) return nullptr;
    return s;
}

bool Shader::parse(const std::string& source, std::string* error) {
    auto fail = [&](const std::string& e) {
        if (error) *error = e;
        return false;
    };
    std::istringstream in(source);
    std::string line, rest;
    bool versionSeen = false;
    while (std::getline(in, line)) {
        if (!versionSeen) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            if (line.rfind("#version 330", 0) != 0) return fail("the first line must be '#version 330 core'");
            versionSeen = true;
            // The version line is dropped because stageSource() writes one for the chosen dialect.
            continue;
        }
        // Header lines stay in the body too, where GLSL takes them as ordinary comments. They
        // count anywhere in this source if they start in the first column, but not inside included
        // files, which are expanded after this loop.
        rest += line;
        rest += '\n';
        if (line.rfind("//!", 0) != 0) continue;
        auto w = words(std::string_view(line).substr(3));
        if (w.empty()) continue;
        const std::string& key = w[0];
        auto arg = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
        if (key == "queue") {
            const std::string v = arg(1);
            if (v == "background") queue_ = RenderQueue::kBackground;
            else if (v == "geometry") queue_ = RenderQueue::kGeometry;
            else if (v == "alphatest") queue_ = RenderQueue::kAlphaTest;
            else if (v == "transparent") queue_ = RenderQueue::kTransparent;
            else if (v == "overlay") queue_ = RenderQueue::kOverlay;
            else if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0]))) queue_ = std::atoi(v.c_str());
            else return fail("unknown queue '" + v + "'");
        } else if (key == "blend") {
            const std::string v = arg(1);
            if (v == "off") blend_ = BlendMode::Off;
            else if (v == "alpha") blend_ = BlendMode::Alpha;
            else if (v == "additive") blend_ = BlendMode::Additive;
            else if (v == "premultiplied") blend_ = BlendMode::Premultiplied;
            else return fail("unknown blend '" + v + "'");
        } else if (key == "zwrite") {
            zWrite_ = arg(1) != "off";
        } else if (key == "ztest") {
            const std::string v = arg(1);
            if (v == "lequal") zTest_ = DepthTest::LessEqual;
            else if (v == "less") zTest_ = DepthTest::Less;
            else if (v == "always") zTest_ = DepthTest::Always;
            else return fail("unknown ztest '" + v + "'");
        } else if (key == "cull") {
            const std::string v = arg(1);
            if (v == "back") cull_ = CullMode::Back;
            else if (v == "front") cull_ = CullMode::Front;
            else if (v == "off") cull_ = CullMode::Off;
            else return fail("unknown cull '" + v + "'");
        } else if (key == "shadows") {
            castsShadows_ = arg(1) != "off";
            shadowsGiven_ = true;
        } else if (key == "hiddenwhenclear") {
            if (arg(1).empty()) return fail("hiddenwhenclear needs a colour property");
            hiddenWhenClear_ = propertyToId(arg(1));
        } else if (key == "property") {
            ShaderProperty p;
            p.name = arg(1);
            const std::string type = arg(2);
            if (p.name.empty()) return fail("property without a name");
            // Missing numbers take the default: "_Color color 0.5" gives (0.5, 1, 1, 1), while a
            // vector is filled up with zeros.
            auto num = [&](size_t i, float def) { return i < w.size() ? std::strtof(w[i].c_str(), nullptr) : def; };
            if (type == "float") {
                p.type = ShaderProperty::Type::Float;
                p.value = {num(3, 0), 0, 0, 0};
            } else if (type == "color") {
                p.type = ShaderProperty::Type::Color;
                p.value = {num(3, 1), num(4, 1), num(5, 1), num(6, 1)};
            } else if (type == "vector") {
                p.type = ShaderProperty::Type::Vector;
                p.value = {num(3, 0), num(4, 0), num(5, 0), num(6, 0)};
            } else if (type == "texture") {
                p.type = ShaderProperty::Type::Texture;
                p.texture = arg(3).empty() ? "white" : arg(3);
            } else {
                return fail("property '" + p.name + "' has unknown type '" + type + "'");
            }
            p.id = propertyToId(p.name);
            properties_.push_back(std::move(p));
        } else {
            return fail("unknown header line '" + line + "'");
        }
    }
    if (!versionSeen) return fail("empty source");
    // Decided after the loop so that header lines may come in any order. Queue 2000 without
    // blending casts shadows; queue 2600 does not, being past 2501.
    if (!shadowsGiven_) castsShadows_ = queue_ < RenderQueue::kFirstSorted && blend_ == BlendMode::Off;
    std::vector<std::string> seen;
    std::string expanded;
    if (!expandIncludes(rest, expanded, seen, error, 0)) return false;
    body_ = std::move(expanded);
    // Searched after expansion, so a macro used only by an include counts. It is a plain text
    // search: a mention in a comment counts as well, which at worst builds extra variants or
    // treats a solid surface as one with holes.
    testsShadows_ = body_.find("ZELVAR_SHADOWS") != std::string::npos;
    testsTextures_ = body_.find("ZELVAR_TEXTURES") != std::string::npos;
    testsFragDepth_ = body_.find("ZELVAR_FRAG_DEPTH") != std::string::npos;
    discards_ = body_.find("discard") != std::string::npos;
    return true;
}

const ShaderProperty* Shader::property(int id) const {
    for (auto& p : properties_)
        if (p.id == id) return &p;
    return nullptr;
}

std::string Shader::stageSource(bool vertex, ShaderDialect dialect, ShaderVariant variant) const {
    const ShaderVariant v = effective(variant);
    // GLSL wants #version ahead of everything else, and the macros must stand before the body that
    // tests them.
    std::string s = dialect == ShaderDialect::Glsl330 ? "#version 330 core\n" : "#version 300 es\n#define ZELVAR_GLES 1\n";
    s += vertex ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n";
    s += "#define ZELVAR_SHADOWS " + std::to_string(v.shadows) + "\n#define ZELVAR_TEXTURES " + std::to_string(v.textures) +
         "\n#define ZELVAR_FRAG_DEPTH " + (v.fragDepth ? "1" : "0") + "\n";
    s += body_;
    return s;
}

// Requests that would compile to the same text become equal here, so program() builds them once.
// Texture counts round up to a size with enough slots: 3 becomes 4, 5 becomes 8, and 12 is clamped
// to 8.
ShaderVariant Shader::effective(ShaderVariant v) const {
    ShaderVariant e;
    if (testsShadows_) e.shadows = std::clamp(v.shadows, 0, 2);
    if (testsTextures_) {
        const int t = std::clamp(v.textures, 1, 8);
        e.textures = t <= 1 ? 1 : t <= 2 ? 2 : t <= 4 ? 4 : 8;
    }
    e.fragDepth = testsFragDepth_ && v.fragDepth;
    return e;
}

GlProgram* Shader::program(ShaderVariant variant) {
    if (!GlContext::current()) return nullptr;
    const ShaderVariant v = effective(variant);
    Built* b = nullptr;
    for (Built& x : programs_)
        if (x.variant == v) b = &x;
    // Growing the vector moves the entries but not the programs they own, so pointers returned
    // earlier stay good.
    if (!b) b = &programs_.emplace_back(Built{v, nullptr, false, 0});
    if (b->program && GlContext::alive(b->program->epoch)) return b->program.get();
    if (b->program) {
        b->program->id = 0; // its context is gone: nothing to delete
        b->program.reset();
    }
    // A failure is remembered for this context only, so a broken shader is not recompiled and
    // logged at every draw, yet gets another try once the epoch changes.
    if (b->failed && b->failedEpoch == GlContext::epoch()) return nullptr;
    std::string log;
    b->program = GlProgram::build(*this, v, log);
    if (!b->program) {
        b->failed = true;
        b->failedEpoch = GlContext::epoch();
        Log::error("shader '", name_, "' does not build: ", log);
        return nullptr;
    }
    b->failed = false;
    return b->program.get();
}

} // namespace zelvar
