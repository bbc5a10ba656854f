// The interface's per-frame work: laying out a canvas and hit-testing pointers against it.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace zelvar;
using zelvar::ui::DefaultControls;

namespace {

// Rows of panels, each a picture with a title and small pictures, `elements` objects in all:
// roughly what a busy screen of the game holds.
struct Screen500 {
    // Owns the objects that canvas and events point to, so both pointers dangle once it is reset.
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("ui bench");
    ui::Canvas* canvas = nullptr;
    ui::EventSystem* events = nullptr;
    std::vector<Vec2> points;

    // Adds panels of ten elements, the panel itself, its title and eight icons, until the count is
    // reached: 500 gives 50 panels. The canvas root and the event system are not counted.
    explicit Screen500(int elements) {
        SceneObject* root = DefaultControls::canvas(*scene);
        canvas = root->getComponent<ui::Canvas>();
        events = DefaultControls::eventSystem(*scene)->getComponent<ui::EventSystem>();
        int made = 0;
        for (int p = 0; made < elements; ++p) {
            ui::Image* panel = DefaultControls::panel(root, "Panel", DefaultControls::kPanel);
            // A grid of 8 by 6 cells over 1280 by 720. Panel 9 lands at (160, 120); panel 48 wraps
            // to the first cell, so with 50 panels the last two lie over the first two.
            panel->getComponent<ui::RectTransform>()->place({0, 0}, {float(p % 8) * 160, float(p / 8 % 6) * 120},
                                                            {150, 110});
            ++made;
            ui::Text* title = DefaultControls::text(panel->object(), "Title", "Panel", 16);
            title->getComponent<ui::RectTransform>()->stretch(6, 80, 6, 4);
            ++made;
            for (int i = 0; i < 8 && made < elements; ++i, ++made) {
                ui::Image* icon = DefaultControls::image(panel->object(), "Icon", Rgba::white());
                icon->getComponent<ui::RectTransform>()->place({0, 0}, {6 + float(i % 4) * 35, 6 + float(i / 4) * 35},
                                                               {30, 30});
            }
        }
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(0, 1280), y(0, 720);
        // The fixed seed repeats the same points for every benchmark, and the braces guarantee
        // that x is drawn before y.
        for (int i = 0; i < 256; ++i) points.push_back({x(rng), y(rng)});
        // BM_UiHitTest never lays out the canvas itself, so it starts from the result of this
        // call.
        canvas->layout();
    }
    ~Screen500() {
        // Reset by hand because members are destroyed only after this body has run, which would
        // tear the scene down after the statics were reset.
        scene.reset();
        ui::UiSystem::resetStatics();
        Input::resetStatics();
    }
};

} // namespace

static void BM_UiCanvasLayout(benchmark::State& state) {
    Screen500 s(int(state.range(0)));
    for (auto _ : state) {
        s.canvas->layout();
        benchmark::DoNotOptimize(s.canvas->entries().data());
    }
    // Counts elements, not layouts, so the reported rate is per element and can be compared
    // between different arguments.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiCanvasLayout)->Arg(500);

static void BM_UiHitTest(benchmark::State& state) {
    Screen500 s(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.events->raycast(s.points[i]));
        i = (i + 1) % s.points.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiHitTest)->Arg(500);

// A whole interface frame: layout, then the mouse's hit test, hover changes and a drag.
static void BM_UiEventFrame(benchmark::State& state) {
    Screen500 s(int(state.range(0)));
    // The press is queued once, outside the timed loop, and no release follows it. The first move
    // in the loop repeats points[0], the place of the press; later ones jump between the random
    // points.
    InputEvent down;
    down.type = InputEvent::Type::MouseDown;
    down.position = s.points[0];
    Input::queueEvent(down);
    Input::beginFrame(0.02f);
    size_t i = 0;
    for (auto _ : state) {
        InputEvent move;
        move.type = InputEvent::Type::MouseMove;
        move.position = s.points[i];
        Input::queueEvent(move);
        Input::beginFrame(0.02f);
        s.events->process();
        i = (i + 1) % s.points.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiEventFrame)->Arg(500);
