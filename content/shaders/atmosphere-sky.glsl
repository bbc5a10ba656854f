#version 330 core
// The sky of a planet with an atmosphere, drawn behind everything: every pixel's ray through
// the atmosphere shell (blue by day, red toward a low sun, a thin rim seen from space), with the
// sun's disc and stars where the ray leaves into space.
//! queue background
//! zwrite off
//! ztest always
//! cull off
//! shadows off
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
//! property _GroundColor color 0.12 0.13 0.12 1
//! property _Exposure float 3
#include "include/common.glsl"
#include "include/scattering.glsl"

uniform mat4 u_invViewProj;
uniform vec4 _GroundColor;
uniform float _Exposure;

#include "include/sky-ray.glsl"

#ifdef FRAGMENT
in vec4 v_near;
in vec4 v_far;

float stars(vec3 d) {
    vec3 q = floor(d * 420.0);
    float h = fract(sin(dot(q, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    return step(0.9985, h) * (h - 0.9985) * 500.0;
}

void main() {
    vec3 ray = normalize(v_far.xyz / v_far.w - v_near.xyz / v_near.w);
    vec3 cam = _v4CameraPos.xyz;
    vec3 light = normalize(_v4LightDir.xyz);
    float tNear, tFar;
    bool inAir = raySphere(cam, ray, _fOuterRadius2, tNear, tFar);
    float gNear, gFar;
    bool ground = raySphere(cam, ray, _fInnerRadius2, gNear, gFar) && gNear > 0.0;
    vec3 colour = vec3(0.0);
    if (ground) {
        // Normally covered by the surface; a plain lit ground seen through the air otherwise.
        vec3 pos = cam + ray * gNear;
        vec3 c0, c1, sun;
        groundScatter(cam, pos, c0, c1, sun);
        float ndl = max(dot(normalize(pos), light), 0.0);
        colour = toneMap(c0 + _GroundColor.rgb * ndl * sun * c1, _Exposure);
    } else {
        vec3 transmit = vec3(1.0);
        float camR = length(cam);
        if (inAir) {
            vec3 c0, c1;
            vec3 t;
            inScatter(cam, ray, max(tNear, 0.0), tFar, false, c0, c1, t);
            float c = dot(light, -ray);
            colour = rayleighPhase(c) * c0 + miePhase(c) * c1;
            transmit = t;
        }
        // The sun's disc through the air toward it, and stars where the sky is dark.
        float sunCos = dot(ray, light);
        float disc = smoothstep(0.99996, 0.99999, sunCos);
        vec3 sunColour = camR < _fOuterRadius ? sunTransmittance(camR, dot(cam, light) / camR) : transmit;
        colour = toneMap(colour, _Exposure);
        float sky = dot(colour, vec3(0.333));
        colour += vec3(1.0, 0.96, 0.88) * sunColour * disc * 1.5;
        colour += vec3(stars(ray)) * transmit * (1.0 - smoothstep(0.02, 0.15, sky));
    }
    o_color = vec4(colour, 1.0);
}
#endif
