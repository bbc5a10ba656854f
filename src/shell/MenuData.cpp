/*
 * Paints the loading pictures pixel by pixel from a few palettes and hands them out as textures.
 * For each pixel, paint layers sky, stars, glow, planet, rocket and exhaust in that order, so
 * later layers cover earlier ones. Positions are in units of the picture height, with y = 0 at the
 * bottom of the scene. The set made by shared is kept for the whole run, so its callers hold the
 * same textures.
 */
#include "shell/MenuData.h"

#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ZelvarG {

using zelvar::Rgba;

namespace {

struct Palette {
    Rgba skyTop, skyBottom, planet, planetRim, glow, flame;
};

// Night orbit, dawn over an ocean world, a red desert planet.
constexpr Palette kPalettes[] = {
    {{0.02f, 0.03f, 0.09f}, {0.08f, 0.16f, 0.35f}, {0.10f, 0.28f, 0.45f}, {0.45f, 0.75f, 0.95f}, {0.35f, 0.65f, 1.0f}, {1.0f, 0.72f, 0.3f}},
    {{0.10f, 0.07f, 0.22f}, {0.95f, 0.52f, 0.32f}, {0.06f, 0.20f, 0.30f}, {0.55f, 0.85f, 0.90f}, {1.0f, 0.75f, 0.45f}, {1.0f, 0.85f, 0.5f}},
    {{0.03f, 0.02f, 0.05f}, {0.30f, 0.10f, 0.12f}, {0.55f, 0.22f, 0.12f}, {0.95f, 0.60f, 0.40f}, {1.0f, 0.45f, 0.30f}, {0.6f, 0.85f, 1.0f}},
};

// Holds t to 0..1, so callers may pass weights outside that range; the result is opaque whatever
// alpha the inputs have.
Rgba mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

// A small hash so the stars land in the same places every run.
float hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // The low 24 bits fit a float exactly, so the result covers 0..1 with both ends included.
    return float(x & 0xffffff) / float(0xffffff);
}

// e0 may be larger than e1, which turns the ramp round: smooth(half + edge, half - edge, ax) is 1
// inside the shape and 0 outside. The two must differ, as their difference is the divisor.
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

struct RocketPixel {
    float cover = 0.0f;
    Rgba color;
};

// The rocket, in units of the picture height: a shaded white body with a band and a window,
// a red nose cone and two red fins.
RocketPixel rocket(float x, float y, float cx, float baseY, float h, Rgba light) {
    // Half the body's width: about 0.031 for a height of 0.34.
    const float w = h * 0.09f;
    const float dx = x - cx;
    const float ax = std::fabs(dx);
    const float t = (y - baseY) / h; // 0 at the base, 1 at the tip
    const float edge = 0.0015f;
    RocketPixel px;
    if (t < 0.0f || t > 1.0f) return px;
    const Rgba white{0.92f, 0.93f, 0.95f, 1}, red{0.80f, 0.14f, 0.12f, 1}, dark{0.10f, 0.11f, 0.14f, 1};
    // Straight sides up to t = 0.72, then a rounded nose that closes to 0 at the tip; at t = 0.86
    // the half-width is w times the root of 0.5, about 0.71 w.
    float half = t <= 0.72f ? w : w * std::sqrt(std::max(0.0f, 1.0f - (t - 0.72f) / 0.28f));
    float body = smooth(half + edge, half - edge, ax);
    if (body > 0.0f) {
        // Lit from the left: a cylinder's falloff across its width.
        float u = std::clamp(dx / std::max(half, 1e-4f), -1.0f, 1.0f);
        // The brightest part lies left of the centre: u = -0.4 gives about 0.92, u = 0.4 about
        // 0.74. The light never drops below 0.35.
        float lit = 0.35f + 0.65f * std::clamp(std::sqrt(1.0f - u * u) * 0.8f - u * 0.35f, 0.0f, 1.0f);
        Rgba base = t > 0.72f ? red : white;
        if (t > 0.50f && t < 0.54f) base = dark;
        // Both offsets are measured in w, which keeps the window round: glass out to 0.38 w, then
        // a dark ring out to 0.48 w.
        float win = std::hypot(dx / w, (t - 0.62f) * h / w);
        if (win < 0.38f) base = mix(Rgba{0.15f, 0.35f, 0.55f, 1}, light, 0.3f);
        if (win >= 0.38f && win < 0.48f) base = dark;
        px.cover = body;
        px.color = mix(dark, mix(base, light, 0.12f), lit);
    }
    if (t <= 0.24f && ax > w * 0.8f) {
        // The fin's outer edge runs from w + 0.12 h at the base to w at t = 0.24.
        float fin = w + h * 0.12f * (1.0f - t / 0.24f);
        float c = smooth(fin + edge, fin - edge, ax);
        // A fin pixel wins only where it covers more than the body, so the hull stays in front
        // where they overlap.
        if (c > px.cover) {
            px.cover = c;
            px.color = mix(red, dark, dx > 0.0f ? 0.45f : 0.0f);
        }
    }
    return px;
}

