// One libFuzzer program; ZELVAR_FUZZ_TARGET names the reader it feeds.
#include "FuzzTargets.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>

namespace {
const zelvar::fuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refusals log a line each; at a million inputs that is all the fuzzer would print.
    zelvar::Log::setLevel(zelvar::LogLevel::Off);
    zelvar::Log::setSink([](zelvar::LogLevel, std::string_view) {});
    target = zelvar::fuzz::findTarget(ZELVAR_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", ZELVAR_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (target->run(data, size) == zelvar::fuzz::Outcome::Broken) std::abort();
    return 0;
}
