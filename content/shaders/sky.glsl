#version 330 core
// The sky behind everything: a gradient from the ground colour through the horizon to the
// zenith, and a sun disc with a halo toward the sun. Equal colours and _SunSize 0 give a plain sky.
//! queue background
//! zwrite off
//! ztest always
//! cull off
//! shadows off
//! property _TopColor color 0.18 0.38 0.78 1
//! property _HorizonColor color 0.70 0.80 0.92 1
//! property _GroundColor color 0.38 0.36 0.34 1
//! property _SunColor color 1 0.95 0.86 1
//! property _SunSize float 1.2
//! property _Exposure float 1
#include "include/common.glsl"

uniform mat4 u_invViewProj;
uniform vec3 u_lightDir;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform vec4 _SunColor;
uniform float _SunSize; // angular radius of the disc [deg]
uniform float _Exposure;

#include "include/sky-ray.glsl"

#ifdef FRAGMENT
in vec4 v_near;
in vec4 v_far;
void main() {
    vec3 d = normalize(v_far.xyz / v_far.w - v_near.xyz / v_near.w);
    vec3 c = d.y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(d.y, 0.45))
                        : mix(_HorizonColor.rgb, _GroundColor.rgb, pow(min(-d.y * 4.0, 1.0), 0.5));
    if (_SunSize > 0.0) {
        float cosA = dot(d, normalize(u_lightDir));
        float disc = smoothstep(cos(radians(_SunSize)), cos(radians(_SunSize * 0.8)), cosA);
        float halo = pow(max(cosA, 0.0), 64.0) * 0.35 + pow(max(cosA, 0.0), 8.0) * 0.12;
        c += _SunColor.rgb * (disc * 4.0 + halo) * step(-0.02, d.y + 0.3);
    }
    o_color = vec4(c * _Exposure, 1.0);
}
#endif
