// From a first start to the pad: the example rocket launched from the building stands upright
// on the launch base in the flight scene and stays there.
#include "BuildingScenario.h"

#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/TelemetryRecorder.h"

namespace {

using ZelvarG::PartGravity;
using ZelvarG::RocketManagement;
using zelvar::SceneObject;
using zelvar::Vec3;

class LaunchFromTheBuilding : public BuildingPlayer {
protected:
    /// The focused craft's offset from the launch base, in the base's frame [m].
    Vec3 onTheBase(SceneObject* craft) const {
        SceneObject* base = scene->find("Zelvar_DefaultConstructionBase");
        return base->inverseTransformPoint(craft->position());
    }
};

TEST_P(LaunchFromTheBuilding, TheExampleRocketStandsUprightOnTheBaseForHalfAMinute) {
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    openBuilding();
    const size_t built = parts().size();
    ASSERT_GT(built, 3u) << "a first start brings the example rocket";
    closeWindows();
    tap("LaunchButton");
    ASSERT_TRUE(waitForFlight()) << "the Launch button leads into the flight scene";

    SceneObject* craft = RocketManagement::RocketFocused.get();
    ASSERT_TRUE(craft) << "the launched design is the focused craft";
    EXPECT_EQ(craft->parent(), scene->find("Spacecrafts"));
    EXPECT_EQ(craft->childCount(), built) << "one section, every part";
    auto* g = craft->getComponent<PartGravity>();
    ASSERT_TRUE(g && g->NearestPlanet);
    EXPECT_EQ(g->NearestPlanet->name, "Earth");
    // Upright: its up axis points away from Earth's centre.
    const Vec3 away = (craft->position() - g->NearestPlanet->position()).normalized();
    EXPECT_GT(Vec3::dot(craft->up(), away), 0.9999f);
    // On the base: its lowest part on the floor, within the height of the craft.
    const Vec3 start = onTheBase(craft);
    EXPECT_NEAR(start.x, 0.0f, 0.5f);
    EXPECT_NEAR(start.z, 0.0f, 0.5f);
    EXPECT_GT(start.y, 0.0f);
    EXPECT_LT(start.y, g->spacecraftHeight);
    snapshot("launch-on-the-pad");

    hold(30.0f);
    ASSERT_TRUE(RocketManagement::RocketFocused.get() == craft) << "still there, not crashed";
    const Vec3 later = onTheBase(craft);
    // The 10 t example creeps about 1.6 cm sideways on its engine bell in this half minute.
    EXPECT_LT((later - start).magnitude(), 0.02f) << "drifted on the pad";
    EXPECT_GT(Vec3::dot(craft->up(), (craft->position() - g->NearestPlanet->position()).normalized()), 0.9999f);
    snapshot("launch-after-30-s");
}

TEST_P(LaunchFromTheBuilding, DroppedFrom2KilometresTheRocketCrashesAndTheMissionFailsLoweredGentlyItStands) {
    openBuilding();
    closeWindows();
    tap("LaunchButton");
    ASSERT_TRUE(waitForFlight());
    SceneObject* craft = RocketManagement::RocketFocused.get();
    ASSERT_TRUE(craft);
    auto* universe = ZelvarG::Universe::find(*scene);
    ASSERT_TRUE(universe);
    // Lowered gently: lifted 5 cm off the pad and let go.
    universe->move({0, -0.05, 0});
    hold(5.0f);
    ASSERT_EQ(RocketManagement::RocketFocused.get(), craft) << "a 5 cm drop is no crash";
    // Lifted 2 km above the pad, at rest, and let go.
    universe->move({0, -2000.0, 0});
    bool crashed = false;
    for (int i = 0; i < 1500 && !crashed; ++i) {
        frames(1);
        crashed = !RocketManagement::RocketFocused || RocketManagement::RocketFocused->destroyPending();
    }
    ASSERT_TRUE(crashed) << "it fell for 20 s onto the pad";
    hold(2.5f); // the window opens after a short pause
    bool failedWindow = false;
    for (auto* w : scene->findObjectsOfType<ZelvarG::TemplateWindow>()) failedWindow |= w->windowFunction == 4;
    EXPECT_TRUE(failedWindow) << "the mission-failed window opens";
    snapshot("launch-mission-failed");
}

INSTANTIATE_TEST_SUITE_P(Pointers, LaunchFromTheBuilding, ::testing::Values(PointerKind::Finger, PointerKind::Mouse),
                         pointerName);

} // namespace

namespace {

class ReportInTheBuilding : public BuildingPlayer {
protected:
    void TearDown() override {
        ZelvarG::TelemetryRecorder::lastFlight.clear();
        BuildingPlayer::TearDown();
    }
};

// Back in the building after a flight, the pause menu opens that flight's report; before any
// flight it offers none.
TEST_P(ReportInTheBuilding, ThePauseMenuOpensTheLastFlightsReport) {
    openBuilding();
    closeWindows();
    tap("PauseButton");
    hold(0.5f);
    EXPECT_FALSE(scene->find("FlightReport")) << "no flight yet, no report";
    tap("Resume");
    hold(0.5f);

    for (int i = 0; i < 50; ++i) {
        ZelvarG::TelemetryRecorder::Row r;
        r.time = 0.1 * i;
        r.altitude = 10.0f * float(i);
        r.speed = 3.0f * float(i);
        ZelvarG::TelemetryRecorder::lastFlight.push_back(r);
    }
    openBuilding();
    closeWindows();
    tap("PauseButton");
    hold(0.5f);
    tap("FlightReport");
    hold(0.5f);
    EXPECT_TRUE(scene->find("FlightReportCanvas")) << "the report of the last flight is open";
}

INSTANTIATE_TEST_SUITE_P(Pointers, ReportInTheBuilding, ::testing::Values(PointerKind::Finger, PointerKind::Mouse),
                         pointerName);

} // namespace

namespace {

class MapViewLayout : public BuildingPlayer {};

// In the map view the burn planner and the craft list's button join the flight screen: none of
// them may cover a control of another.
TEST_P(MapViewLayout, ThePlannerTheCraftListAndTheFlightControlsDoNotOverlap) {
    ASSERT_TRUE(zelvar::SceneManager::loadScene("Launch"));
    scene = zelvar::SceneManager::activeScene();
    frames(60);
    closeWindows();
    tap("MapButton");
    frames(5);
    std::vector<std::pair<std::string, zelvar::Rect>> rects;
    for (SceneObject* o : scene->find("FlightControls")->children())
        if (o->activeInHierarchy())
            if (auto* r = o->getComponent<zelvar::ui::RectTransform>()) rects.emplace_back(o->name, r->screenRect());
    for (const char* name : {"ManeuverPanel", "CraftsButton"}) {
        SceneObject* o = scene->find(name);
        ASSERT_TRUE(o) << name << " shows in the map view";
        rects.emplace_back(name, o->getComponent<zelvar::ui::RectTransform>()->screenRect());
    }
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const zelvar::Rect cut = zelvar::Rect::intersection(rects[i].second, rects[j].second);
            EXPECT_FALSE(cut.width > 0.5f && cut.height > 0.5f) << rects[i].first << " overlaps " << rects[j].first;
        }
}

INSTANTIATE_TEST_SUITE_P(Pointers, MapViewLayout, ::testing::Values(PointerKind::Mouse), pointerName);

} // namespace
