#pragma once
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"
#include "engine/render/Shader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

class Texture;

/// A shader and the values of its named parameters ("_Color", "_Intensity", "_PlanetPos", ...).
/// Shared through std::shared_ptr; an object that needs its own copy makes one explicitly:
///   auto mine = std::make_shared<Material>(*shared);
/// Reading a parameter that was never set gives the shader's declared default.
class Material {
public:
    std::string name;

    explicit Material(std::shared_ptr<Shader> shader);
    /// A material of the named shader (Shader::find); without that shader it draws nothing.
    explicit Material(const std::string& shaderName);
    /// An independent copy: same shader, same values, changed separately from then on.
    explicit Material(const Material& other);
    Material& operator=(const Material&) = delete;

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void setShader(std::shared_ptr<Shader> shader);

    void setFloat(std::string_view name, float v) { setFloat(Shader::propertyToId(name), v); }
    void setColor(std::string_view name, Rgba c) { setColor(Shader::propertyToId(name), c); }
    void setVector(std::string_view name, Vec4 v) { setVector(Shader::propertyToId(name), v); }
    void setTexture(std::string_view name, std::shared_ptr<Texture> t) { setTexture(Shader::propertyToId(name), std::move(t)); }
    float getFloat(std::string_view name) const { return getFloat(Shader::propertyToId(name)); }
    Rgba getColor(std::string_view name) const { return getColor(Shader::propertyToId(name)); }
    Vec4 getVector(std::string_view name) const { return getVector(Shader::propertyToId(name)); }
    std::shared_ptr<Texture> getTexture(std::string_view name) const { return getTexture(Shader::propertyToId(name)); }
    /// The shader declares it or a value was set.
    bool hasProperty(std::string_view name) const;

    // By property id (Shader::propertyToId), for code that sets values every frame.
    void setFloat(int id, float v);
    void setColor(int id, Rgba c);
    void setVector(int id, Vec4 v);
    void setTexture(int id, std::shared_ptr<Texture> t);
    float getFloat(int id) const;
    Rgba getColor(int id) const;
    Vec4 getVector(int id) const;
    std::shared_ptr<Texture> getTexture(int id) const;

    /// "_Color".
    Rgba color() const { return getColor(kColorId()); }
    void setColor(Rgba c) { setColor(kColorId(), c); }
    /// "_MainTex" and its tiling and offset ("_MainTex_ST").
    std::shared_ptr<Texture> mainTexture() const { return getTexture(kMainTexId()); }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture(kMainTexId(), std::move(t)); }
    void setTextureScale(std::string_view texName, Vec2 scale);
    void setTextureOffset(std::string_view texName, Vec2 offset);

    /// The shader's queue unless overridden; -1 restores the shader's.
    int renderQueue() const;
    void setRenderQueue(int queue) { queue_ = queue; }

    /// Changes whenever a value or the shader changes.
    uint64_t version() const { return version_; }

    struct Value {
        int id = 0;
        ShaderProperty::Type type = ShaderProperty::Type::Float;
        Vec4 v;
        std::shared_ptr<Texture> texture;
    };
    const std::vector<Value>& values() const { return values_; }
    /// The set value, or nullptr.
    const Value* findValue(int id) const;
    /// Where each of a list of property ids finds its value: an index into values(), or -1 when
    /// it is not set. Resolved once per `key` (a program reading those ids) and version, so a
    /// draw reads its parameters by slot.
    const std::vector<int>& slots(uint64_t key, const std::vector<int>& ids) const;

    static int kColorId();
    static int kMainTexId();

private:
    Value& slot(int id, ShaderProperty::Type type);
    bool unchanged(int id, ShaderProperty::Type type, Vec4 v) const;
    void touch();
    std::shared_ptr<Shader> shader_;
    std::vector<Value> values_;
    int queue_ = -1;
    uint64_t version_ = 0;
    struct SlotTable {
        uint64_t key = 0, version = 0;
        std::vector<int> index;
    };
    mutable std::vector<SlotTable> slotTables_;
};

} // namespace zelvar
