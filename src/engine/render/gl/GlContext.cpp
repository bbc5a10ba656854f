/*
 * Records what the current GL context is and can do, as static state the rest of the renderer
 * queries. created() must run with the context current, since it asks GL directly; destroyed()
 * ends that state's life.
 */
#include "engine/render/gl/GlContext.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>

namespace zelvar {

void GlContext::created() {
    // Both created() and destroyed() advance the epoch, so the first context gets 1 and the next
    // 3, and 0 is never live.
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
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name(r ? r : "");
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    software_ = false;
    for (const char* k : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software", "lavapipe"})
        if (name.find(k) != std::string::npos) software_ = true;
#ifdef __EMSCRIPTEN__
    clipControl_ = false;
#else
    clipControl_ = gles_ ? epoxy_has_gl_extension("GL_EXT_clip_control")
                         : epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
#endif
    // Drains errors raised so far, so checkErrors() does not blame a later caller.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GlContext::setZeroToOneDepth(bool on) {
#ifndef __EMSCRIPTEN__
    if (!live_ || !clipControl_) return;
    if (gles_) glClipControlEXT(GL_LOWER_LEFT_EXT, on ? GL_ZERO_TO_ONE_EXT : GL_NEGATIVE_ONE_TO_ONE_EXT);
    else glClipControl(GL_LOWER_LEFT, on ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);
#else
    (void)on;
#endif
}

void GlContext::destroyed() {
    live_ = false;
    ++epoch_;
}

int GlContext::checkErrors(const char* where) {
    if (!live_) return 0;
    int n = 0;
    // The cap of 32 ends the loop even if GL keeps reporting errors.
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
