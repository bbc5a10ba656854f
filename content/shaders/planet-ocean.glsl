#version 330 core
// The sea surface over the drowned cells of a planet's faces: deep water darkening toward the
// centre of the view, the sky's sheen at grazing angles and the sun's glint, seen through the
// atmosphere when the planet has one.
//! queue geometry
//! shadows off
//! property _PlanetPos vector 0 0 0 0
//! property _Color color 0.05 0.16 0.4 1
//! property _Atmosphere float 0
//! property _Exposure float 3
//! property _v4CameraPos vector 0 6372 0 0
//! property _v4LightDir vector 0 1 0 0
//! property _cInvWaveLength color 5.6020455 9.473285 19.643803 0.5
//! property _fCameraHeight float 6372
//! property _fCameraHeight2 float 40602384
//! property _fOuterRadius float 6530.28
//! property _fOuterRadius2 float 42644556
//! property _fInnerRadius float 6371
//! property _fInnerRadius2 float 40589640
//! property _fKrESun float 0.0375
//! property _fKmESun float 0.0225
//! property _fKr4PI float 0.03141593
//! property _fKm4PI float 0.018849557
//! property _fScale float 0.0062782606
//! property _fScaleDepth float 0.25
//! property _fScaleOverScaleDepth float 0.025113042
//! property _Samples float 4
//! property _G float -0.95
//! property _G2 float 0.9025
//! property _fUnitScale float 1
//! property _cMieColor color 1 1 1 1
//! property _cAbsorption color 0 0 0 0
//! property _cOzone color 0 0 0 0
//! property _v4MieG vector -0.95 -0.95 -0.95 0
#include "include/common.glsl"
#include "include/lighting.glsl"
#include "include/scattering.glsl"

uniform vec4 _PlanetPos;
uniform vec4 _Color;
uniform float _Atmosphere;
uniform float _Exposure;

#ifdef VERTEX
out vec3 v_rel;
void main() {
    vec4 rel = u_model * vec4(a_position, 1.0);
    v_rel = rel.xyz;
    gl_Position = zelvarClip(rel.xyz);
}
#endif

#ifdef FRAGMENT
in vec3 v_rel;
void main() {
    vec3 up = normalize(v_rel + (u_cameraPos - _PlanetPos.xyz));
    vec3 v = normalize(-v_rel);
    vec3 l = u_lightDir;
    float ndl = max(dot(up, l), 0.0);
    float fresnel = 0.02 + 0.98 * pow(1.0 - max(dot(up, v), 0.0), 5.0);
    float glint = pow(max(dot(up, normalize(l + v)), 0.0), 180.0) * 2.0 * step(0.0, ndl);
    float day = smoothstep(-0.12, 0.2, dot(up, l));
    vec3 sheen = vec3(0.45, 0.6, 0.8) * day;
    vec3 water = _Color.rgb * (u_lightColor * (0.35 + 0.65 * ndl) * day + u_ambient * 0.1);
    vec3 surface = mix(water, sheen, fresnel) + u_lightColor * glint;
    vec3 colour;
    if (_Atmosphere > 0.5) {
        vec3 cam = _v4CameraPos.xyz;
        vec3 c0, c1, sun;
        groundScatter(cam, cam + v_rel * _fUnitScale, c0, c1, sun);
        colour = toneMap(c0 * 0.6 + surface * mix(vec3(1.0), sun, 0.8) * c1 * 1.1, _Exposure);
    } else {
        colour = surface;
    }
    o_color = vec4(colour, 1.0);
    zelvarDepth(0.0);
}
#endif
