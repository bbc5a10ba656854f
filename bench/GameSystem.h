#pragma once
// The game's own solar system for the benches that predict or plan on it.
#include "flight/SolarSystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace bench_support {

/// Reads the game's solar system into `def`; skips the benchmark (false) when it cannot.
inline bool gameSystem(benchmark::State& state, ZelvarG::SolarSystemDef& def) {
    std::string error;
    if (ZelvarG::SolarSystem::load(ZelvarG::SolarSystem::defaultFile(), def, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

} // namespace bench_support
