#version 330 core
// Translucent highlight laid over a part (selection, eraser): the colour's alpha says how much.
//! queue 3100
//! blend alpha
//! zwrite off
//! cull back
//! hiddenwhenclear _Color
//! property _Color color 1 1 1 0.3
#include "include/common.glsl"

uniform vec4 _Color;

#ifdef VERTEX
out vec3 v_rel;
out vec3 v_normal;
void main() {
    vec4 rel = u_model * vec4(a_position, 1.0);
    v_rel = rel.xyz;
    v_normal = u_normalMatrix * a_normal;
    gl_Position = zelvarClip(rel.xyz, 2e-6);
}
#endif

#ifdef FRAGMENT
in vec3 v_rel;
in vec3 v_normal;
void main() {
    vec3 n = normalize(v_normal);
    float rim = 1.0 - abs(dot(n, normalize(-v_rel)));
    o_color = vec4(_Color.rgb * (0.85 + 0.3 * rim), _Color.a * (0.75 + 0.5 * rim));
    if (o_color.a <= 0.002) discard;
    zelvarDepth(2e-6);
}
#endif
