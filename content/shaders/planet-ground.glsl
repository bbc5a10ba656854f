#version 330 core
// Planet surface faces: the colour map read per pixel from the direction to the planet's centre
// (so no seam shows where longitude wraps), sunlit, with the sea's glint, and seen through the
// atmosphere's single scattering when the planet has one ("_Atmosphere" 1).
//! queue geometry
//! property _PlanetPos vector 0 0 0 0
//! property _MainTex texture white
//! property _Color color 1 1 1 1
//! property _OceanRadius float 0
//! property _OceanLevel float -1000
//! property _Exposure float 3
//! property _Atmosphere float 0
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
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _OceanRadius;
uniform float _OceanLevel;  // height of the sea in the vertex colour's red channel
uniform float _Exposure;
uniform float _Atmosphere;

#ifdef VERTEX
out vec3 v_rel;
out vec3 v_normal;
out float v_height;
void main() {
    vec4 rel = u_model * vec4(a_position, 1.0);
    v_rel = rel.xyz;
    v_height = a_color.r;
    v_normal = u_normalMatrix * a_normal;
    gl_Position = zelvarClip(rel.xyz);
}
#endif

#ifdef FRAGMENT
in vec3 v_rel;
in vec3 v_normal;
in float v_height;

float hash(vec3 q) { return fract(sin(dot(q, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
float valueNoise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y);
    float b = mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y);
    return mix(a, b, f.z);
}

void main() {
    vec3 local = v_rel + (u_cameraPos - _PlanetPos.xyz);
    vec3 up = normalize(local);
    vec2 size = vec2(textureSize(_MainTex, 0));
    vec2 uv = vec2(atan(up.z, up.x) * 0.15915494 + 0.5, asin(clamp(up.y, -1.0, 1.0)) * 0.31830989 + 0.5);
    uv += 0.5 / size;
    vec3 albedo = texture(_MainTex, uv).rgb * _Color.rgb;
    vec3 n = normalize(v_normal);
    if (dot(n, up) < 0.0) n = -n;
    // The interpolated vertex height, not the distance to the centre: a coarse cell's chord
    // sags below the sea between its corners.
    float water = _OceanRadius > 0.0 && v_height < _OceanLevel ? 1.0 : 0.0;
    // Close up, a little grain so that flat ground does not read as one flat colour.
    float dist = length(v_rel);
    float grain = (valueNoise(local / 37.0) - 0.5) * 0.22 + (valueNoise(local / 5.3) - 0.5) * 0.14;
    albedo *= 1.0 + grain * (1.0 - water) * (1.0 - smoothstep(2000.0, 20000.0, dist));
    if (water > 0.5) n = up;
    vec3 v = normalize(-v_rel);
    vec3 l = u_lightDir;
    float ndl = max(dot(n, l), 0.0);
    float glint = water * pow(max(dot(n, normalize(l + v)), 0.0), 120.0) * 1.5 * step(0.0, ndl);
    float shadow = zelvarShadow(v_rel, n);
    vec3 colour;
    if (_Atmosphere > 0.5) {
        vec3 cam = _v4CameraPos.xyz;
        vec3 pos = cam + v_rel * _fUnitScale;
        vec3 c0, c1, sun;
        groundScatter(cam, pos, c0, c1, sun);
        float day = smoothstep(-0.12, 0.2, dot(up, l));
        // Sunlight reddened by its path through the air; skylight bluer and fading at dusk.
        vec3 sunlight = u_lightColor * sun * (ndl * shadow) + u_ambient * (0.35 + 0.4 * day);
        colour = toneMap(c0 * 0.6 + (albedo * sunlight + vec3(glint) * sun) * c1 * 1.1, _Exposure);
    } else {
        colour = albedo * (u_lightColor * ndl * shadow + u_ambient * 0.15) + vec3(glint) * u_lightColor;
    }
    o_color = vec4(colour, 1.0);
    zelvarDepth(0.0);
}
#endif
