#version 330 core
// Engine nozzles: lit metal that glows as it heats. "_Intensity" is the engine's temperature
// times 30; the glow saturates smoothly, from dark red through orange to yellow-white.
//! queue geometry
//! property _Color color 0.32 0.32 0.34 1
//! property _Intensity float 0
//! property _GlowColor color 1 0.38 0.08 1
//! property _Glossiness float 0.6
#include "include/common.glsl"
#include "include/lighting.glsl"

uniform vec4 _Color;
uniform float _Intensity;
uniform vec4 _GlowColor;
uniform float _Glossiness;

#ifdef VERTEX
out vec3 v_rel;
out vec3 v_normal;
void main() {
    vec4 rel = u_model * vec4(a_position, 1.0);
    v_rel = rel.xyz;
    v_normal = u_normalMatrix * a_normal;
    gl_Position = zelvarClip(rel.xyz);
}
#endif

#ifdef FRAGMENT
in vec3 v_rel;
in vec3 v_normal;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float heat = 1.0 - exp(-max(_Intensity, 0.0) / 10.0);
    vec3 glow = mix(_GlowColor.rgb * 0.6, vec3(1.0, 0.85, 0.55), heat * heat) * heat * 2.0;
    vec3 c = zelvarLight(_Color.rgb, n, v_rel, _Glossiness, zelvarShadow(v_rel, n)) + glow;
    o_color = vec4(c, 1.0);
    zelvarDepth(0.0);
}
#endif
