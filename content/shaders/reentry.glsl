#version 330 core
// Re-entry glow over a craft's parts. "_ReentryDirection" is the drag direction (against the
// flight); faces turned against it, into the oncoming air, glow with "_Intensity" (0..1).
//! queue 3050
//! blend additive
//! zwrite off
//! cull back
//! property _ReentryDirection vector 0 0 1 0
//! property _Intensity float 0
//! property _Color color 1 0.42 0.16 1
#include "include/common.glsl"

uniform vec4 _ReentryDirection;
uniform float _Intensity;
uniform vec4 _Color;

#ifdef VERTEX
out vec3 v_normal;
out vec3 v_rel;
out vec3 v_local;
void main() {
    vec3 n = normalize(u_normalMatrix * a_normal);
    // The plasma sheath stands a little off the hull, more the hotter it is.
    vec4 rel = u_model * vec4(a_position, 1.0);
    rel.xyz += n * (0.02 + 0.06 * _Intensity);
    v_normal = n;
    v_rel = rel.xyz;
    v_local = a_position;
    gl_Position = zelvarClip(rel.xyz, 1e-6);
}
#endif

#ifdef FRAGMENT
in vec3 v_normal;
in vec3 v_rel;
in vec3 v_local;
void main() {
    vec3 n = normalize(v_normal);
    vec3 into = -normalize(_ReentryDirection.xyz + vec3(0.0, 0.0, 1e-6));
    float facing = clamp(dot(n, into), 0.0, 1.0);
    float flicker = 0.85 + 0.15 * sin(u_time.x * 31.0 + dot(v_local, vec3(7.1, 11.3, 5.7)));
    float rim = pow(1.0 - abs(dot(n, normalize(-v_rel))), 2.0);
    float glow = clamp(_Intensity, 0.0, 1.0) * (facing * facing + 0.35 * rim * facing) * flicker;
    vec3 hot = mix(_Color.rgb, vec3(1.0, 0.9, 0.75), facing * facing * _Intensity);
    o_color = vec4(hot * glow * 1.6, glow);
    if (glow <= 0.001) discard;
    zelvarDepth(1e-6);
}
#endif
