// The flight's telemetry rows and the CSV written from them.
#include "FlightUiFixture.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/Files.h"
#include "flightui/FlightReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace zelvar;
using ZelvarG::RocketManagement;
using ZelvarG::TelemetryRecorder;

namespace {

class TelemetryRecorderTest : public FlightUiTest {
protected:
    SceneObject* orbiting() {
        SceneObject* craft = makeCraft({{"Capsule", 0, true, 500}}, 100000.0f);
        auto* g = flightBody(craft);
        g->totalVelocity = {2300, 10, 0};
        g->totalMass = 1500.0f;
        g->OE.Apoapsis = kRadius + 120000.0f;
        g->OE.Periapsis = kRadius + 90000.0f;
        g->OE.Eccentricity = 0.02f;
        return craft;
    }
    static std::vector<std::string> lines(const std::string& s) {
        std::vector<std::string> out;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(TelemetryRecorderTest, OneRowPerTenthOfASecondOfSimulatedTimeWithTheCraftsState) {
    orbiting();
    lr->Throttle->setValue(0.75f);
    lr->ThrottleOnOff->setIsOn(true);
    TelemetryRecorder::lastFlight.clear();
    frames(50); // 1 s of 0.02 s steps
    const auto& rows = TelemetryRecorder::lastFlight;
    ASSERT_GE(rows.size(), 10u);
    ASSERT_LE(rows.size(), 11u);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i].time - rows[i - 1].time, 0.1, 1e-6);
    const auto& r = rows.back();
    EXPECT_EQ(r.planet, "Earth");
    EXPECT_FLOAT_EQ(r.altitude, 100000.0f);
    EXPECT_NEAR(r.speed, std::sqrt(2300.0f * 2300.0f + 100.0f), 1e-2f);
    EXPECT_NEAR(r.verticalSpeed, 10.0f, 1e-3f); // the craft is straight above the centre
    EXPECT_FLOAT_EQ(r.apoapsis, 120000.0f);
    EXPECT_FLOAT_EQ(r.periapsis, 90000.0f);
    EXPECT_FLOAT_EQ(r.mass, 1500.0f);
    EXPECT_FLOAT_EQ(r.throttle, 0.75f);
    EXPECT_EQ(r.trajectory, "orbit");

    // Under warp a step covers several tenths: a row per tenth of the game's clock, 10 s of
    // flight apart at 100x, so that a long warp does not pile up a row per step.
    RocketManagement::SimulationTime = 100;
    const size_t before = rows.size();
    frames(50);
    EXPECT_GE(rows.size(), before + 9);
    EXPECT_LE(rows.size(), before + 11);
    EXPECT_NEAR(rows.back().time - rows[rows.size() - 2].time, 10.0, 1e-6);
    EXPECT_FLOAT_EQ(rows.back().warp, 100.0f);
    // Back at 1x, a row per tenth of flight again.
    RocketManagement::SimulationTime = 1;
    frames(50);
    EXPECT_NEAR(rows.back().time - rows[rows.size() - 2].time, 0.1, 1e-6);
}

TEST_F(TelemetryRecorderTest, TheFlightIsWrittenAsCsvUnderTheDataFolderOrWhereAsked) {
    orbiting();
    frames(10);
    const std::filesystem::path file = TelemetryRecorder::lastFile;
    EXPECT_EQ(file.parent_path(), data.path() / "Telemetry");
    SceneManager::loadScene("Test"); // leaving the flight writes it
    auto text = Files::readText(file);
    ASSERT_TRUE(text);
    const auto l = lines(*text);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[0], "time,warp,planet,altitude,speed,vertical_speed,apoapsis_altitude,periapsis_altitude,eccentricity,mass,"
                    "throttle,stage,trajectory");
    EXPECT_EQ(l.size() - 1, TelemetryRecorder::lastFlight.size());
    EXPECT_NE(l[1].find(",1,Earth,100000,2300.0217,10,120000,90000,0.02,1500,0,0,orbit"), std::string::npos) << l[1];

    // `--telemetry FILE`: the next flight goes there, folders made as needed.
    TelemetryRecorder::outputOverride = data.path() / "runs" / "flight.csv";
    SceneManager::activeScene()->createObject("Recorder")->addComponent<TelemetryRecorder>();
    frames(3);
    SceneManager::loadScene("Test");
    EXPECT_TRUE(Files::isFile(data.path() / "runs" / "flight.csv"));
}

TEST_F(TelemetryRecorderTest, RowsKeepTheirColumnsWhateverThePlanetIsCalledAndWithoutApoapsis) {
    TelemetryRecorder::Row r;
    r.time = 12.34567;
    r.planet = "New, \"Earth\"";
    r.apoapsis = std::nanf("");
    r.trajectory = "escape";
    const std::string s = TelemetryRecorder::FormatRow(r);
    EXPECT_EQ(std::count(s.begin(), s.end(), ','), 12);
    EXPECT_EQ(s.substr(0, 6), "12.35,");
    EXPECT_NE(s.find(",,"), std::string::npos); // the missing apoapsis is an empty cell
}

TEST_F(TelemetryRecorderTest, TheReportSummarisesTheFlightAndDrawsItsPlots) {
    std::vector<TelemetryRecorder::Row> rows(4);
    const float alt[] = {0, 50000, 120000, 110000}, speed[] = {0, 1500, 2300, 2310}, pe[] = {-6e5f, -2e5f, 90000, 100000};
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].time = double(i) * 60;
        rows[i].altitude = alt[i];
        rows[i].speed = speed[i];
        rows[i].periapsis = pe[i];
        rows[i].apoapsis = 130000;
        rows[i].eccentricity = 0.01f;
        rows[i].throttle = i < 2 ? 1.0f : 0.0f;
    }
    const auto s = ZelvarG::FlightReport::Summarise(rows);
    EXPECT_FLOAT_EQ(s.maxAltitude, 120000.0f);
    EXPECT_FLOAT_EQ(s.maxSpeed, 2310.0f);
    EXPECT_TRUE(s.orbitReached);
    EXPECT_FLOAT_EQ(s.bestPeriapsis, 100000.0f);
    EXPECT_DOUBLE_EQ(s.duration, 180.0);
    EXPECT_FALSE(ZelvarG::FlightReport::Summarise({rows[0], rows[1]}).orbitReached);

    // The altitude line climbs from the bottom left to the top two thirds of the way along.
    const Image img = ZelvarG::FlightReport::Plot(rows, &TelemetryRecorder::Row::altitude, 90, 40, Rgba(1, 0, 0, 1));
    auto red = [&](int x, int y) { return img.getPixel(x, y).r > 0.9f && img.getPixel(x, y).g < 0.1f; };
    EXPECT_TRUE(red(0, 1));
    EXPECT_TRUE(red(59, 38));
    EXPECT_FALSE(red(89, 1));

    TelemetryRecorder::lastFlight = rows;
    SceneObject* window = ZelvarG::FlightReport::Open(*scene);
    ASSERT_TRUE(window);
    EXPECT_EQ(ZelvarG::FlightReport::Open(*scene), window); // one at a time
    ASSERT_TRUE(find("AltitudePlot"));
    frames(1);
    find("Window")->getComponent<ZelvarG::FlightReport>()->Close();
    frames(1);
    EXPECT_FALSE(scene->find("FlightReportCanvas"));
}

} // namespace
