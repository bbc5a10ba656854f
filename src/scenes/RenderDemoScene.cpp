// RenderDemo: a small stage that shows every kind of thing the renderer draws, used by the
// render smoke tests and handy when working on shaders.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <cmath>

namespace ZelvarG {

using namespace zelvar;

namespace {

// Turns its object about the world's y axis.
class DemoSpinner : public Component {
public:
    float degreesPerSecond = 30.0f;
    // Scaling by the frame time makes the turn rate independent of frame rate: at 30 degrees per
    // second a full turn takes 12 seconds.
    void update() override { object()->rotate({0, degreesPerSecond * Time::deltaTime, 0}, true); }
};

// The interface part of the demo: a panel with the mission-failed title, a line of Latin and
// Cyrillic, a radial gauge and a bar.
class DemoOverlay : public Component {
public:
    // Draws everything afresh on each call and keeps no state of its own. Later calls are meant to
    // land over earlier ones, so backgrounds come before fills and text.
    void lateUpdate() override {
        Renderer* r = Renderer::current();
        std::shared_ptr<Font> font = Font::defaultFont();
        // Without a renderer or a font the whole overlay is skipped, even the gauge and bar, which
        // need no font.
        if (!r || !font) return;
        UiBatch& ui = r->overlay();
        const float w = float(Screen::width), h = float(Screen::height);
        // Only the height sets the scale; the width merely centres the panel. A 1440-pixel-high
        // screen gives s = 2 and doubles every size and margin.
        const float s = h / 720.0f; // laid out for 1280 x 720
        // At 1280 x 720 this is x 310 to 970 and y 530 to 695, which leaves 25 units to the screen
        // edge.
        const Rect panel{w * 0.5f - 330 * s, h - 190 * s, 660 * s, 165 * s};
        ui.drawRect(panel, Rgba(0.05f, 0.07f, 0.12f, 0.72f));
        ui.drawRect({panel.x, panel.yMax() - 4 * s, panel.width, 4 * s}, Rgba(0.91f, 0.07f, 0.14f, 1));
        ui.drawText(*font, "任务失败了", {panel.x, panel.y + 60 * s, panel.width, 100 * s}, 72 * s, Rgba(1, 1, 1, 1),
                    TextAnchor::MiddleCenter, false, panel);
        ui.drawText(*font, "Mission failed · Миссия провалена", {panel.x, panel.y + 10 * s, panel.width, 50 * s},
                    28 * s, Rgba(0.85f, 0.88f, 0.95f, 1), TextAnchor::MiddleCenter, false, panel);

        // A throttle-like gauge: radial fill sweeping with time, and a bar.
        const float amount = 0.5f + 0.45f * std::sin(float(Time::time) * 1.3f);
        const Rect gauge{24 * s, 24 * s, 120 * s, 120 * s};
        // The faint full ring is the track. The coloured sweep below uses the same rectangle and
        // texture, so it covers the track exactly.
        ui.drawQuad(gauge, {0, 0, 1, 1}, Rgba(1, 1, 1, 0.18f), disc());
        // The amount swings between 0.05 and 0.95, so the gauge never looks quite empty or full;
        // one swing takes about 4.8 seconds.
        QuadFill radial{QuadFill::Method::Radial360, amount, 2, true};
        ui.drawQuad(gauge, {0, 0, 1, 1}, Rgba(0.2f, 0.85f, 0.4f, 0.95f), disc(), Rect::infinite(), radial);
        const Rect bar{170 * s, 40 * s, 300 * s, 22 * s};
        ui.drawRect(bar, Rgba(1, 1, 1, 0.2f));
        // Shares the gauge's amount, so both always show the same value. It passes no texture, as
        // a plain coloured strip needs none.
        ui.drawQuad(bar, {0, 0, 1, 1}, Rgba(1.0f, 0.7f, 0.15f, 0.95f), nullptr, Rect::infinite(),
                    {QuadFill::Method::Horizontal, amount, 0, true});
        ui.drawText(*font, "Throttle", {bar.x, bar.yMax() + 4 * s, bar.width, 30 * s}, 20 * s, Rgba::white(),
                    TextAnchor::LowerLeft, false);
    }

private:
    // Builds the gauge's ring texture on the first call and hands out the same one afterwards; the
    // static keeps the returned reference valid between frames.
    static const std::shared_ptr<Texture>& disc() {
        static std::shared_ptr<Texture> t = [] {
            const int n = 128;
            // Every texel starts white and fully transparent. The loop writes alpha alone, so the
            // colour passed to drawQuad decides the tint.
            Image img(n, n, Rgba(1, 1, 1, 0));
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Samples at texel centres and maps them to -1..1: column 0 gives about -0.992
                    // and column 127 about 0.992, symmetric about the middle.
                    float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                    float r = std::sqrt(dx * dx + dy * dy);
                    // The product of an outer and an inner ramp, each one texel wide, leaves a
                    // smooth-edged ring with a hole. At r = 0.99 the outer ramp gives 0.64 and the
                    // inner 1, so alpha is 0.64; at r = 0.5 the inner ramp clamps to 0.
                    float a = std::clamp((1.0f - r) * n * 0.5f, 0.0f, 1.0f) * std::clamp((r - 0.62f) * n * 0.5f, 0.0f, 1.0f);
                    img.pixel(x, y)[3] = Image::toByte(a);
                }
            return std::make_shared<Texture>(std::move(img));
        }();
        return t;
    }
};

// Makes a new material on every call. Objects meant to share one, such as the legs and the deck,
// must be given the same pointer.
std::shared_ptr<Material> lit(Rgba color, float gloss = 0.35f) {
    auto m = std::make_shared<Material>("lit");
    m->setColor(color);
    m->setFloat("_Glossiness", gloss);
    return m;
}

// The position is relative to the parent when one is given. Mesh and material are taken by value,
// so a caller passing a named pointer keeps its own share.
SceneObject* solid(Scene& scene, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos,
                   SceneObject* parent = nullptr) {
    SceneObject* o = scene.createObject(name, parent);
    o->setLocalPosition(pos);
    o->addComponent<MeshFilter>()->mesh = std::move(mesh);
    o->addComponent<MeshRenderer>()->setMaterial(std::move(mat));
    return o;
}

// One texel per square: an odd x + y takes the first colour, so the corner texel (0, 0) takes the
// second.
std::shared_ptr<Texture> checker(int n, Rgba a, Rgba b) {
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) img.setPixel(x, y, ((x + y) & 1) ? a : b);
    auto t = std::make_shared<Texture>(std::move(img));
    // Linear filtering would smear squares that are a single texel wide.
    t->setFilterMode(FilterMode::Point);
    return t;
}

