/*
 * Keeps a shader together with the parameter values set over it, and numbers each state so that
 * readers can tell when to refresh. Setters by id compare first, then go through slot(), which
 * takes a new version and finds or appends the entry. Getters look in the set values, and those
 * for floats, vectors and colours fall back to the shader's default. slots() caches where a
 * program's ids sit in the value list, and that cache lasts until the version moves.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"

#include <atomic>

namespace zelvar {

namespace {
// Shared by all materials, so a version number is not handed out twice. The first one is 1, which
// leaves 0 to mean "not resolved yet" in a new SlotTable.
std::atomic<uint64_t> versionCounter{0};
}

int Material::kColorId() {
    static const int id = Shader::propertyToId("_Color");
    return id;
}

int Material::kMainTexId() {
    static const int id = Shader::propertyToId("_MainTex");
    return id;
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) { touch(); }

Material::Material(const std::string& shaderName) : Material(Shader::find(shaderName)) {}

// Textures stay shared with the source; the value list is its own. The slot tables are left out
// and fill again on demand under the new version.
Material::Material(const Material& other)
    : name(other.name), shader_(other.shader_), values_(other.values_), queue_(other.queue_) {
    touch();
}

void Material::touch() { version_ = ++versionCounter; }

void Material::setShader(std::shared_ptr<Shader> shader) {
    shader_ = std::move(shader);
    touch();
}

int Material::renderQueue() const {
    if (queue_ >= 0) return queue_;
    return shader_ ? shader_->renderQueue() : RenderQueue::kGeometry;
}

const std::vector<int>& Material::slots(uint64_t key, const std::vector<int>& ids) const {
    SlotTable* table = nullptr;
    for (SlotTable& t : slotTables_)
        if (t.key == key) table = &t;
    if (!table) {
        // A material meets a few programs (its shader's variants); an old one makes room.
        if (slotTables_.size() >= 8) slotTables_.erase(slotTables_.begin());
        table = &slotTables_.emplace_back();
        table->key = key;
    } else if (table->version == version_ && table->index.size() == ids.size()) {
        return table->index;
    }
    // With values set in the order 9, 7, the ids {7, 9, 4} resolve to {1, 0, -1}. The returned
    // reference lasts only until the next slots() call, which may erase or move tables.
    table->version = version_;
    table->index.assign(ids.size(), -1);
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t k = 0; k < values_.size(); ++k)
            if (values_[k].id == ids[i]) table->index[i] = int(k);
    return table->index;
}

const Material::Value* Material::findValue(int id) const {
    for (auto& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

Material::Value& Material::slot(int id, ShaderProperty::Type type) {
    touch();
    for (auto& v : values_)
        if (v.id == id) {
            // A parameter takes the type of its latest setter. Entries are never removed, so each
            // id occurs once and keeps its index.
            v.type = type;
            return v;
        }
    values_.push_back(Value{id, type, {}, nullptr});
    return values_.back();
}

// Setting what is already there leaves the version alone: a component that sets its colour
// every frame does not make the renderer send it again.
bool Material::unchanged(int id, ShaderProperty::Type type, Vec4 v) const {
    // The type counts as well: a float 1 and a vector (1, 0, 0, 0) hold equal numbers but are
    // different values. A NaN never equals itself, so setting one takes a new version each time.
    const Value* old = findValue(id);
    return old && old->type == type && old->v.x == v.x && old->v.y == v.y && old->v.z == v.z && old->v.w == v.w;
}

void Material::setFloat(int id, float v) {
    if (!unchanged(id, ShaderProperty::Type::Float, {v, 0, 0, 0})) slot(id, ShaderProperty::Type::Float).v = {v, 0, 0, 0};
}
void Material::setColor(int id, Rgba c) {
    const Vec4 v{c.r, c.g, c.b, c.a};
    if (!unchanged(id, ShaderProperty::Type::Color, v)) slot(id, ShaderProperty::Type::Color).v = v;
}
void Material::setVector(int id, Vec4 v) {
    if (!unchanged(id, ShaderProperty::Type::Vector, v)) slot(id, ShaderProperty::Type::Vector).v = v;
}
void Material::setTexture(int id, std::shared_ptr<Texture> t) {
    const Value* old = findValue(id);
    if (old && old->type == ShaderProperty::Type::Texture && old->texture == t) return;
    slot(id, ShaderProperty::Type::Texture).texture = std::move(t);
}

float Material::getFloat(int id) const {
    if (auto* v = findValue(id)) return v->v.x;
    if (shader_)
        if (auto* p = shader_->property(id)) return p->value.x;
    return 0.0f;
}

Rgba Material::getColor(int id) const {
    Vec4 v = getVector(id);
    return {v.x, v.y, v.z, v.w};
}

Vec4 Material::getVector(int id) const {
    if (auto* v = findValue(id)) return v->v;
    if (shader_)
        if (auto* p = shader_->property(id)) return p->value;
    return {};
}

std::shared_ptr<Texture> Material::getTexture(int id) const {
    // The shader is not asked here, so a texture that was never set reads as null even if the
    // shader declares the property.
    if (auto* v = findValue(id)) return v->texture;
    return nullptr;
}

bool Material::hasProperty(std::string_view name) const {
    int id = Shader::propertyToId(name);
    return findValue(id) || (shader_ && shader_->property(id));
}

void Material::setTextureScale(std::string_view texName, Vec2 scale) {
    int id = Shader::propertyToId(std::string(texName) + "_ST");
    // x and y hold the scale, z and w the offset, and each setter carries the other half over.
    // From nothing set, scale (2, 3) stores (2, 3, 0, 0); offset (0.5, 0) then makes it (2, 3,
    // 0.5, 0).
    Vec4 st = findValue(id) ? findValue(id)->v : Vec4{1, 1, 0, 0};
    setVector(id, {scale.x, scale.y, st.z, st.w});
}

void Material::setTextureOffset(std::string_view texName, Vec2 offset) {
    int id = Shader::propertyToId(std::string(texName) + "_ST");
    Vec4 st = findValue(id) ? findValue(id)->v : Vec4{1, 1, 0, 0};
    setVector(id, {st.x, st.y, offset.x, offset.y});
}

} // namespace zelvar
