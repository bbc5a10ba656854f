#pragma once
#include "engine/math/Vec4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

class GlProgram;

enum class BlendMode { Off, Alpha, Additive, Premultiplied };
enum class CullMode { Back, Front, Off };
enum class DepthTest { LessEqual, Less, Always };
enum class ShaderDialect { Glsl330, GlslEs300 };

/// Draw order of materials: lower queues draw first; from kTransparent on, back to front.
struct RenderQueue {
    static constexpr int kBackground = 1000;
    static constexpr int kGeometry = 2000;
    static constexpr int kAlphaTest = 2450;
    static constexpr int kTransparent = 3000;
    static constexpr int kOverlay = 4000;
    /// Queues from here on are sorted back to front.
    static constexpr int kFirstSorted = 2501;
};

/// What a program is built for, as macros its source tests with #if: a software rasteriser
/// runs both sides of every branch, so work a draw does not need is left out at compile time.
/// A shader that never names a macro builds one program whatever the choice.
struct ShaderVariant {
    /// ZELVAR_SHADOWS: 0 no shadow map, 1 one filtered tap, 2 nine taps.
    int shadows = 0;
    /// ZELVAR_TEXTURES: texture slots an interface draw reads (1, 2, 4 or 8).
    int textures = 1;
    /// ZELVAR_FRAG_DEPTH: the fragment stage writes a logarithmic depth.
    bool fragDepth = false;
    bool operator==(const ShaderVariant&) const = default;
};

/// A material parameter a shader declares, with its default.
struct ShaderProperty {
    enum class Type { Float, Color, Vector, Texture };
    std::string name;
    Type type = Type::Float;
    int id = 0;
    Vec4 value;          ///< float in x; colour as r, g, b, a
    std::string texture; ///< default texture: "white" (anything else also gives white for now)
};

/// A GLSL program read from content/shaders/NAME.glsl, with the render state and the
/// properties its header lines declare:
///   //! queue geometry|transparent|background|overlay|alphatest|<number>
///   //! blend off|alpha|additive|premultiplied    //! zwrite on|off
///   //! ztest lequal|less|always                  //! cull back|front|off
///   //! shadows on|off                            (opaque materials cast shadows by default)
///   //! hiddenwhenclear _Color                    (alpha 0 in that colour: nothing is drawn)
///   //! property _Color color 1 1 1 1 | _Intensity float 0 | _MainTex texture white | _Dir vector 0 0 1 0
/// The file starts with "#version 330 core"; one file holds both stages between
/// "#ifdef VERTEX" and "#ifdef FRAGMENT", and `#include "include/x.glsl"` pulls in shared code.
/// Written to the common subset of GLSL 330 core and GLSL ES 300, so swapping the version line
/// is all a GLES build needs.
class Shader {
public:
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    /// The shader of that name (file stem), loaded once; nullptr with a log line when missing
    /// or malformed.
    static std::shared_ptr<Shader> find(const std::string& name);
    /// A shader from source text; `includeDir` resolves its includes. nullptr and `error` on failure.
    static std::shared_ptr<Shader> fromSource(const std::string& name, const std::string& source,
                                              std::string* error = nullptr);
    /// Where shader files are read: $ZELVAR_CONTENT_DIR/shaders when set, else the build's content folder.
    static std::string directory();
    static void setDirectory(const std::string& dir);
    /// Every shader file in directory() (not the includes), by name.
    static std::vector<std::string> availableNames();
    /// Forgets loaded shaders (tests).
    static void resetStatics();

    /// A small process-wide number for a property name, used for fast lookups.
    static int propertyToId(std::string_view name);
    static const std::string& idToProperty(int id);

    const std::string& name() const { return name_; }
    int renderQueue() const { return queue_; }
    BlendMode blend() const { return blend_; }
    bool zWrite() const { return zWrite_; }
    DepthTest zTest() const { return zTest_; }
    CullMode cull() const { return cull_; }
    bool castsShadows() const { return castsShadows_; }
    /// Property id of the colour whose alpha 0 makes the material draw nothing; -1 for none.
    int hiddenWhenClear() const { return hiddenWhenClear_; }
    /// Its source may drop fragments, so a surface drawn with it can have holes.
    bool discards() const { return discards_; }
    const std::vector<ShaderProperty>& properties() const { return properties_; }
    const ShaderProperty* property(int id) const;

    /// The complete source of one stage in a dialect and variant, includes expanded.
    std::string stageSource(bool vertex, ShaderDialect dialect, ShaderVariant variant = {}) const;
    /// The variant as this shader builds it: choices its source does not test are reset.
    ShaderVariant effective(ShaderVariant v) const;

    /// Engine-internal: the linked program of a variant for the current context (nullptr if it fails).
    GlProgram* program(ShaderVariant variant = {});

private:
    Shader() = default;
    bool parse(const std::string& source, std::string* error);

    std::string name_;
    std::string body_; // source after the version line, includes expanded
    int queue_ = RenderQueue::kGeometry;
    BlendMode blend_ = BlendMode::Off;
    bool zWrite_ = true;
    DepthTest zTest_ = DepthTest::LessEqual;
    CullMode cull_ = CullMode::Back;
    bool castsShadows_ = true;
    int hiddenWhenClear_ = -1;
    bool shadowsGiven_ = false;
    std::vector<ShaderProperty> properties_;
    bool testsShadows_ = false, testsTextures_ = false, testsFragDepth_ = false;
    bool discards_ = false;
    struct Built {
        ShaderVariant variant;
        std::unique_ptr<GlProgram> program;
        bool failed = false;
        uint64_t failedEpoch = 0;
    };
    std::vector<Built> programs_;
};

} // namespace zelvar