// Bands eight rows high, starting with white: rows 0 to 7 white, 8 to 15 black, and so on. Nothing
// varies along x, so four columns are enough.
std::shared_ptr<Texture> stripes() {
    Image img(4, 64, Rgba::black());
    for (int y = 0; y < 64; ++y)
        if ((y / 8) % 2 == 0)
            for (int x = 0; x < 4; ++x) img.setPixel(x, y, Rgba::white());
    return std::make_shared<Texture>(std::move(img));
}

} // namespace

void buildRenderDemoScene(Scene& scene) {
    // These settings are shared between scenes, so a sky set by another one, as the assembly
    // building does, has to be cleared here.
    RenderSettings::skybox.reset();
    RenderSettings::ambientLight = {0.34f, 0.37f, 0.45f, 1};

    SceneObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->setPosition({1.0f, 3.4f, -11.0f});
    // Must follow setPosition, since the viewing direction is worked out from where the camera
    // stands.
    camObj->lookAt({0.2f, 2.2f, 0.0f});
    Camera* cam = camObj->addComponent<Camera>();
    cam->fieldOfView = 55.0f;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 1.0e7f;
    cam->lensFlare = true;
    cam->lensFlareBrightness = 0.6f;

    SceneObject* sun = scene.createObject("Sun");
    sun->setEulerAngles({38.0f, -35.0f, 0.0f});
    Light* light = sun->addComponent<Light>();
    light->intensity = 1.15f;
    light->color = {1.0f, 0.96f, 0.9f, 1};
    RenderSettings::sun = light;

    solid(scene, "Ground", MeshBuilder::plane(400, 400, 8), lit({0.42f, 0.47f, 0.40f, 1}, 0.05f), {0, 0, 0});
    // The launch stand: four legs under the rocket leave room for the flame.
    auto steel = lit({0.35f, 0.36f, 0.4f, 1}, 0.4f);
    // Bit 0 of i picks the side in x and bit 1 the side in z, which gives four corners; i = 2
    // lands at x -3.25, z 2.25. The offsets -2.4 and 1.4 repeat the rocket's position, because the
    // legs are not its children: move both together.
    for (int i = 0; i < 4; ++i) {
        float x = (i & 1) ? 0.85f : -0.85f, z = (i & 2) ? 0.85f : -0.85f;
        solid(scene, "Leg", MeshBuilder::box({0.18f, 2.7f, 0.18f}), steel, {-2.4f + x, 1.35f, 1.4f + z});
    }

    // A little rocket: painted tank, nose cone, glowing nozzle, exhaust and smoke.
    SceneObject* rocket = scene.createObject("Rocket");
    rocket->setPosition({-2.4f, 1.6f, 1.4f});
    auto tankMat = lit({0.92f, 0.92f, 0.94f, 1}, 0.5f);
    tankMat->setColor("_PaintColor", {0.85f, 0.12f, 0.12f, 1});
    tankMat->setTexture("_PaintMask", stripes());
    // Heights are local to the rocket and the pieces meet end to end: nozzle 0.3 to 1.2, tank 1.2
    // to 4.8, nose 4.8 to 6.4.
    solid(scene, "Tank", MeshBuilder::cylinder(0.9f, 0.9f, 3.6f, 40), tankMat, {0, 3.0f, 0}, rocket);
    solid(scene, "Nose", MeshBuilder::cylinder(0.9f, 0.0f, 1.6f, 40), lit({0.2f, 0.25f, 0.32f, 1}, 0.6f), {0, 5.6f, 0}, rocket);
    auto nozzleMat = std::make_shared<Material>("nozzle");
    nozzleMat->setFloat("_Intensity", 9.0f);
    solid(scene, "Nozzle", MeshBuilder::cylinder(0.75f, 0.35f, 0.9f, 32, false), nozzleMat, {0, 0.75f, 0}, rocket);
    // In world height the deck spans 2.69 to 2.81, so its underside just meets the leg tops at
    // 2.7.
    solid(scene, "Deck", MeshBuilder::box({2.2f, 0.12f, 2.2f}), steel, {0, 1.15f, 0}, rocket);

    SceneObject* exhaust = scene.createObject("Exhaust", rocket);
    exhaust->setLocalPosition({0, 0.35f, 0});
    exhaust->setLocalEulerAngles({90, 0, 0}); // +z points down
    ParticleEmitter* flame = exhaust->addComponent<ParticleEmitter>();
    // With a lifetime of 0.45 seconds this keeps about 72 particles alive; the smoke's 30 over 2.5
    // seconds comes to about 75.
    flame->rateOverTime = 160;
    flame->startLifetime = 0.45f;
    flame->startSpeed = 7.0f;
    flame->startSize = 0.9f;
    flame->endSizeScale = 1.8f;
    flame->coneAngle = 9.0f;
    flame->coneRadius = 0.25f;
    flame->startColor = {1.0f, 0.62f, 0.22f, 0.9f};
    // Alpha reaches zero at the end of life, so particles fade out instead of popping away.
    flame->endColor = {0.9f, 0.3f, 0.1f, 0.0f};
    flame->simulationSpace = SimulationSpace::World;

    SceneObject* smokeObj = scene.createObject("Smoke", rocket);
    smokeObj->setLocalPosition({0, -0.1f, 0});
    // A turn of +90 about x points the flame down, so -60 sends the smoke upwards at a slant.
    smokeObj->setLocalEulerAngles({-60, 30, 0});
    ParticleEmitter* smoke = smokeObj->addComponent<ParticleEmitter>();
    smoke->material = std::make_shared<Material>("particles-alpha");
    smoke->rateOverTime = 30;
    smoke->startLifetime = 2.5f;
    smoke->startSpeed = 1.6f;
    smoke->startSize = 1.2f;
    smoke->endSizeScale = 2.6f;
    smoke->coneAngle = 35.0f;
    smoke->startColor = {0.75f, 0.75f, 0.75f, 0.55f};
    smoke->endColor = {1, 1, 1, 0};
    smoke->simulationSpace = SimulationSpace::World;

    // A textured ball that turns, a highlighted crate and a pipe.
    auto ballMat = lit(Rgba::white(), 0.7f);
    ballMat->setMainTexture(checker(8, {0.95f, 0.75f, 0.2f, 1}, {0.15f, 0.35f, 0.85f, 1}));
    SceneObject* ball = solid(scene, "Ball", MeshBuilder::sphere(1.2f, 32, 20), ballMat, {2.8f, 1.2f, 0.5f});
    ball->addComponent<DemoSpinner>();

    SceneObject* crate = solid(scene, "Crate", MeshBuilder::box({1.4f, 1.4f, 1.4f}), lit({0.55f, 0.38f, 0.22f, 1}, 0.1f),
                               {0.6f, 0.7f, -2.2f});
    crate->setEulerAngles({0, 25, 0});
    auto highlight = std::make_shared<Material>("highlight");
    highlight->setColor({0.9098f, 0.0666f, 0.1372f, 0.5f});
    // Added after the material that solid() set, so the crate keeps its own surface; setMaterial
    // here would replace it.
    crate->getComponent<MeshRenderer>()->materials.push_back(highlight);

    SceneObject* pipe = solid(scene, "Pipe", MeshBuilder::cylinder(0.12f, 0.12f, 4.0f, 16, false),
                              std::make_shared<Material>("tube"), {0.4f, 1.6f, 1.0f});
    // Cylinders stand along y; this lays the pipe along x.
    pipe->setEulerAngles({0, 0, 90});

    // An orbit-like ring drawn in the local space of its object.
    SceneObject* ringObj = scene.createObject("Orbit");
    ringObj->setPosition({0.3f, 2.4f, 0.6f});
    ringObj->setEulerAngles({-18, 0, 8});
    LineRenderer* ring = ringObj->addComponent<LineRenderer>();
    // The points below are then read relative to the object, so its position and tilt carry the
    // flat ellipse with them.
    ring->useWorldSpace = false;
    ring->loop = true;
    ring->setWidth(0.07f);
    ring->startColor = {0.2f, 0.95f, 1.0f, 1};
    ring->endColor = {0.9f, 0.3f, 1.0f, 1};
    // Points are 3.75 degrees apart; i = 24 gives (0, 0, 3). The count stops short of a full turn
    // so the first point is not repeated, and the loop flag closes the last gap.
    for (int i = 0; i < 96; ++i) {
        float a = 2.0f * MathUtil::kPi * float(i) / 96.0f;
        ring->positions.push_back({std::cos(a) * 5.2f, 0, std::sin(a) * 3.0f});
    }

    scene.createObject("Interface")->addComponent<DemoOverlay>();
}

} // namespace ZelvarG
