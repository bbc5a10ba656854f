#version 330 core
// Lines (orbits, circles, guides): vertex colour times the material colour and texture.
//! queue transparent
//! blend alpha
//! zwrite off
//! cull off
//! property _Color color 1 1 1 1
//! property _MainTex texture white
#include "include/common.glsl"

uniform vec4 _Color;
uniform sampler2D _MainTex;

#ifdef VERTEX
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color * _Color;
    v_uv = a_uv;
    gl_Position = zelvarClip((u_model * vec4(a_position, 1.0)).xyz);
}
#endif

#ifdef FRAGMENT
in vec4 v_color;
in vec2 v_uv;
void main() {
    o_color = v_color * texture(_MainTex, v_uv);
    zelvarDepth(0.0);
}
#endif
