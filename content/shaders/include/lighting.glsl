// The sun, ambient light and the sun's shadow map.
uniform vec3 u_lightDir;      // toward the sun
uniform vec3 u_lightColor;    // colour times intensity
uniform vec3 u_ambient;
uniform mat4 u_shadowMatrix;  // camera-relative world to shadow-map space
uniform vec4 u_shadowParams;  // (unused, strength, texel size, unused)
uniform sampler2DShadow u_shadowMap;

#ifdef FRAGMENT
// How much sun reaches the point (1 lit, 0 shadowed). ZELVAR_SHADOWS is set per draw: 0 when the
// surface takes no shadow, 1 for one filtered tap, 2 for nine.
float zelvarShadow(vec3 rel, vec3 n) {
#if ZELVAR_SHADOWS == 0
    return 1.0;
#else
    vec4 s = u_shadowMatrix * vec4(rel + n * 0.03, 1.0);
    vec3 p = s.xyz / s.w;
#if ZELVAR_SHADOWS == 2
    float t = u_shadowParams.z, lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) lit += texture(u_shadowMap, vec3(p.xy + vec2(float(x), float(y)) * t, p.z));
    lit /= 9.0;
#else
    float lit = texture(u_shadowMap, p);
#endif
    bool inside = p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0;
    return inside ? mix(1.0, lit, u_shadowParams.y) : 1.0;
#endif
}

// Lambert with a hemisphere ambient and a Blinn highlight; gloss in 0..1.
vec3 zelvarLight(vec3 albedo, vec3 n, vec3 rel, float gloss, float shadow) {
    vec3 v = normalize(-rel);
    float ndl = max(dot(n, u_lightDir), 0.0);
    vec3 h = normalize(u_lightDir + v);
    float specular = pow(max(dot(n, h), 0.0), mix(8.0, 128.0, gloss)) * gloss * step(0.0, ndl);
    vec3 ambient = u_ambient * (0.8 + 0.2 * n.y);
    return albedo * (ambient + u_lightColor * ndl * shadow) + u_lightColor * specular * shadow * 0.5;
}
#endif
