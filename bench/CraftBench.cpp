// Part-identity graph and build files: section search and id hand-out against part counts, and
// reading and writing a 1000-part build file. The "Literal" variants follow the rules word for
// word (lists and linear searches) as the natural comparison for the indexed versions.
#include "assembly/VABMode.h"
#include "craft/CraftFiles.h"
#include "craft/Utility.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "flight/PartGravity.h"

#include "craft/SectionsByTheRule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

using ZelvarG::CraftFiles;
using ZelvarG::Parts;
using ZelvarG::SavedRocket;
using ZelvarG::Utility::Utility;

namespace {

/// A plausible vehicle: a central stack listed from the top, with a pair of side boosters every
/// tenth part, links on both ends, tanks carrying paint, pipes and contents.
SavedRocket vehicle(int n) {
    SavedRocket r;
    r.name = "Bench";
    r.Parts.resize(static_cast<std::size_t>(n));
    int lastStack = 0;
    for (int k = 0; k < n; ++k) {
        Parts& p = r.Parts[static_cast<std::size_t>(k)];
        p.id = k + 1;
        p.name = (k % 3 == 0) ? "Tank" : (k % 3 == 1 ? "Engine" : "Decoupler");
        p.pos = {0.0f, -1.25f * static_cast<float>(k), 0.0f};
        p.rot = {0.0f, 90.0f * static_cast<float>(k % 4), 0.0f};
        const bool side = k > 0 && k % 10 >= 8;
        const int parent = side ? lastStack : k - 1;
        if (k > 0) {
            p.id_connected.push_back(parent + 1);
            r.Parts[static_cast<std::size_t>(parent)].id_connected.push_back(k + 1);
        }
        if (!side) lastStack = k;
        if (k % 3 == 0) {
            p.pctm.push_back({1.25f, 2.5f, k % 7});
            ZelvarG::Piping pipe;
            pipe.id_connected = p.id_connected;
            pipe.originPipeEnd_id = {k + 2};
            pipe.originPipeEnd_pipemanager_id = {0};
            p.piping.push_back(pipe);
            ZelvarG::FluidContent fuel;
            fuel.chemical_formula = {"H2", "O2"};
            fuel.moles = {1234.5678f * static_cast<float>(k), 617.28f};
            fuel.temperature = 20.3f;
            p.fluid.push_back(fuel);
        }
    }
    return r;
}

/// One section in which every pass of the rule takes a single part: the first part seeds, every
/// other lists only its neighbour toward the seed and comes before that neighbour in the file.
SavedRocket onePartPerPass(int n) {
    SavedRocket r;
    r.Parts.resize(static_cast<std::size_t>(n));
    r.Parts[0].id = 1;
    for (int i = 1; i < n; ++i) {
        r.Parts[static_cast<std::size_t>(i)].id = n - i + 1;
        r.Parts[static_cast<std::size_t>(i)].id_connected = {n - i};
    }
    return r;
}


void FindSections(benchmark::State& state) {
    const SavedRocket r = vehicle(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Utility::findSections(r));
}
void FindSectionsLiteral(benchmark::State& state) {
    const SavedRocket r = vehicle(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ZelvarG::test::sectionsByTheRule(r));
}
void FindSectionsOnePartPerPass(benchmark::State& state) {
    const SavedRocket r = onePartPerPass(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Utility::findSections(r));
}
void FindSectionsOnePartPerPassLiteral(benchmark::State& state) {
    const SavedRocket r = onePartPerPass(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ZelvarG::test::sectionsByTheRule(r));
}

/// Parts 1..n-1 and the new part with id 0, shuffled: the free id is n, the worst case.
struct PartScene {
    zelvar::Scene scene;
    explicit PartScene(int n) {
        std::vector<int> ids(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) ids[static_cast<std::size_t>(k)] = k + 1 == n ? 0 : k + 1;
        std::shuffle(ids.begin(), ids.end(), std::mt19937(3));
        zelvar::SceneObject* craft = scene.createObject("Craft");
        craft->addComponent<ZelvarG::PartGravity>()->id = 1;
        for (int id : ids) {
            zelvar::SceneObject* o = scene.createObject("Part", craft);
            o->tag = Utility::kPartTag;
            o->addComponent<ZelvarG::VABMode>()->id = id;
        }
    }
};

int generateIdLiteral(const zelvar::Scene& scene) {
    const auto parts = scene.findAllWithTag(Utility::kPartTag);
    if (parts.size() == 1) return 1;
    int candidate = 1;
    for (std::size_t attempt = 0; attempt < parts.size() + 1; ++attempt) {
        bool taken = false;
        for (auto* p : parts)
            if (p->getComponent<ZelvarG::VABMode>()->id == candidate) taken = true;
        if (!taken) break;
        ++candidate;
    }
    return candidate;
}

void GenerateID(benchmark::State& state) {
    PartScene s(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Utility::generateID(s.scene));
}
void GenerateIDLiteral(benchmark::State& state) {
    PartScene s(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(generateIdLiteral(s.scene));
}

void IdFindComplexLast(benchmark::State& state) {
    PartScene s(static_cast<int>(state.range(0)));
    const int last = s.scene.findAllWithTag(Utility::kPartTag).back()->getComponent<ZelvarG::VABMode>()->id;
    for (auto _ : state) benchmark::DoNotOptimize(Utility::idFindComplex(last, 1, s.scene));
}

void WriteBuild1000(benchmark::State& state) {
    const SavedRocket r = vehicle(1000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = CraftFiles::write(r);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void ReadBuild1000(benchmark::State& state) {
    const std::string text = CraftFiles::write(vehicle(1000));
    std::string error;
    for (auto _ : state) {
        SavedRocket r;
        if (!CraftFiles::read(text, r, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

/// Through the disk: atomic replace (with its flush) and whole-file read.
void SaveAndLoadBuildFile1000(benchmark::State& state) {
    const SavedRocket r = vehicle(1000);
    const auto path = std::filesystem::temp_directory_path() / "zelvar-bench-1000.build";
    std::string error;
    for (auto _ : state) {
        if (!CraftFiles::saveFile(path, r, error)) state.SkipWithError(error.c_str());
        SavedRocket back;
        if (!CraftFiles::loadFile(path, back, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(back);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace

BENCHMARK(FindSections)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(FindSectionsLiteral)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(FindSectionsOnePartPerPass)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(FindSectionsOnePartPerPassLiteral)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(GenerateID)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(GenerateIDLiteral)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(IdFindComplexLast)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(WriteBuild1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadBuild1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveAndLoadBuildFile1000)->Unit(benchmark::kMicrosecond);
