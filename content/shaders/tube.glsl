#version 330 core
// Pipes between tanks: lit from both sides (the tube is open), texture tiled along its length.
//! queue geometry
//! cull off
//! property _Color color 0.75 0.75 0.78 1
//! property _MainTex texture white
//! property _MainTex_ST vector 1 1 0 0
//! property _Glossiness float 0.5
#include "include/common.glsl"
#include "include/lighting.glsl"

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Glossiness;

#ifdef VERTEX
out vec3 v_rel;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    vec4 rel = u_model * vec4(a_position, 1.0);
    v_rel = rel.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    gl_Position = zelvarClip(rel.xyz);
}
#endif

#ifdef FRAGMENT
in vec3 v_rel;
in vec3 v_normal;
in vec2 v_uv;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec4 tex = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
    vec3 c = zelvarLight(tex.rgb * _Color.rgb, n, v_rel, _Glossiness, zelvarShadow(v_rel, n));
    o_color = vec4(c, 1.0);
    zelvarDepth(0.0);
}
#endif
