/*
 * Times turning a nested design record into JSON text and parsing it back. makeDesign builds the
 * same design for a given part count, and the reading benchmark writes it to text once before its
 * loop, so both work on the same document. Both report throughput in bytes of that text.
 */
#include "engine/platform/JsonRecord.h"

#include <benchmark/benchmark.h>

using namespace zelvar;

namespace {

struct BenchPart {
    std::string name;
    int id = 0;
    std::vector<int> id_connected;
    Vec3 pos;
    Vec3 rot;
    float mass = 0;
    ZELVAR_FIELDS(name, id, id_connected, pos, rot, mass)
};

struct BenchDesign {
    std::string name;
    std::vector<BenchPart> Parts;
    ZELVAR_FIELDS(name, Parts)
};

BenchDesign makeDesign(int parts) {
    BenchDesign design;
    design.name = "Benchmark";
    for (int i = 0; i < parts; ++i) {
        BenchPart part;
        part.name = "Fuel Tank " + std::to_string(i % 7);
        part.id = i + 1;
        // Part i + 1 links to the ids on either side. The ends are not trimmed: part 1 lists 0 and
        // 2, and part 1000 of 1000 lists 999 and 1001, so every part carries two links.
        part.id_connected = {i, i + 2};
        part.pos = {0.37f * static_cast<float>(i), 1.25f * static_cast<float>(i % 13), -0.1f * static_cast<float>(i)};
        part.rot = {0, 90.0f * static_cast<float>(i % 4), 0};
        part.mass = 0.125f + 0.01f * static_cast<float>(i);
        design.Parts.push_back(std::move(part));
    }
    return design;
}

void BM_JsonWrite(benchmark::State& state) {
    const BenchDesign design = makeDesign(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = JsonRecord::write(design);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_JsonWrite)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_JsonRead(benchmark::State& state) {
    const std::string text = JsonRecord::write(makeDesign(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // A new record for each pass, so no parse can profit from storage left by the one before.
        BenchDesign design;
        std::string error;
        if (!JsonRecord::read(text, design, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(design);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonRead)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
