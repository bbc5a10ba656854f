#include "engine/render/gl/GlContext.h"

#include "engine/core/Log.h"

namespace zelvar {

void GlContext::created() {
    ++epoch_;
    live_ = true;
#ifdef __EMSCRIPTEN__
    gles_ = true;
#else
    gles_ = !epoxy_is_desktop_gl();
#endif
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    maxSamples_ = samples;
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GlContext::destroyed() {
    live_ = false;
    ++epoch_;
}

int GlContext::checkErrors(const char* where) {
    if (!live_) return 0;
    int n = 0;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && n < 32; e = glGetError()) {
        ++n;
        Log::error("GL error 0x", std::hex, e, std::dec, " in ", where);
    }
    return n;
}

std::string GlContext::versionString() {
    if (!live_) return "none";
    auto str = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    return str(GL_VERSION) + " / " + str(GL_RENDERER);
}

} // namespace zelvar
