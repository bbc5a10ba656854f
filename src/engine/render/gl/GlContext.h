#pragma once
// Engine-internal: the GL function loader and the identity of the current context.
// Public engine headers never include this file.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h> // WebGL 2; the browser resolves the functions, no loader needed
#else
#include <epoxy/gl.h>
#endif

#include <cstdint>
#include <string>

namespace zelvar {

/// Tracks the GL context the engine draws with. Every GPU handle remembers the epoch it was
/// made in; a handle from an older epoch belongs to a context that is gone and is neither used
/// nor deleted.
class GlContext {
public:
    /// 0 while no context is current.
    static uint64_t epoch() { return live_ ? epoch_ : 0; }
    static bool current() { return live_; }
    static bool alive(uint64_t handleEpoch) { return live_ && handleEpoch == epoch_; }
    static bool gles() { return gles_; }
    /// The context rasterises on the CPU (llvmpipe, softpipe, SwiftShader and the like).
    static bool software() { return live_ && software_; }
    /// GL_MAX_SAMPLES of the current context.
    static int maxSamples() { return maxSamples_; }
    /// glClipControl is there (GL 4.5, ARB_clip_control or EXT_clip_control): depth from 0 to 1
    /// in clip space, which a reversed float depth buffer needs.
    static bool clipControl() { return live_ && clipControl_ && clipControlAllowed_; }
    /// Tests turn clip control off to try the fallback depth.
    static void allowClipControl(bool on) { clipControlAllowed_ = on; }
    /// Sets the clip-space depth range: 0..1 (reversed depth) or the usual -1..1.
    static void setZeroToOneDepth(bool on);

    /// Called by the window once its context is current.
    static void created();
    static void destroyed();

    /// Reads and logs every pending GL error; returns how many there were.
    static int checkErrors(const char* where);
    static std::string versionString();

private:
    static inline uint64_t epoch_ = 0;
    static inline bool live_ = false;
    static inline bool gles_ = false;
    static inline int maxSamples_ = 0;
    static inline bool software_ = false;
    static inline bool clipControl_ = false;
    static inline bool clipControlAllowed_ = true;
};

} // namespace zelvar
