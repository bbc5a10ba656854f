#version 330 core
// Lit parts: colour, texture, a paint layer (a second colour through a mask) and an outline.
//! queue geometry
//! property _Color color 1 1 1 1
//! property _MainTex texture white
//! property _MainTex_ST vector 1 1 0 0
//! property _PaintColor color 1 1 1 0
//! property _PaintMask texture white
//! property _Glossiness float 0.35
//! property _EmissionColor color 0 0 0 1
//! property _Outline float 0
//! property _OutlineColor color 1 1 1 1
#include "include/common.glsl"
#include "include/lighting.glsl"

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _PaintColor;
uniform sampler2D _PaintMask;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
uniform float _Outline;
uniform vec4 _OutlineColor;

#ifdef VERTEX
out vec3 v_rel;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec4 rel = u_model * vec4(a_position, 1.0);
    v_rel = rel.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = zelvarClip(rel.xyz);
}
#endif

#ifdef FRAGMENT
in vec3 v_rel;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
void main() {
    vec3 n = normalize(v_normal);
    vec4 tex = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
    vec3 albedo = tex.rgb * _Color.rgb * v_color.rgb;
    float paint = _PaintColor.a * texture(_PaintMask, v_uv).r;
    albedo = mix(albedo, _PaintColor.rgb * tex.rgb, paint);
    vec3 c = zelvarLight(albedo, n, v_rel, _Glossiness, zelvarShadow(v_rel, n)) + _EmissionColor.rgb;
    float rim = pow(1.0 - max(dot(n, normalize(-v_rel)), 0.0), 3.0);
    c = mix(c, _OutlineColor.rgb, clamp(rim * _Outline * 4.0, 0.0, 1.0));
    o_color = vec4(c, _Color.a * tex.a);
    zelvarDepth(0.0);
}
#endif
