// Shared by every shader: precision, the camera uniforms and the depth.
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp sampler2DShadow;

uniform mat4 u_viewProj;     // camera-relative world to clip space
uniform mat4 u_model;        // object to camera-relative world space
uniform mat3 u_normalMatrix;
uniform vec3 u_cameraPos;    // world position of the camera
uniform vec4 u_time;         // (seconds, sin, cos, frame time)
// (mode, 1 / log2(far + 1), ln(far + 1), 0). Mode 0: the projection's depth; 1: logarithmic,
// written per fragment (ZELVAR_FRAG_DEPTH); 2: reversed float depth from the projection.
uniform vec4 u_logDepth;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
out float v_logZ;

// Clip position of a camera-relative point, remembering w for a per-fragment depth. `bias`
// pulls overlays in front of the surface they cover (a fraction of the logarithmic range).
vec4 zelvarClip(vec3 rel, float bias) {
    vec4 c = u_viewProj * vec4(rel, 1.0);
    v_logZ = 1.0 + c.w;
    if (u_logDepth.x > 1.5) c.z *= 1.0 + bias * u_logDepth.z;
    return c;
}
vec4 zelvarClip(vec3 rel) { return zelvarClip(rel, 0.0); }
#endif

#ifdef FRAGMENT
in float v_logZ;
layout(location = 0) out vec4 o_color;

// Logarithmic depth per fragment (exact across large triangles): log2(1 + w) / log2(1 + far).
// Only built where the depth buffer cannot hold the range by itself, because a shader that
// writes its depth loses the early depth test.
void zelvarDepth(float bias) {
#if ZELVAR_FRAG_DEPTH
    gl_FragDepth = log2(max(v_logZ, 1e-6)) * u_logDepth.y - bias;
#endif
}
#endif
