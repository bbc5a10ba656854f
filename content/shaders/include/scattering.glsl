// Single scattering (Rayleigh and Mie, exponential density) in model units (the planet's inner
// radius as the atmosphere component sets it); the inputs come from that component under the
// names below. Optical depths along the view and the sun rays are taken from the Chapman
// function of the spherical exponential atmosphere, so a low sun's light crosses the full air
// mass of the horizon (red sunsets) whatever the atmosphere's thickness.
uniform vec4 _v4CameraPos;      // camera relative to the planet's centre [model units]
uniform vec4 _v4LightDir;       // toward the sun
uniform vec4 _cInvWaveLength;   // 1 / wavelength^4
uniform float _fCameraHeight;
uniform float _fCameraHeight2;
uniform float _fOuterRadius;
uniform float _fOuterRadius2;
uniform float _fInnerRadius;
uniform float _fInnerRadius2;
uniform float _fKrESun;
uniform float _fKmESun;
uniform float _fKr4PI;
uniform float _fKm4PI;
uniform float _fScale;
uniform float _fScaleDepth;
uniform float _fScaleOverScaleDepth;
uniform float _Samples;
uniform float _G;
uniform float _G2;
uniform float _fUnitScale;      // model units per metre
uniform vec4 _cMieColor;        // Mie scattering per channel, relative to Km
uniform vec4 _cAbsorption;      // absorption without scattering (dust) per channel, as Kr4PI / wavelength^4
uniform vec4 _cOzone;           // the same of a high absorbing layer, on the sun's path only
uniform vec4 _v4MieG;           // Mie asymmetry per channel

#ifdef FRAGMENT
// Density relative to the ground's at radius r.
float airDensity(float r) { return exp(_fScaleOverScaleDepth * (_fInnerRadius - r)); }

// The integral of density over distance, in scale heights, from radius r to infinity along a ray at cosChi from the vertical
// (Chapman function times the density). Very large where the ray passes through the planet.
float columnDepth(float r, float cosChi) {
    float x = r * _fScaleOverScaleDepth;
    float c = sqrt(1.5707963 * x);
    if (cosChi >= 0.0) return c / ((c - 1.0) * cosChi + 1.0) * airDensity(r);
    float sinChi = sqrt(max(1.0 - cosChi * cosChi, 0.0));
    float x0 = x * sinChi;
    float c0 = sqrt(1.5707963 * x0);
    // Twice the horizontal column at the lowest point, less the column beyond the mirror point.
    float low = exp(min(_fInnerRadius * _fScaleOverScaleDepth - x0, 40.0));
    return 2.0 * c0 * low - c / ((c - 1.0) * (-cosChi) + 1.0) * airDensity(r);
}

// Extinction per unit of column depth, per channel.
vec3 extinction() { return _fScaleDepth * (_cInvWaveLength.rgb * _fKr4PI + _fKm4PI * _cMieColor.rgb + _cAbsorption.rgb); }
// With the high layer (ozone), counted on the sun's path only: it lies above most of the air a
// view ray crosses, and matters where sunlight has grazed through the whole atmosphere.
vec3 sunExtinction() { return extinction() + _fScaleDepth * _cOzone.rgb; }

// The sunlight that reaches a point at radius r with the sun at cosSun from its vertical.
vec3 sunTransmittance(float r, float cosSun) { return exp(-columnDepth(r, cosSun) * sunExtinction()); }

// Nearest and farthest distances along the ray to a sphere about the centre; false if missed.
bool raySphere(vec3 o, vec3 d, float r2, out float tNear, out float tFar) {
    float b = dot(o, d);
    float c = dot(o, o) - r2;
    float det = b * b - c;
    if (det < 0.0) { tNear = 0.0; tFar = 0.0; return false; }
    float s = sqrt(det);
    tNear = -b - s;
    tFar = -b + s;
    return tFar > 0.0;
}

