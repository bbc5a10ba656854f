#version 330 core
// The interface layer: textured, tinted quads in screen pixels with a clipping rectangle and
// a fill (horizontal, vertical or radial) per quad.
//! queue overlay
//! blend alpha
//! zwrite off
//! ztest always
//! cull off
//! shadows off
precision highp float;

uniform vec4 u_screen; // (width, height, 1 / width, 1 / height) [px]
uniform sampler2D u_mainTex;
// A run of quads draws from up to eight textures; each quad names its own.
uniform sampler2D u_uiTex1;
uniform sampler2D u_uiTex2;
uniform sampler2D u_uiTex3;
uniform sampler2D u_uiTex4;
uniform sampler2D u_uiTex5;
uniform sampler2D u_uiTex6;
uniform sampler2D u_uiTex7;

#ifdef VERTEX
layout(location = 0) in vec2 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec2 a_local;
layout(location = 5) in vec4 a_clip;
layout(location = 6) in vec4 a_fill;
layout(location = 7) in float a_slot;
out vec4 v_color;
flat out int v_slot;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_clip;
out vec4 v_fill;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    v_local = a_local;
    v_clip = a_clip;
    v_fill = a_fill;
    v_slot = int(a_slot + 0.5);
    gl_Position = vec4(a_position * u_screen.zw * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec4 v_color;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_clip;
in vec4 v_fill;
flat in int v_slot;
layout(location = 0) out vec4 o_color;

// Derivatives taken before any choice, so every texture filters as if sampled alone. Only the
// slots a run of quads binds are compiled in (ZELVAR_TEXTURES).
vec4 sampleSlot(vec2 uv, vec2 dx, vec2 dy) {
#if ZELVAR_TEXTURES > 1
    if (v_slot == 1) return textureGrad(u_uiTex1, uv, dx, dy);
#endif
#if ZELVAR_TEXTURES > 2
    if (v_slot == 2) return textureGrad(u_uiTex2, uv, dx, dy);
    if (v_slot == 3) return textureGrad(u_uiTex3, uv, dx, dy);
#endif
#if ZELVAR_TEXTURES > 4
    if (v_slot == 4) return textureGrad(u_uiTex4, uv, dx, dy);
    if (v_slot == 5) return textureGrad(u_uiTex5, uv, dx, dy);
    if (v_slot == 6) return textureGrad(u_uiTex6, uv, dx, dy);
    if (v_slot == 7) return textureGrad(u_uiTex7, uv, dx, dy);
#endif
    return textureGrad(u_mainTex, uv, dx, dy);
}

bool filled() {
    int method = int(v_fill.x + 0.5);
    float amount = v_fill.y;
    int origin = int(v_fill.z + 0.5);
    if (method == 1) return origin == 0 ? v_local.x <= amount : v_local.x >= 1.0 - amount;
    if (method == 2) return origin == 0 ? v_local.y <= amount : v_local.y >= 1.0 - amount;
    if (method == 3) {
        if (amount >= 1.0) return true;
        vec2 p = v_local - 0.5;
        float a = atan(p.y, p.x);
        // Start directions: bottom, right, top, left.
        float start = origin == 0 ? -1.5707963 : (origin == 1 ? 0.0 : (origin == 2 ? 1.5707963 : 3.1415927));
        float sweep = v_fill.w > 0.5 ? start - a : a - start;
        sweep = mod(sweep + 12.566371, 6.2831853);
        return sweep <= amount * 6.2831853;
    }
    return true;
}

void main() {
    vec2 dx = dFdx(v_uv), dy = dFdy(v_uv);
    vec2 f = gl_FragCoord.xy;
    if (f.x < v_clip.x || f.y < v_clip.y || f.x >= v_clip.z || f.y >= v_clip.w || !filled()) discard;
    o_color = sampleSlot(v_uv, dx, dy) * v_color;
}
#endif
