// Billboard particles: the particle's colour times the texture and the tint.
#include "include/common.glsl"

uniform vec4 _TintColor;
uniform sampler2D _MainTex;

#ifdef VERTEX
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color * _TintColor;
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
