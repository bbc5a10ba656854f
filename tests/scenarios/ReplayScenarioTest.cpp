// A flight replayed from what the input layer recorded: the example rocket launched from the
// building and flown through lift-off, a turn and its stagings, then the recorded script played
// into a fresh game with the same seed and frame time. The telemetry must come out the same to
// the byte, after whatever ran before in this process.
#include "BuildingScenario.h"

#include "engine/core/Random.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/Files.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"
#include "flightui/TelemetryRecorder.h"

#include <sstream>

namespace {

using ZelvarG::LoadRocket;
using ZelvarG::RocketManagement;
using ZelvarG::TelemetryRecorder;
using zelvar::InputEvent;
using zelvar::InputRecorder;
using zelvar::KeyCode;

constexpr uint64_t kSeed = 20261226;

class ReplayFlight : public BuildingPlayer {
protected:
    /// What a new process starts with, in a data folder of its own.
    void freshGame(const zelvar::test::TestFolder& folder) {
        TearDown();
        SetUp();
        zelvar::DataFolder::set(folder.path());
    }
    void press(KeyCode k, float seconds = 0.04f) {
        key(k, true);
        hold(seconds);
        key(k, false);
        frames(2);
    }
    /// The stage column of the CSV's last row.
    static int lastStage(const std::string& csv) {
        const auto end = csv.find_last_not_of('\n');
        const std::string row = csv.substr(csv.rfind('\n', end) + 1, end - csv.rfind('\n', end));
        std::vector<std::string> cols;
        std::stringstream in(row);
        for (std::string c; std::getline(in, c, ',');) cols.push_back(c);
        return cols.size() > 11 ? std::stoi(cols[11]) : -1;
    }
    static std::string firstDifference(const std::string& a, const std::string& b) {
        std::stringstream x(a), y(b);
        std::string la, lb;
        for (int line = 1;; ++line) {
            const bool ha = bool(std::getline(x, la)), hb = bool(std::getline(y, lb));
            if (!ha && !hb) return "none";
            if (la != lb || ha != hb) return "line " + std::to_string(line) + ":\n  " + la + "\n  " + lb;
        }
    }
};

} // namespace

TEST_P(ReplayFlight, TheRecordedInputFliesTheSameFlightToTheByte) {
    zelvar::Random::seed(kSeed);
    InputRecorder::start();
    openBuilding();
    closeWindows();
    tap("LaunchButton");
    ASSERT_TRUE(waitForFlight());
    closeWindows();
    if (fingers()) {
        press(KeyCode::Z);
        press(KeyCode::Space);
    } else {
        tap("StageButton"); // the mouse run lifts off on the slider's default throttle
    }
    hold(5.0f);
    press(KeyCode::D, 0.6f);   // a tilt east
    hold(1.0f);
    press(KeyCode::T);         // the prograde hold
    hold(8.0f);
    press(KeyCode::Space);     // the separator, before burn-out
    hold(1.0f);
    press(KeyCode::Space);     // the upper engine
    press(KeyCode::Period);    // warp, refused in the air
    hold(4.0f);
    const int64_t frames1 = zelvar::Time::frameCount;
    ASSERT_TRUE(TelemetryRecorder::Write());
    const std::string csv = TelemetryRecorder::Csv();
    ASSERT_GT(std::count(csv.begin(), csv.end(), '\n'), 150) << csv;
    EXPECT_GE(lastStage(csv), 3) << "lift-off, separation and the upper engine are in the record";

    // The replay lies beside the telemetry and is the recording, as a script.
    const std::filesystem::path replayFile = TelemetryRecorder::ReplayFile(TelemetryRecorder::lastFile);
    EXPECT_EQ(replayFile.parent_path(), TelemetryRecorder::lastFile.parent_path());
    const auto replay = zelvar::Files::readText(replayFile);
    ASSERT_TRUE(replay) << replayFile;
    EXPECT_EQ(*replay, InputRecorder::script());
    EXPECT_GT(InputRecorder::eventCount(), 10u);

    // A fresh game, as `zelvar --script <replay> --seed N --fixed-dt 0.02` starts one.
    zelvar::test::TestFolder second;
    freshGame(second);
    zelvar::Random::seed(999); // what ran before must not matter: the replay sets the seed
    std::string error;
    auto backend = zelvar::ScriptedInputBackend::parse(*replay, replayFile.string(), error);
    ASSERT_TRUE(backend) << error;
    zelvar::Random::seed(kSeed);
    zelvar::Input::setBackend(std::move(backend));
    InputRecorder::start();
    ASSERT_TRUE(zelvar::SceneManager::loadScene("RocketAssembly"));
    while (zelvar::Time::frameCount < frames1) frames(1);
    EXPECT_TRUE(TelemetryRecorder::Csv() == csv) << "first difference at " << firstDifference(csv, TelemetryRecorder::Csv());
    // Recording a replay records the same input again.
    EXPECT_TRUE(InputRecorder::script() == *replay) << firstDifference(*replay, InputRecorder::script());
}

INSTANTIATE_TEST_SUITE_P(Pointers, ReplayFlight, ::testing::Values(PointerKind::Finger, PointerKind::Mouse), pointerName);
