// CPU cost of the renderer's hot paths: submitting part meshes, the interface layer and text.
// GPU time is kept out: each timed frame is followed by an untimed wait for the GPU.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiBatch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace zelvar;

namespace {

// One offscreen context for every GL benchmark of the run.
struct Gl {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    static Gl& get() {
        static Gl gl = [] {
            Gl g;
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            WindowOptions o;
            o.headless = true;
            o.width = 1280;
            o.height = 720;
            g.window = Window::create(o);
            if (g.window) g.renderer = std::make_unique<Renderer>(true);
            return g;
        }();
        return gl;
    }
};

// A rocket-sized scene: 200 part meshes of three shapes and eight paints, all in view.
std::unique_ptr<Scene> partScene(int parts) {
    auto scene = std::make_unique<Scene>("parts");
    SceneObject* cam = scene->createObject("Main Camera");
    cam->setPosition({0, 10, -45});
    cam->lookAt({0, 10, 0});
    Camera* c = cam->addComponent<Camera>();
    c->nearClipPlane = 0.1f;
    c->farClipPlane = 1e7f;
    scene->createObject("Sun")->addComponent<Light>()->object()->setEulerAngles({40, -30, 0});
    std::shared_ptr<Mesh> meshes[3] = {MeshBuilder::cylinder(1, 1, 2, 40), MeshBuilder::cylinder(1, 0.3f, 1.2f, 40),
                                       MeshBuilder::box({1.5f, 0.4f, 1.5f})};
    std::vector<std::shared_ptr<Material>> paints;
    for (int i = 0; i < 8; ++i) {
        auto m = std::make_shared<Material>("lit");
        m->setColor(Rgba(0.3f + 0.08f * float(i), 0.5f, 0.9f - 0.1f * float(i), 1));
        paints.push_back(m);
    }
    for (int i = 0; i < parts; ++i) {
        SceneObject* o = scene->createObject("part");
        o->setPosition({float(i % 20) * 2.2f - 21.0f, float(i / 20) * 2.2f, float(i % 7)});
        o->addComponent<MeshFilter>()->mesh = meshes[i % 3];
        o->addComponent<MeshRenderer>()->setMaterial(paints[size_t(i) % paints.size()]);
    }
    return scene;
}

void BM_SubmitPartMeshes(benchmark::State& state) {
    Gl& gl = Gl::get();
    if (!gl.renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    QualitySettings::setLevel(int(state.range(1)));
    Screen::width = 1280;
    Screen::height = 720;
    auto scene = partScene(int(state.range(0)));
    gl.renderer->render(*scene); // uploads meshes and builds programs outside the timing
    gl.renderer->finish();
    for (auto _ : state) {
        gl.renderer->render(*scene);
        state.PauseTiming();
        gl.renderer->finish();
        state.ResumeTiming();
    }
    state.counters["draws"] = gl.renderer->stats().drawCalls;
    state.counters["casters"] = gl.renderer->stats().shadowCasters;
    QualitySettings::resetStatics();
}
// (parts, quality level): level 0 has no shadows or MSAA, level 3 has both.
BENCHMARK(BM_SubmitPartMeshes)->Args({200, 0})->Args({200, 3})->Unit(benchmark::kMicrosecond)->UseRealTime();

// Interface-like quads: plain panels (which share the glyph atlas) with, when `iconEvery` > 0,
// an icon from its own texture every that many quads, each of which starts a new batch.
void fillQuads(UiBatch& ui, int n, int iconEvery, const std::shared_ptr<Texture>& icon) {
    const Rect clip{0, 0, 1280, 600};
    for (int i = 0; i < n; ++i) {
        const float x = float(i % 40) * 32.0f, y = float(i / 40) * 28.0f;
        QuadFill fill;
        if (i % 10 == 0) fill = {QuadFill::Method::Radial360, 0.7f, 2, true};
        const bool isIcon = iconEvery > 0 && i % iconEvery == 0;
        ui.drawQuad({x, y, 30, 26}, {0, 0, 1, 1}, Rgba(1, 1, 1, 0.8f), isIcon ? icon : nullptr, clip, fill);
    }
}

void BM_InterfaceQuadsBatch(benchmark::State& state) {
    auto icon = std::make_shared<Texture>(8, 8);
    UiBatch ui;
    for (auto _ : state) {
        ui.clear();
        fillQuads(ui, int(state.range(0)), int(state.range(1)), icon);
        benchmark::DoNotOptimize(ui.vertices().data());
    }
    state.counters["batches"] = double(ui.commands().size());
}
// (quads, icon every n quads)
BENCHMARK(BM_InterfaceQuadsBatch)->Args({1000, 0})->Args({1000, 10})->Unit(benchmark::kMicrosecond);

void BM_InterfaceQuadsFrame(benchmark::State& state) {
    Gl& gl = Gl::get();
    if (!gl.renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    Screen::width = 1280;
    Screen::height = 720;
    QualitySettings::setLevel(0);
    Scene empty("interface only");
    auto icon = std::make_shared<Texture>(8, 8);
    const int n = int(state.range(0)), every = int(state.range(1));
    int id = gl.renderer->addOverlayDrawer([&](UiBatch& ui) { fillQuads(ui, n, every, icon); });
    gl.renderer->render(empty);
    gl.renderer->finish();
    for (auto _ : state) {
        gl.renderer->render(empty);
        state.PauseTiming();
        gl.renderer->finish();
        state.ResumeTiming();
    }
    state.counters["quads"] = gl.renderer->stats().uiQuads;
    state.counters["draws"] = gl.renderer->stats().drawCalls;
    gl.renderer->removeOverlayDrawer(id);
    QualitySettings::resetStatics();
}
BENCHMARK(BM_InterfaceQuadsFrame)->Args({1000, 0})->Args({1000, 10})->Unit(benchmark::kMicrosecond)->UseRealTime();

std::vector<std::string> labels(int n) {
    const char* samples[] = {"Altitude 12,345 m", "Скорость 1 234 м/с", "任务失败了", "Apoapsis: 85.2 km  Periapsis: 71.0 km",
                             "Топливо: 63%", "装载了一个示例火箭。", "Stage 3 — Liquid Fuel Engine", "Throttle 100%"};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(std::string(samples[i % 8]) + " #" + std::to_string(i));
    return out;
}

void BM_TextLayout(benchmark::State& state) {
    auto font = Font::defaultFont();
    if (!font) {
        state.SkipWithError("fonts missing");
        return;
    }
    const auto strings = labels(int(state.range(0)));
    const bool wrap = state.range(1) != 0;
    TextLayout layout;
    size_t glyphs = 0;
    for (auto& s : strings) font->layout(s, {0, 0, 160, 80}, 22, TextAnchor::MiddleCenter, wrap, layout); // fills the atlas
    for (auto _ : state) {
        glyphs = 0;
        for (auto& s : strings) {
            font->layout(s, {0, 0, 160, 80}, 22, TextAnchor::MiddleCenter, wrap, layout);
            glyphs += layout.quads.size();
        }
        benchmark::DoNotOptimize(glyphs);
    }
    state.counters["glyphs"] = double(glyphs);
}
// (strings, wrapped)
BENCHMARK(BM_TextLayout)->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMicrosecond);

} // namespace
