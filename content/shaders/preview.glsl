#version 330 core
// The connection preview: vertex colours with transparency, seen from both sides.
//! queue transparent
//! blend alpha
//! zwrite off
//! cull off
//! property _Color color 1 1 1 1
#include "include/common.glsl"

uniform vec4 _Color;

#ifdef VERTEX
out vec4 v_color;
void main() {
    v_color = a_color * _Color;
    gl_Position = zelvarClip((u_model * vec4(a_position, 1.0)).xyz, 1e-6);
}
#endif

#ifdef FRAGMENT
in vec4 v_color;
void main() {
    o_color = v_color;
    zelvarDepth(1e-6);
}
#endif
