/*
 * Builds a GL program from a shader variant and sorts its active uniforms: names starting with
 * "u_" go to the renderer's fixed fields, the others become material parameters with fallbacks
 * resolved in advance. build() runs compileStage() for each stage, links, then assigns texture
 * units. It needs a current context, and the program is tied to that context's epoch.
 */
#include "engine/render/gl/GlProgram.h"

#include "engine/render/Shader.h"

#include <atomic>

namespace zelvar {

// Appends to log, so messages of earlier steps stay. Without out the stage is only checked and the
// shader object is deleted.
bool GlProgram::compileStage(GLenum stage, const std::string& source, std::string& log, GLuint* out) {
    GLuint sh = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        // At least one character, so a driver that reports no log still leaves a valid empty
        // string.
        std::string text(size_t(std::max(len, 1)), '\0');
        glGetShaderInfoLog(sh, len, nullptr, text.data());
        log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(text.c_str());
        glDeleteShader(sh);
        return false;
    }
    if (out) *out = sh;
    else glDeleteShader(sh);
    return true;
}

std::unique_ptr<GlProgram> GlProgram::build(const Shader& shader, const ShaderVariant& variant, std::string& log) {
    const ShaderDialect d = GlContext::gles() ? ShaderDialect::GlslEs300 : ShaderDialect::Glsl330;
    GLuint vs = 0, fs = 0;
    if (!compileStage(GL_VERTEX_SHADER, shader.stageSource(true, d, variant), log, &vs)) return nullptr;
    if (!compileStage(GL_FRAGMENT_SHADER, shader.stageSource(false, d, variant), log, &fs)) {
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Attached shaders are only marked for deletion; GL frees them together with the program, or
    // on the failure path below.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::string text(size_t(std::max(len, 1)), '\0');
        glGetProgramInfoLog(prog, len, nullptr, text.data());
        log += "link: " + std::string(text.c_str());
        glDeleteProgram(prog);
        return nullptr;
    }

    auto p = std::make_unique<GlProgram>();
    static std::atomic<uint64_t> serials{0};
    p->id = prog;
    p->epoch = GlContext::epoch();
    p->serial = ++serials;
    // glUniform1i writes to the program in use, so it must be bound before the sampler units are
    // set.
    glUseProgram(prog);
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    int unit = 1; // unit 0 is u_mainTex, unit 8 the shadow map
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, GLuint(i), sizeof name, &len, &size, &type, name);
        std::string n(name, size_t(len));
        // GL reports an array as "name[0]"; cutting at the bracket leaves the plain name for the
        // lookups.
        if (auto b = n.find('['); b != std::string::npos) n.resize(b);
        GLint loc = glGetUniformLocation(prog, n.c_str());
        if (loc < 0) continue; // uniform blocks
        if (n.rfind("u_", 0) == 0) {
            if (n == "u_model") p->uModel = loc;
            else if (n == "u_normalMatrix") p->uNormalMatrix = loc;
            else if (n == "u_viewProj") p->uViewProj = loc;
            else if (n == "u_invViewProj") p->uInvViewProj = loc;
            else if (n == "u_cameraPos") p->uCameraPos = loc;
            else if (n == "u_time") p->uTime = loc;
            else if (n == "u_logDepth") p->uLogDepth = loc;
            else if (n == "u_lightDir") p->uLightDir = loc;
            else if (n == "u_lightColor") p->uLightColor = loc;
            else if (n == "u_ambient") p->uAmbient = loc;
            else if (n == "u_shadowMatrix") p->uShadowMatrix = loc;
            else if (n == "u_shadowParams") p->uShadowParams = loc;
            else if (n == "u_shadowMap") p->uShadowMap = loc;
            else if (n == "u_screen") p->uScreen = loc;
            else if (n == "u_mainTex") p->uMainTex = loc;
            // Also skips "u_" names matched by no field, so they never become material parameters.
            continue;
        }
        Param param{Shader::propertyToId(n), loc, type, -1};
        // Defaults resolved here once, not by name at every draw.
        if (const ShaderProperty* sp = shader.property(param.id)) {
            param.fallback = sp->value;
            // Any other default name, "white" included, gives 0.
            param.defaultTexture = sp->texture == "black" ? 1 : sp->texture == "particle" ? 2 : 0;
        } else if (n.ends_with("_ST")) {
            param.fallback = {1, 1, 0, 0};
        }
        if (type == GL_SAMPLER_2D) {
            param.unit = unit++;
            // Steps over the shadow map's unit: seven samplers take 1 to 7 and the eighth gets 9.
            if (param.unit == 8) param.unit = unit++;
            glUniform1i(loc, param.unit);
        }
        // Both lists grow together, so one index fits both.
        p->params.push_back(param);
        p->paramIds.push_back(param.id);
    }
    // Fixed units beyond the material's textures.
    if (p->uShadowMap >= 0) glUniform1i(p->uShadowMap, 8);
    if (p->uMainTex >= 0) glUniform1i(p->uMainTex, 0);
    glUseProgram(0);
    return p;
}

GlProgram::~GlProgram() {
    // If the context is gone, its program went with it, and the number may now belong to another
    // object.
    if (id && GlContext::alive(epoch)) glDeleteProgram(id);
}

} // namespace zelvar
