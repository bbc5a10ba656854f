// Every fuzz target over its seed corpus (the game's own files, which must be accepted) and
// over every input that once broke a reader (kept in fuzz/crashes: none may break it again,
// and those named "refused-..." must be refused). The sanitize preset runs this under ASan
// and UBSan, as the fuzzers do.
#include "FuzzTargets.h"

#include "engine/LogCapture.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using zelvar::fuzz::Outcome;

namespace {

// Directory order is unspecified, so the paths are sorted to make runs repeatable. A folder that
// does not exist gives an empty list, which the seed test rejects and the crash test accepts.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// A file that cannot be read fails the test with the reader's message and also counts as Broken,
// so it can never pass as a refusal.
Outcome runOn(const zelvar::fuzz::Target& target, const fs::path& file) {
    std::string error;
    auto bytes = zelvar::Files::readBytes(file, &error);
    EXPECT_TRUE(bytes) << error;
    if (!bytes) return Outcome::Broken;
    return target.run(bytes->data(), bytes->size());
}

// Turns an outcome into a word so that a failed comparison prints readable text. Callers compare
// against std::string, which compares characters and not pointers.
const char* name(Outcome o) {
    return o == Outcome::Accepted ? "accepted" : o == Outcome::Refused ? "refused" : "broken";
}

// The parameter is a target's name, and it serves both to look up the target and to pick its
// subfolder under corpus or crashes.
class FuzzRegression : public ::testing::TestWithParam<std::string_view> {
protected:
    // Clears the static prefab library after each test, so nothing a target left there reaches the
    // next one.
    void TearDown() override { zelvar::PrefabLibrary::resetStatics(); }
    // The lookup result is dereferenced without a check, so every name in the instantiation below
    // must be a registered target.
    const zelvar::fuzz::Target& target() const { return *zelvar::fuzz::findTarget(GetParam()); }
    fs::path folder(const char* kind) const { return fs::path(ZELVAR_FUZZ_DIR) / kind / std::string(GetParam()); }
};

} // namespace

TEST_P(FuzzRegression, TheGamesOwnFilesAreAccepted) {
    const auto seeds = filesIn(folder("corpus"));
    // Without this an empty or misplaced corpus would pass by running no input.
    ASSERT_FALSE(seeds.empty()) << "no seed corpus in " << folder("corpus");
    LogCapture quiet(zelvar::LogLevel::Off);
    for (const fs::path& seed : seeds) EXPECT_EQ(name(runOn(target(), seed)), std::string("accepted")) << seed;
}

TEST_P(FuzzRegression, PastCrashesStayFixed) {
    LogCapture quiet(zelvar::LogLevel::Off);
    for (const fs::path& input : filesIn(folder("crashes"))) {
        const Outcome outcome = runOn(target(), input);
        EXPECT_NE(outcome, Outcome::Broken) << input;
        // An input without this prefix may be accepted or refused, as long as it does not come out
        // Broken.
        if (input.filename().string().starts_with("refused-")) {
            EXPECT_EQ(name(outcome), std::string("refused")) << input;
        }
    }
}

// The name also becomes the test's suffix, so it must be unique and made of characters gtest
// allows there. A new target has to be added here by hand as well as in the list below.
INSTANTIATE_TEST_SUITE_P(EveryReader, FuzzRegression,
                         ::testing::Values("build", "world", "settings", "translations", "catalogue", "thumbnails",
                                           "scripts", "formulas"),
                         [](const auto& info) { return std::string(info.param); });

TEST(FuzzTargets, EveryReaderHasATarget) {
    std::vector<std::string> names;
    for (const auto& t : zelvar::fuzz::targets()) names.emplace_back(t.name);
    // The comparison includes the order of registration, so adding, removing or reordering targets
    // fails until this list follows.
    EXPECT_EQ(names, (std::vector<std::string>{"build", "world", "settings", "translations", "catalogue",
                                               "thumbnails", "scripts", "formulas"}));
}