zelvar::Image paint(const Palette& p, int variant, int width, int height) {
    zelvar::Image img(width, height, Rgba::white());
    const float aspect = float(width) / float(height);
    // The planet: a circle far below the picture whose rim crosses its lower part.
    const float planetR = 1.6f + 0.3f * float(variant);
    const float planetX = aspect * (0.3f + 0.25f * float(variant % 2));
    // Puts the top of the planet at y = 0.32 whatever its radius.
    const float planetY = -planetR + 0.32f;
    const float rocketX = aspect * (0.72f - 0.1f * float(variant));
    const float rocketBase = 0.42f + 0.05f * float(variant);
    const float rocketH = 0.34f;
    for (int j = 0; j < height; ++j) {
        float y = (float(j) + 0.5f) / float(height);
        for (int i = 0; i < width; ++i) {
            // Divided by the height as well, so circles stay round and x runs from 0 to aspect.
            float x = (float(i) + 0.5f) / float(height);
            Rgba c = mix(p.skyBottom, p.skyTop, std::pow(y, 0.8f));
            // Each block of 2 x 2 pixels shares one hash value, so a star is a block and not a
            // single pixel; the variant gives each picture its own pattern.
            uint32_t cell = uint32_t(i / 2) * 73856093u ^ uint32_t(j / 2) * 19349663u ^ uint32_t(variant) * 83492791u;
            float s = hash(cell);
            // About 0.35 % of the cells become stars, and the factor y dims them towards the
            // bottom.
            if (s > 0.9965f) c = mix(c, Rgba::white(), (s - 0.9965f) / 0.0035f * y);

            // Signed distance from the rim: negative inside the planet, positive in the sky.
            float d = std::hypot(x - planetX, y - planetY) - planetR;
            float glow = std::exp(-std::max(d, 0.0f) * 18.0f) * 0.55f;
            c = mix(c, p.glow, glow);
            if (d < 0.0f) {
                // Falls from 1 at the rim inwards; at a depth of 0.05 it is about 0.22.
                float rim = std::exp(d * 30.0f);
                Rgba ground = mix(p.planet, p.planetRim, rim);
                // Soft bands so the surface does not look flat.
                float band = 0.5f + 0.5f * std::sin((x * 9.0f + y * 23.0f) + float(variant));
                ground = mix(ground, mix(p.planet, Rgba{0, 0, 0, 1}, 0.35f), band * 0.25f * (1.0f - rim));
                // The surface fades in over the outermost 0.004, which softens the edge.
                c = mix(c, ground, smooth(0.0f, -0.004f, d));
            }

            RocketPixel r = rocket(x, y, rocketX, rocketBase, rocketH, p.glow);
            if (r.cover > 0.0f) c = mix(c, r.color, r.cover);
            // The exhaust: a teardrop below the base, brightest at the nozzle.
            float fx = (x - rocketX) / (rocketH * 0.07f);
            float fy = (rocketBase - y) / (rocketH * 0.55f);
            if (fy > 0.0f && fy < 1.0f) {
                // The flame narrows and dims as fy grows: halfway down, the axis has strength 0.5
                // and fx = 0.5 is already 0. The 1e-3 floor keeps the divisor from vanishing near
                // the end.
                float flame = std::max(0.0f, 1.0f - fx * fx / std::max(1e-3f, (1.0f - fy) * (1.0f - fy))) * (1.0f - fy);
                c = mix(c, p.flame, flame);
                c = mix(c, Rgba::white(), flame * flame * 0.6f);
            }
            img.setPixel(i, j, c);
        }
    }
    return img;
}

} // namespace

std::vector<std::shared_ptr<zelvar::Texture>> MenuData::paintLoadArt(int count, int width, int height) {
    std::vector<std::shared_ptr<zelvar::Texture>> art;
    for (int k = 0; k < count; ++k) {
        constexpr int n = int(sizeof kPalettes / sizeof kPalettes[0]);
        // Palettes and variants repeat beyond the third picture, so picture 3 looks like picture 0
        // and differs only in name.
        auto t = std::make_shared<zelvar::Texture>(paint(kPalettes[k % n], k % n, width, height));
        t->name = "LoadArt" + std::to_string(k);
        art.push_back(std::move(t));
    }
    return art;
}

std::shared_ptr<MenuData> MenuData::shared() {
    // The static is initialised on the first call, which therefore bears the cost of painting;
    // later calls return the same object.
    static std::shared_ptr<MenuData> data = [] {
        auto d = std::make_shared<MenuData>();
        d->LoadArt = paintLoadArt(3, 640, 360);
        return d;
    }();
    return data;
}

} // namespace ZelvarG
