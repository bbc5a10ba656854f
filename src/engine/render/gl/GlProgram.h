#pragma once
// Engine-internal: a linked GL program and where its uniforms live.
#include "engine/math/Vec4.h"
#include "engine/render/gl/GlContext.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvar {

class Shader;
class Material;
struct ShaderVariant;

/// Vertex attribute slots every shader declares with layout(location = N).
enum VertexSlot : GLuint { kSlotPosition = 0, kSlotNormal = 1, kSlotColor = 2, kSlotUv = 3, kSlotLocal = 4, kSlotClip = 5, kSlotFill = 6, kSlotTexture = 7 };

class GlProgram {
public:
    /// Compiles and links both stages for the current context; nullptr and `log` on failure.
    static std::unique_ptr<GlProgram> build(const Shader& shader, const ShaderVariant& variant, std::string& log);
    /// Compiles one stage alone; used to check sources without linking.
    static bool compileStage(GLenum stage, const std::string& source, std::string& log, GLuint* out = nullptr);
    ~GlProgram();

    GLuint id = 0;
    uint64_t epoch = 0;
    /// Unique for the life of the process: a program built later at a freed address differs.
    uint64_t serial = 0;

    // Uniforms the renderer sets; -1 when a shader does not use them.
    GLint uModel = -1, uNormalMatrix = -1, uViewProj = -1, uInvViewProj = -1, uCameraPos = -1, uTime = -1,
          uLogDepth = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uShadowMatrix = -1, uShadowParams = -1,
          uShadowMap = -1, uScreen = -1, uMainTex = -1;

    /// A material parameter the program reads.
    struct Param {
        int id;
        GLint location;
        GLenum type;
        int unit; // texture unit for samplers
        /// What a material that sets none gets: the shader's default, or (1, 1, 0, 0) for a
        /// texture's tiling and offset.
        Vec4 fallback;
        /// A sampler's default texture: 0 white, 1 black, 2 the soft particle disc.
        int defaultTexture = 0;
    };
    std::vector<Param> params;
    /// The property ids of params, in the same order (Material::slots).
    std::vector<int> paramIds;

    // What was last uploaded, so repeated draws skip the work.
    uint64_t passStamp = 0;
    const Material* lastMaterial = nullptr;
    uint64_t lastMaterialVersion = 0;
};

} // namespace zelvar
