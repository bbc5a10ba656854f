// Shared by every shader: precision, the camera uniforms and logarithmic depth.
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp sampler2DShadow;

uniform mat4 u_viewProj;     // camera-relative world to clip space
uniform mat4 u_model;        // object to camera-relative world space
uniform mat3 u_normalMatrix;
uniform vec3 u_cameraPos;    // world position of the camera
uniform vec4 u_time;         // (seconds, sin, cos, frame time)
uniform vec2 u_logDepth;     // (on, 1 / log2(far + 1))

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
out float v_logZ;

// Clip position of a camera-relative point, remembering w for the depth.
vec4 zelvarClip(vec3 rel) {
    vec4 c = u_viewProj * vec4(rel, 1.0);
    v_logZ = 1.0 + c.w;
    return c;
}
#endif

#ifdef FRAGMENT
in float v_logZ;
layout(location = 0) out vec4 o_color;

// Depth per fragment (exact across large triangles): log2(1 + w) / log2(1 + far).
// `bias` pulls overlays in front of the surface they cover.
void zelvarDepth(float bias) {
    gl_FragDepth = (u_logDepth.x > 0.5 ? log2(max(v_logZ, 1e-6)) * u_logDepth.y : gl_FragCoord.z) - bias;
}
#endif
