#version 330 core
// Engine plumes: unlit and added to what is behind them. Vertex alpha fades the plume along its
// length; faces seen edge-on fade too, so the cone reads as a soft glow rather than a shell.
//! queue 3150
//! blend additive
//! zwrite off
//! cull off
//! shadows off
//! property _Color color 1 0.62 0.25 1
//! property _Intensity float 1
#include "include/common.glsl"

uniform vec4 _Color;
uniform float _Intensity;

#ifdef VERTEX
out vec3 v_rel;
out vec3 v_normal;
out vec4 v_color;
void main() {
    vec4 rel = u_model * vec4(a_position, 1.0);
    v_rel = rel.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_color = a_color;
    gl_Position = zelvarClip(rel.xyz);
}
#endif

#ifdef FRAGMENT
in vec3 v_rel;
in vec3 v_normal;
in vec4 v_color;
void main() {
    float facing = abs(dot(normalize(v_normal), normalize(-v_rel)));
    float k = v_color.a * _Color.a * _Intensity * pow(facing, 1.5);
    o_color = vec4(_Color.rgb * v_color.rgb * k, 1.0);
    zelvarDepth(0.0);
}
#endif
