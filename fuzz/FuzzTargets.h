#pragma once
// One entry point per reader of outside data. The libFuzzer programs in this folder call them,
// and the test suite runs them over the seed corpus and every input that once broke a reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::fuzz {

enum class Outcome {
    Accepted, ///< the reader took the input
    Refused,  ///< the reader refused it with a message, as it should for damaged input
    Broken,   ///< an invariant failed (what was read does not read back the same): a bug
};

struct Target {
    std::string_view name;
    Outcome (*run)(const std::uint8_t* data, std::size_t size);
};

/// build, world, settings, translations, catalogue, thumbnails, scripts, formulas.
const std::vector<Target>& targets();
const Target* findTarget(std::string_view name);

/// Prints `why` and aborts: libFuzzer keeps the input as a crash.
[[noreturn]] void broken(const char* target, const std::string& why);

} // namespace zelvar::fuzz
