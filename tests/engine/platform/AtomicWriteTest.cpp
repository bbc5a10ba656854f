// Atomic writes under failures that hit mid-write: a file size limit, and a writer process
// killed at random moments. A crash may leave one hidden temporary next to the target (the
// process had no chance to remove it); the target itself is always the old or the new file.

#include "engine/platform/Files.h"

#include "engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

using namespace zelvar;
using zelvar::test::TestFolder;
namespace fs = std::filesystem;

namespace {

std::string content(char fill, std::size_t size) {
    std::string text(size, fill);
    for (std::size_t i = 0; i < size; i += 4096) text[i] = '\n';
    return text;
}

int countTemporaries(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' && name.ends_with(Files::kTemporarySuffix)) ++count;
    }
    return count;
}

/// Lowers this process's file size limit; the write that crosses it fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

} // namespace

TEST(AtomicWrite, WriteFailingMidwayKeepsOldFile) {
    TestFolder folder;
    const fs::path target = folder / "design.build";
    const std::string old = content('o', 1000);
    ASSERT_TRUE(Files::writeTextAtomic(target, old));

    FileResult result;
    {
        FileSizeLimit limit(64 * 1024);
        result = Files::writeTextAtomic(target, content('n', 1024 * 1024));
    }
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
    EXPECT_EQ(Files::readText(target), old);
    EXPECT_EQ(countTemporaries(folder.path()), 0);
}

TEST(AtomicWrite, KilledWriterLeavesOldOrNewFile) {
    TestFolder folder;
    const fs::path target = folder / "big.build";
    // Different sizes, so a truncated or half-renamed file cannot pass for either.
    const std::string first = content('A', 1024 * 1024);
    const std::string second = content('B', 1024 * 1024 + 4321);
    ASSERT_TRUE(Files::writeTextAtomic(target, first));

    std::mt19937 random(20240601);
    int sawSecond = 0, crashLeftovers = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (unsigned n = 0;; ++n) Files::writeTextAtomic(target, n % 2 == 0 ? second : first);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        std::string error;
        const auto text = Files::readText(target, &error);
        ASSERT_TRUE(text) << error;
        ASSERT_TRUE(*text == first || *text == second)
            << "iteration " << iteration << ": file of " << text->size() << " bytes is neither version";
        sawSecond += *text == second;

        // One writer, one temporary at a time: a kill can leave at most one behind.
        const int leftovers = countTemporaries(folder.path());
        ASSERT_LE(leftovers, 1) << "iteration " << iteration;
        crashLeftovers += leftovers;
        EXPECT_EQ(Files::listFolder(folder.path()), std::vector<std::string>{"big.build"});
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path() != target) fs::remove(entry.path());
    }
    RecordProperty("endedWithSecond", sawSecond);
    RecordProperty("killedMidWrite", crashLeftovers);
}