// Light scattered toward the eye along the ray from `cam` over [t0, t1]: Rayleigh in c0, Mie in
// c1 (both before their phase functions), and the transmittance of the segment. `down`: the
// segment ends on the ground, so its optical depth is measured from the far end back up.
void inScatter(vec3 cam, vec3 ray, float t0, float t1, bool down, out vec3 c0, out vec3 c1, out vec3 transmit) {
    vec3 ext = extinction();
    vec3 sunExt = sunExtinction();
    vec3 a = cam + ray * t0;
    vec3 b = cam + ray * t1;
    float ra = length(a), rb = length(b);
    // Up: the column from a along the ray less the one beyond; down: from the far end back up.
    float fromA = columnDepth(ra, (down ? -1.0 : 1.0) * dot(a, ray) / ra);
    int n = int(max(_Samples, 1.0));
    float ds = (t1 - t0) / float(n);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 32; ++i) {
        if (i >= n) break;
        vec3 p = cam + ray * (t0 + ds * (float(i) + 0.5));
        float r = length(p);
        float view = down ? columnDepth(r, -dot(p, ray) / r) - fromA : fromA - columnDepth(r, dot(p, ray) / r);
        float sun = columnDepth(r, dot(p, _v4LightDir.xyz) / r);
        sum += exp(-max(view, 0.0) * ext - sun * sunExt) * airDensity(r);
    }
    sum *= ds * _fScale;
    float whole = down ? columnDepth(rb, -dot(b, ray) / rb) - fromA : fromA - columnDepth(rb, dot(b, ray) / rb);
    transmit = exp(-max(whole, 0.0) * ext);
    c0 = sum * _cInvWaveLength.rgb * _fKrESun;
    c1 = sum * _fKmESun * _cMieColor.rgb;
}

// The sky along a ray that leaves the atmosphere, between tNear and tFar of the outer shell.
void skyScatter(vec3 cam, vec3 ray, float tNear, float tFar, out vec3 c0, out vec3 c1) {
    vec3 t;
    inScatter(cam, ray, max(tNear, 0.0), tFar, false, c0, c1, t);
}

// The light scattered in (c0, phase included) and the attenuation (c1) between the eye and a
// ground point `pos`, and the sunlight that reaches that point (sun).
void groundScatter(vec3 cam, vec3 pos, out vec3 c0, out vec3 c1, out vec3 sun) {
    vec3 ray = pos - cam;
    float far = length(ray);
    ray /= max(far, 1e-6);
    float t0 = 0.0;
    if (dot(cam, cam) > _fOuterRadius2) {
        float tNear, tFar;
        raySphere(cam, ray, _fOuterRadius2, tNear, tFar);
        t0 = clamp(tNear, 0.0, far);
    }
    vec3 up = normalize(pos);
    float r = max(length(pos), _fInnerRadius * 0.999);
    sun = sunTransmittance(r, dot(up, _v4LightDir.xyz));
    vec3 r0, m0;
    inScatter(cam, ray, t0, far, true, r0, m0, c1);
    float c = dot(_v4LightDir.xyz, -ray);
    c0 = 0.75 * (1.0 + c * c) * r0 + 0.25 * m0;
}

// Per-channel exposure, and a little of the brightest channel's so that bright light keeps its
// hue instead of burning to white.
vec3 toneMap(vec3 c, float exposure) {
    vec3 channel = vec3(1.0) - exp(-exposure * c);
    float m = max(max(c.r, c.g), max(c.b, 1e-6));
    vec3 hue = c * ((1.0 - exp(-exposure * m)) / m);
    return mix(channel, hue, 0.5);
}

float rayleighPhase(float c) { return 0.75 * (1.0 + c * c); }
float miePhase(float c, float g) {
    float g2 = g * g;
    return 1.5 * ((1.0 - g2) / (2.0 + g2)) * (1.0 + c * c) / pow(max(1.0 + g2 - 2.0 * g * c, 1e-4), 1.5);
}
vec3 miePhase(float c) { return vec3(miePhase(c, _v4MieG.r), miePhase(c, _v4MieG.g), miePhase(c, _v4MieG.b)); }
#endif
