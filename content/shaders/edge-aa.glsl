#version 330 core
// Smooths the picture's edges in one pass over the finished frame: where the brightness of the
// neighbourhood jumps, it blends along the edge. Used in place of multisampling on a software
// rasteriser, where samples cost as much as the whole frame.
//! queue overlay
//! zwrite off
//! ztest always
//! cull off
//! shadows off
precision highp float;

uniform vec4 u_screen;     // (width, height, 1 / width, 1 / height) of the source [px]
uniform sampler2D u_mainTex;

#ifdef VERTEX
out vec2 v_uv;
void main() {
    // One triangle over the whole output.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
layout(location = 0) out vec4 o_color;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec2 px = u_screen.zw;
    // Each corner tap falls between four pixels and averages them.
    vec3 nw = texture(u_mainTex, v_uv + vec2(-0.5, -0.5) * px).rgb;
    vec3 ne = texture(u_mainTex, v_uv + vec2(0.5, -0.5) * px).rgb;
    vec3 sw = texture(u_mainTex, v_uv + vec2(-0.5, 0.5) * px).rgb;
    vec3 se = texture(u_mainTex, v_uv + vec2(0.5, 0.5) * px).rgb;
    vec3 m = texture(u_mainTex, v_uv).rgb;
    float lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se), lm = luma(m);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    if (hi - lo < max(0.0312, hi * 0.125)) {
        o_color = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * px;
    vec3 a = 0.5 * (texture(u_mainTex, v_uv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(u_mainTex, v_uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(u_mainTex, v_uv - dir * 0.5).rgb + texture(u_mainTex, v_uv + dir * 0.5).rgb);
    float lb = luma(b);
    o_color = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
#endif
