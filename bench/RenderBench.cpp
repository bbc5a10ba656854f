// CPU cost of the renderer's hot paths: submitting part meshes, the interface layer and text.
// GPU time is kept out: each timed frame is followed by an untimed wait for the GPU.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBatches.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OcclusionCuller.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Shader.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiBatch.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

// A rocket-sized scene: 200 part meshes of three shapes and eight paints (or a paint each),
// all in view.
std::unique_ptr<Scene> partScene(int parts, bool paintEach = false) {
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
    for (int i = 0; i < (paintEach ? parts : 8); ++i) {
        auto m = std::make_shared<Material>("lit");
        m->setColor(Rgba(0.3f + 0.08f * float(i % 8), 0.5f, 0.9f - 0.1f * float(i % 8), 1));
        if (paintEach) m->setFloat("_Glossiness", 0.2f + 0.001f * float(i));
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
    // A paint each and no merging: every draw sets its own material's parameters.
    const bool apart = state.range(2) != 0;
    MeshBatches::enabled = !apart;
    auto scene = partScene(int(state.range(0)), apart);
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
    MeshBatches::enabled = true;
}
// (parts, quality level, a paint each and unmerged): level 0 has no shadows or MSAA, level 3 has both.
BENCHMARK(BM_SubmitPartMeshes)
    ->Args({200, 0, 0})
    ->Args({200, 3, 0})
    ->Args({200, 0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Reading a lit material's parameters for a draw, on the CPU alone: range(0) 0 looks each one up
// by id among the set values, then among the shader's declared ones and by its name for a
// tiling default; 1 reads them by slot, resolved once per material version.
void BM_MaterialParameters(benchmark::State& state) {
    auto shader = Shader::find("lit");
    if (!shader) {
        state.SkipWithError("shaders missing");
        return;
    }
    std::vector<int> ids;
    for (const ShaderProperty& p : shader->properties()) ids.push_back(p.id);
    ids.push_back(Shader::propertyToId("_PaintMask_ST")); // read by the program, declared by nobody
    std::vector<std::shared_ptr<Material>> paints;
    for (int i = 0; i < 200; ++i) {
        auto m = std::make_shared<Material>(shader);
        m->setColor(Rgba(0.3f, 0.5f, float(i) / 200.0f, 1));
        m->setFloat("_Glossiness", 0.2f);
        m->setColor("_PaintColor", Rgba(1, 0, 0, 0.5f));
        paints.push_back(m);
    }
    const bool bySlot = state.range(0) != 0;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& m : paints) {
            if (bySlot) {
                const std::vector<int>& slot = m->slots(1, ids);
                for (size_t i = 0; i < ids.size(); ++i) sum += slot[i] >= 0 ? m->values()[size_t(slot[i])].v.x : 0.0f;
                continue;
            }
            for (int id : ids) {
                Vec4 v;
                if (const Material::Value* set = m->findValue(id)) v = set->v;
                else if (const ShaderProperty* sp = shader->property(id)) v = sp->value;
                else if (Shader::idToProperty(id).ends_with("_ST")) v = {1, 1, 0, 0};
                sum += v.x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MaterialParameters)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The occlusion culler alone, on the CPU: a wall of `range(0)` convex columns (tank bodies of
// 48 triangles) in front of a field of boxes. "build" draws the coarse depth buffer; "test"
// asks about every box of a 1000-part grid behind it.
void BM_OcclusionCuller(benchmark::State& state) {
    const int columns = int(state.range(0));
    const bool test = state.range(1) != 0;
    auto tank = MeshBuilder::cylinder(0.625f, 0.625f, 2.0f, 12);
    OcclusionCuller culler;
    const Mat4 viewProj = Mat4::perspective(60.0f, 1280.0f / 720.0f, 0.1f, 1e7f);
    std::vector<Mat4> placed;
    for (int i = 0; i < columns; ++i)
        placed.push_back(Mat4::translate({float(i % 20) * 1.4f - 14.0f, float(i / 20) * 2.1f - 8.0f, 20.0f}));
    std::vector<Bounds> boxes;
    for (int i = 0; i < 1000; ++i)
        boxes.push_back(Bounds{{float(i % 40) * 0.7f - 14.0f, float(i / 40 % 25) * 0.7f - 8.0f, 30.0f + float(i / 1000)}, {0.3f, 0.3f, 0.3f}});
    const OcclusionCuller::Proxy* proxy = culler.proxyFor(*tank);
    if (!proxy) {
        state.SkipWithError("no proxy");
        return;
    }
    auto build = [&] {
        culler.begin(viewProj, {0, 0, 0}, 0.1f, 1280, 720);
        for (const Mat4& m : placed) culler.addOccluder(*proxy, m, Bounds{m.multiplyPoint3x4({0, 0, 0}), {0.625f, 1.0f, 0.625f}});
        culler.finishOccluders();
    };
    build();
    int hidden = 0;
    for (auto _ : state) {
        if (!test) {
            build();
            continue;
        }
        hidden = 0;
        for (const Bounds& b : boxes) hidden += culler.hidden(b);
        benchmark::DoNotOptimize(hidden);
    }
    state.counters["occluders"] = culler.occludersDrawn();
    if (test) state.counters["hidden"] = hidden;
}
// (columns, 0 build / 1 test 1000 boxes)
BENCHMARK(BM_OcclusionCuller)->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMicrosecond);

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

// --- whole frames of the assembly building -----------------------------------------------------
// Everything a frame costs on this machine's GL (with llvmpipe, the rasteriser is CPU time too):
// the scene's steps, the render and the wait for it. Run it on one core for comparable figures:
//   taskset -c 0 build/default/zelvar_bench --benchmark_filter=AssemblyFrame
#include "BenchBuilding.h"
#include "assembly/RAUCore.h"
#include "assembly/TouchCamera.h"
#include "assembly/VABCameraFunctions.h"
#include "craft/GameFolders.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/Scenes.h"
#include "shell/CallScene.h"
#include "shell/TemplateWindow.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <time.h>

namespace {

// A build file of `parts` catalogue parts in columns of ten on a square grid, each part linked
// to the one below it.
std::string gridBuild(int parts) {
    const char* pattern[] = {"N Fuel Tank", "C Fuel Tank", "Structural Cylinder", "Fuel Pump", "Lifter Engine"};
    const int columns = std::max(1, (parts + 9) / 10), side = int(std::ceil(std::sqrt(double(columns))));
    std::string s = "{\n  \"name\": \"Grid\",\n  \"Parts\": [\n";
    for (int i = 0; i < parts; ++i) {
        const int col = i / 10, level = i % 10;
        const float x = (float(col % side) - float(side - 1) * 0.5f) * 2.8f, z = (float(col / side) - float(side - 1) * 0.5f) * 2.8f;
        const float y = 1.0f + float(level) * 2.2f;
        std::string links;
        if (level > 0) links += std::to_string(i);
        if (level < 9 && i + 1 < parts) links += (links.empty() ? "" : ", ") + std::to_string(i + 2);
        s += "    {\"name\": \"" + std::string(pattern[(i / 10 + level) % 5]) + "\", \"id\": " + std::to_string(i + 1) +
             ", \"id_connected\": [" + links + "], \"pos\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
             ", \"z\": " + std::to_string(z) + "}, \"rot\": {\"x\": 0, \"y\": 0, \"z\": 0}, \"pctm\": [{\"Width\": 0.625, \"Height\": 1.0, \"PaintStyle\": " + std::to_string(i % 4) + "}], \"piping\": [], \"fluid\": []}";
        s += i + 1 < parts ? ",\n" : "\n";
    }
    return s + "  ]\n}\n";
}

// range(0): parts (0: the example rocket a first start places); range(1): quality level (-1:
// the level the game picks for this renderer); range(2): 1 to frame the whole rocket.
// ZELVAR_BENCH_NO_OCCLUSION=1 turns occlusion culling off, for comparison.
void BM_AssemblyFrame(benchmark::State& state) {
    Gl& gl = Gl::get();
    if (!gl.renderer) {
        state.SkipWithError("no GL context");
        return;
    }
    const int parts = int(state.range(0));
    OcclusionCuller::enabled = std::getenv("ZELVAR_BENCH_NO_OCCLUSION") == nullptr;
    bench_support::BenchBuilding building(1.0f / 60.0f);
    if (!building.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ZelvarG::GameFolders::resetStatics(); // each run a first start: the example rocket is placed
    Screen::width = 1280;
    Screen::height = 720;
    const std::string& folder = building.folder();
    if (parts > 0) {
        std::filesystem::create_directories(folder + "/Rockets/Persistent");
        std::ofstream(folder + "/Rockets/Persistent/Persistent.build") << gridBuild(parts);
    }
    FrameLoop::addHook(gl.renderer.get());
    Scene& scene = building.open();
    for (int i = 0; i < 69; ++i) FrameLoop::runFrame(0.0f); // past the fade-in and the first uploads
    for (auto* w : scene.findObjectsOfType<ZelvarG::TemplateWindow>()) scene.destroy(w->object());
    if (state.range(2)) {
        // The whole grid in view, from a corner of the hall and above.
        for (auto* tc : scene.findObjectsOfType<ZelvarG::TouchCamera>()) tc->setEnabled(false);
        for (auto* vc : scene.findObjectsOfType<ZelvarG::VABCameraFunctions>()) vc->setEnabled(false);
        if (Camera* cam = Camera::main()) {
            cam->object()->setPosition({-20, 17, -20});
            cam->object()->lookAt({0, 10, 0});
        }
    }
    // After the settings manager has applied the profile's level.
    if (state.range(1) >= 0) QualitySettings::setLevel(int(state.range(1)));
    for (int i = 0; i < 5; ++i) FrameLoop::runFrame(0.0f);
    gl.renderer->finish();
    // CPU time of the whole process (llvmpipe's threads included) is what a shared machine
    // measures fairly; wall time is reported too.
    auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
    };
    std::vector<double> ms, cpu, occlusion;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuMs();
        FrameLoop::runFrame(0.0f);
        gl.renderer->finish();
        cpu.push_back(cpuMs() - c0);
        occlusion.push_back(gl.renderer->stats().occlusionMs);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // ZELVAR_BENCH_SHOTS=DIR: the last frame of each case as DIR/frame-<parts>-<level>-<framed>.png.
    if (const char* dir = std::getenv("ZELVAR_BENCH_SHOTS")) {
        Image shot;
        if (gl.renderer->readScreen(shot))
            shot.savePng(std::string(dir) + "/frame-" + std::to_string(parts) + "-" + std::to_string(state.range(1)) + "-" +
                         std::to_string(state.range(2)) + ".png");
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(occlusion.begin(), occlusion.end());
    const RenderStats& st = gl.renderer->stats();
    state.counters["parts"] = double(scene.findAllWithTag("RocketPart").size());
    state.counters["draws"] = st.drawCalls;
    state.counters["triangles"] = double(st.triangles);
    state.counters["shadow_tris"] = double(st.shadowTriangles);
    state.counters["casters"] = st.shadowCasters;
    state.counters["occluded"] = st.occluded;
    state.counters["occluders"] = st.occluders;
    state.counters["occlusion_ms"] = occlusion.empty() ? 0.0 : occlusion[occlusion.size() / 2];
    state.counters["ui_draws"] = st.uiDrawCalls;
    state.counters["level"] = QualitySettings::current().level;
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["median_cpu_ms"] = cpu.empty() ? 0.0 : cpu[cpu.size() / 2];
    state.counters["min_cpu_ms"] = cpu.empty() ? 0.0 : cpu.front();
    FrameLoop::removeHook(gl.renderer.get());
    QualitySettings::resetStatics();
    OcclusionCuller::enabled = true;
}
// (parts, quality level, whole rocket framed)
BENCHMARK(BM_AssemblyFrame)
    ->Args({0, 3, 0})
    ->Args({0, 2, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1000, 3, 0})
    ->Args({1000, 3, 1})
    ->Args({0, -1, 0})
    ->Args({1000, -1, 1})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
