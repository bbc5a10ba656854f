#version 330 core
// Planet surface faces. The vertex colour's red channel carries the height above the base
// sphere; "_PlanetPos" is the planet's centre in world space, which gives the local up for
// the slope. Height bands run shore -> grass -> rock -> snow; steep ground shows rock.
//! queue geometry
//! property _PlanetPos vector 0 0 0 0
//! property _Color color 1 1 1 1
//! property _ShoreColor color 0.76 0.70 0.50 1
//! property _GrassColor color 0.30 0.48 0.20 1
//! property _RockColor color 0.45 0.42 0.40 1
//! property _SnowColor color 0.95 0.96 0.98 1
//! property _HeightBands vector 0.02 0.35 0.9 0.05
//! property _MainTex texture white
//! property _MainTex_ST vector 1 1 0 0
#include "include/common.glsl"
#include "include/lighting.glsl"

uniform vec4 _PlanetPos;
uniform vec4 _Color;
uniform vec4 _ShoreColor;
uniform vec4 _GrassColor;
uniform vec4 _RockColor;
uniform vec4 _SnowColor;
uniform vec4 _HeightBands; // shore top, grass top, snow line (in red-channel units), blend width
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;

#ifdef VERTEX
out vec3 v_rel;
out vec3 v_normal;
out float v_height;
out vec2 v_uv;
void main() {
    vec4 rel = u_model * vec4(a_position, 1.0);
    v_rel = rel.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_height = a_color.r;
    v_uv = a_uv;
    gl_Position = zelvarClip(rel.xyz);
}
#endif

#ifdef FRAGMENT
in vec3 v_rel;
in vec3 v_normal;
in float v_height;
in vec2 v_uv;
void main() {
    vec3 n = normalize(v_normal);
    vec3 up = normalize(v_rel + u_cameraPos - _PlanetPos.xyz);
    float slope = 1.0 - clamp(dot(n, up), 0.0, 1.0);
    float w = max(_HeightBands.w, 1e-4);
    vec3 c = mix(_ShoreColor.rgb, _GrassColor.rgb, smoothstep(_HeightBands.x - w, _HeightBands.x + w, v_height));
    c = mix(c, _RockColor.rgb, smoothstep(_HeightBands.y - w, _HeightBands.y + w, v_height));
    c = mix(c, _RockColor.rgb, smoothstep(0.25, 0.45, slope));
    c = mix(c, _SnowColor.rgb, smoothstep(_HeightBands.z - w, _HeightBands.z + w, v_height) * (1.0 - smoothstep(0.35, 0.6, slope)));
    c *= _Color.rgb * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw).rgb;
    o_color = vec4(zelvarLight(c, n, v_rel, 0.05, zelvarShadow(v_rel, n)), 1.0);
    zelvarDepth(0.0);
}
#endif
