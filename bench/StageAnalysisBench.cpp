// The building's stage figures for a tall design: 100 stages of a separator, eight stacked
// tanks and an engine each (1000 parts), every stage a separate press pair.
#include "partbehaviours/StageAnalysis.h"

#include <benchmark/benchmark.h>

using ZelvarG::StageAnalysis;

namespace {

// Builds the stack from the bottom up; the benchmark then analyses the same vector in each pass.
// Ids start at 1, so below == 0 can mean that no separator lies underneath yet. Attachments are
// written on both parts of a joint. Flow links stay inside a stage, since a separator gets none,
// so no tank lists a part of another stage.
std::vector<StageAnalysis::Part> tallDesign(int stages) {
    std::vector<StageAnalysis::Part> parts;
    int id = 1;
    float y = 0;
    int below = 0;
    for (int s = 0; s < stages; ++s) {
        StageAnalysis::Part engine;
        engine.id = id++;
        engine.name = "Lifter Engine";
        engine.stageable = engine.engine = engine.container = engine.engineContainer = true;
        engine.fuel = "C";
        engine.thrust = 1.3e6f;
        engine.flowRate = 38.75f;
        engine.mass = 450;
        engine.pos = {0, y, 0};
        if (below) engine.attached.push_back(below);
        // Must come before the engine is pushed: until then parts.back() is still the separator of
        // the stage below.
        if (below) parts.back().attached.push_back(engine.id);
        parts.push_back(engine);
        int prev = engine.id;
        for (int t = 0; t < 8; ++t) {
            StageAnalysis::Part tank;
            tank.id = id++;
            tank.name = "C Fuel Tank";
            tank.container = true;
            tank.formula = "C";
            tank.moles = 368;
            // 4716 in all, of which 4416 follows from moles, so the two lines have to change
            // together.
            tank.mass = 300 + 368 * 12;
            tank.pos = {0, y += 2, 0};
            tank.attached = {prev};
            tank.flowNeighbours = {prev};
            parts.back().attached.push_back(tank.id);
            if (t == 0) parts.back().flowNeighbours.push_back(tank.id);
            parts.push_back(tank);
            prev = tank.id;
        }
        StageAnalysis::Part sep;
        sep.id = id++;
        sep.name = "Stage Separator";
        sep.stageable = sep.separator = true;
        sep.mass = 60;
        sep.pos = {0, y += 1, 0};
        sep.attached = {prev};
        parts.back().attached.push_back(sep.id);
        parts.push_back(sep);
        below = sep.id;
        // Makes a stage 18 high: engine at 0, tanks at 2 to 16, separator at 17, next engine at
        // 18.
        y += 1;
    }
    return parts;
}

void BM_StageAnalysisTallDesign(benchmark::State& state) {
    const auto parts = tallDesign(int(state.range(0)));
    for (auto _ : state) {
        auto r = StageAnalysis::Analyse(parts);
        benchmark::DoNotOptimize(r.totalDeltaV);
    }
    state.counters["parts"] = double(parts.size());
}
BENCHMARK(BM_StageAnalysisTallDesign)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
