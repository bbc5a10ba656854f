// Single scattering (Rayleigh and Mie, exponential density) in the units of an inner radius
// of 6371; the inputs come from the atmosphere component under the names below.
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

#ifdef FRAGMENT
// Optical depth toward the top of the atmosphere for a ray at this cosine from the vertical.
float scatterScale(float cosAngle) {
    float x = 1.0 - cosAngle;
    return _fScaleDepth * exp(-0.00287 + x * (0.459 + x * (3.83 + x * (-6.80 + x * 5.25))));
}

// The model's optical depth toward a low sun falls short of the real air mass (about 38 at the
// horizon against its 15), which leaves sunsets yellow; this lengthens the sun's path near the
// horizon only.
float sunPath(float cosAngle) { return 1.0 + 3.0 * pow(1.0 - clamp(cosAngle, 0.0, 1.0), 30.0); }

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

// The light scattered toward the eye along a ray that leaves the atmosphere (the sky):
// Rayleigh in c0, Mie in c1.
void skyScatter(vec3 cam, vec3 ray, float tNear, float tFar, out vec3 c0, out vec3 c1) {
    vec3 start = cam + ray * max(tNear, 0.0);
    float len = tFar - max(tNear, 0.0);
    float h0 = length(start);
    float startDepth = exp(_fScaleOverScaleDepth * (_fInnerRadius - h0));
    float startOffset = startDepth * scatterScale(dot(ray, start) / h0);
    int n = int(max(_Samples, 1.0));
    float sampleLength = len / float(n);
    float scaledLength = sampleLength * _fScale;
    vec3 sampleRay = ray * sampleLength;
    vec3 p = start + sampleRay * 0.5;
    vec3 front = vec3(0.0);
    for (int i = 0; i < 16; ++i) {
        if (i >= n) break;
        float h = length(p);
        float depth = exp(_fScaleOverScaleDepth * (_fInnerRadius - h));
        float lightAngle = dot(_v4LightDir.xyz, p) / h;
        float cameraAngle = dot(ray, p) / h;
        float scatter = startOffset + depth * (scatterScale(lightAngle) * sunPath(lightAngle) - scatterScale(cameraAngle));
        vec3 att = exp(-scatter * (_cInvWaveLength.rgb * _fKr4PI + _fKm4PI));
        front += att * (depth * scaledLength);
        p += sampleRay;
    }
    c0 = front * (_cInvWaveLength.rgb * _fKrESun);
    c1 = front * _fKmESun;
}

// The light scattered in and the attenuation between the eye and a ground point `pos`.
void groundScatter(vec3 cam, vec3 pos, out vec3 c0, out vec3 c1) {
    vec3 ray = pos - cam;
    float far = length(ray);
    ray /= max(far, 1e-6);
    float tNear, tFar;
    vec3 start = cam;
    float depth0;
    if (dot(cam, cam) > _fOuterRadius2) {
        raySphere(cam, ray, _fOuterRadius2, tNear, tFar);
        tNear = clamp(tNear, 0.0, far);
        start = cam + ray * tNear;
        far -= tNear;
        depth0 = exp((_fInnerRadius - _fOuterRadius) / _fScaleDepth);
    } else {
        depth0 = exp(_fScaleOverScaleDepth * (_fInnerRadius - length(cam)));
    }
    vec3 up = normalize(pos);
    float cameraAngle = max(dot(-ray, up), 0.0);
    float lightAngle = dot(_v4LightDir.xyz, up);
    float cameraScale = scatterScale(cameraAngle);
    float lightScale = scatterScale(max(lightAngle, -0.25)) * sunPath(lightAngle);
    float cameraOffset = depth0 * cameraScale;
    float temp = lightScale + cameraScale;
    int n = int(max(_Samples, 1.0));
    float sampleLength = far / float(n);
    float scaledLength = sampleLength * _fScale;
    vec3 sampleRay = ray * sampleLength;
    vec3 p = start + sampleRay * 0.5;
    vec3 front = vec3(0.0);
    vec3 att = vec3(1.0);
    for (int i = 0; i < 16; ++i) {
        if (i >= n) break;
        float h = length(p);
        float depth = exp(_fScaleOverScaleDepth * (_fInnerRadius - h));
        float scatter = depth * temp - cameraOffset;
        att = exp(-max(scatter, 0.0) * (_cInvWaveLength.rgb * _fKr4PI + _fKm4PI));
        front += att * (depth * scaledLength);
        p += sampleRay;
    }
    // Night side: no sunlight scatters in.
    float lit = smoothstep(-0.15, 0.05, lightAngle);
    c0 = front * (_cInvWaveLength.rgb * _fKrESun + _fKmESun) * lit;
    c1 = att;
}

// Exposure on the brightest channel, so bright light keeps its hue (an orange glow stays orange
// instead of burning to white).
vec3 toneMap(vec3 c, float exposure) {
    float m = max(max(c.r, c.g), max(c.b, 1e-6));
    vec3 hue = c * ((1.0 - exp(-exposure * m)) / m);
    // Half of it per channel, so the brightest light still whitens a little.
    return mix(hue, vec3(1.0) - exp(-exposure * c), 0.35);
}

float rayleighPhase(float c) { return 0.75 * (1.0 + c * c); }
float miePhase(float c) {
    return 1.5 * ((1.0 - _G2) / (2.0 + _G2)) * (1.0 + c * c) / pow(max(1.0 + _G2 - 2.0 * _G * c, 1e-4), 1.5);
}
#endif
