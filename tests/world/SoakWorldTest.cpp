// The world of the soak run: many crafts on orbits that stay stable and apart, and the checks
// that watch them.
#include "world/WorldFixture.h"

#include "engine/platform/Files.h"
#include "flight/SolarSystem.h"
#include "world/ParkedCraft.h"
#include "world/SoakRun.h"
#include "world/SoakWorld.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace zelvar;
using ZelvarG::ParkedCraft;
using ZelvarG::SoakRun;
using ZelvarG::SoakWorld;

namespace {
// Checks the generated world, its files, the search for values that are not finite, and the
// verdict of a run. The generated world is first examined in memory against the bodies of the
// solar system file, then written to the fixture's temporary data folder and read back through the
// ordinary loaders. The search is tried on one live craft and one parked record with a single
// value spoiled per case. The verdict needs no scene: it logs lines while a run object exists and
// reads the report back from a temporary file.
class SoakWorldTest : public WorldTest {};
} // namespace

TEST_F(SoakWorldTest, AHundredStableOrbitsThatOnlyMeetAroundTheFocusedCraft) {
    ZelvarG::World world;
    std::string error;
    ASSERT_TRUE(SoakWorld::Make(100, world, error)) << error;
    ASSERT_EQ(world.SpaceCrafts.size(), 100u);
    EXPECT_EQ(world.rocketFocused, world.SpaceCrafts[0].buildName);

    ZelvarG::SolarSystemDef system;
    ASSERT_TRUE(ZelvarG::SolarSystem::load(ZelvarG::SolarSystem::defaultFile(), system, error)) << error;
    std::map<std::string, const ZelvarG::BodyDef*> bodies;
    // The map points into system.bodies, so that vector must stay unchanged while the map is in
    // use.
    for (const auto& b : system.bodies) bodies[b.name] = &b;

    std::set<std::string> names;
    std::map<std::string, std::vector<std::pair<double, int>>> radii; // per body: orbit radius, record
    for (int i = 0; i < 100; ++i) {
        const ZelvarG::SpaceCrafts& r = world.SpaceCrafts[std::size_t(i)];
        SCOPED_TRACE(r.buildName);
        EXPECT_TRUE(names.insert(r.buildName).second) << "names are file names: one craft each";
        // Must stop the test here: operator[] below would insert a null pointer for an unknown
        // name, and the next line dereferences it.
        ASSERT_TRUE(bodies.count(r.trajectory_elements.ReferencePlanet));
        const ZelvarG::BodyDef& b = *bodies[r.trajectory_elements.ReferencePlanet];
        // From g = mu / r²: a surface gravity of 10 and a radius of 1000 give mu = 1e7.
        const double mu = b.surfaceGravity * b.radius * b.radius;
        ASSERT_EQ(ParkedCraft::Classify(r.position, r.velocity, mu, float(b.radius)), ParkedCraft::State::Orbit);
        // Circular: the whole orbit at the record's height, above the air and the highest ground.
        const double rad = r.position.magnitude();
        // With mu = 1e7 and an orbit radius of 2500 the circular speed is sqrt(4000), about 63.2,
        // and 0.63 either way is accepted.
        EXPECT_NEAR(r.velocity.magnitude(), std::sqrt(mu / rad), 0.01 * std::sqrt(mu / rad));
        // The right speed alone does not make a circle. The velocity must also be square to the
        // radius, so the cosine between them has to be near 0.
        EXPECT_NEAR(Vec3::dot(r.position.normalized(), r.velocity.normalized()), 0.0f, 1e-4f);
        EXPECT_GT(rad - b.radius, std::max(b.atmosphereHeight, ParkedCraft::kLandedCeiling * 1.0));
        // Far inside the body's own sphere, well clear of its moons.
        for (const auto& m : system.bodies)
            if (m.orbits == b.name) {
                EXPECT_LT(rad, 0.5 * m.orbit.semiMajorAxis) << m.name;
            }
        // One common time for all records lets the distances further down be taken straight from
        // the stored positions.
        EXPECT_EQ(r.parkedAt, 0.0);
        radii[b.name].push_back({rad, i});
    }
    // A body without records gets an empty list here and fails the count. The three minimums add
    // up to 60, which leaves the spread of the other 40 open.
    EXPECT_GE(radii["Earth"].size(), 30u);
    EXPECT_GE(radii["Moon"].size(), 15u);
    EXPECT_GE(radii["Mars"].size(), 15u);

    // Two circular orbits come no closer than their radii differ: only the focused craft's
    // companions are near enough to be live.
    const auto& w = world.SpaceCrafts;
    for (auto& [body, list] : radii)
        for (std::size_t a = 0; a < list.size(); ++a)
            for (std::size_t c = a + 1; c < list.size(); ++c) {
                const int i = list[a].second, j = list[c].second;
                // Only pairs wholly within records 0 to 2 are exempt; records 2 and 3 must still
                // keep apart if they share a body.
                if (i <= 2 && j <= 2) continue;
                EXPECT_GT(std::fabs(list[a].first - list[c].first), 4.0 * ZelvarG::HiddenSpacecraftsManager::kDistance)
                    << w[std::size_t(i)].buildName << " and " << w[std::size_t(j)].buildName;
            }
    // Each companion is measured from the record before it. Two gaps below half of kDistance keep
    // record 2 within kDistance of record 0 as well.
    for (int i = 1; i <= 2; ++i) {
        const float d = Vec3::distance(w[std::size_t(i)].position, w[std::size_t(i - 1)].position);
        EXPECT_LT(d, ZelvarG::HiddenSpacecraftsManager::kDistance / 2);
        EXPECT_GT(d, 100.0f) << "apart enough not to touch";
        EXPECT_NEAR(w[std::size_t(i)].velocity.magnitude(), w[0].velocity.magnitude(), 0.01f) << "on the same orbit";
        EXPECT_NEAR(w[std::size_t(i)].position.magnitude(), w[0].position.magnitude(), 1.0f);
    }
}

TEST_F(SoakWorldTest, WrittenWorldReadsBackAndNoWorldIsWrittenOver) {
    std::string error;
    ASSERT_TRUE(SoakWorld::Write(100, error)) << error;
    const ZelvarG::World w = readWorld();
    ASSERT_EQ(w.SpaceCrafts.size(), 100u);
    for (const auto& r : w.SpaceCrafts) {
        ZelvarG::SavedRocket build;
        ASSERT_TRUE(ZelvarG::CraftFiles::loadFile(buildData(r.buildName), build, error)) << error;
        EXPECT_EQ(build.Parts.size(), 4u) << r.buildName;
        for (const auto& p : build.Parts)
            for (int id : p.id_connected) EXPECT_TRUE(id >= 4 && id <= 7) << "no link out of the stage";
    }
    const auto before = Files::readText(worldFile());
    // Without this, two failed reads would compare equal at the end and pass as an untouched file.
    ASSERT_TRUE(before);
    // Asks for 10 crafts instead of 100, so that an overwrite would change the text even if equal
    // counts give equal worlds.
    EXPECT_FALSE(SoakWorld::Write(10, error));
    EXPECT_NE(error.find("exists"), std::string::npos) << error;
    EXPECT_EQ(Files::readText(worldFile()), before);
}

TEST_F(SoakWorldTest, ValuesThatAreNotNumbersAreFoundInLiveCraftsAndRecords) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // An empty `mentions` marks the control case, which must count 0; the others name text
    // expected in the first finding.
    struct Case {
        const char* name;
        std::function<void(SceneObject& live, ZelvarG::SpaceCrafts& record)> spoil;
        const char* mentions;
    } cases[] = {
        {"nothing", [](SceneObject&, ZelvarG::SpaceCrafts&) {}, ""},
        {"live position", [&](SceneObject& c, ZelvarG::SpaceCrafts&) { c.setPosition({0, inf, 0}); }, "\"Live(2)\" position"},
        {"live velocity", [&](SceneObject& c, ZelvarG::SpaceCrafts&) { body(&c)->totalVelocity.x = nan; }, "velocity.x"},
        {"live mass", [&](SceneObject& c, ZelvarG::SpaceCrafts&) { body(&c)->totalMass = nan; }, "mass"},
        {"parked position", [&](SceneObject&, ZelvarG::SpaceCrafts& r) { r.position.z = nan; }, "record \"Parked\" position.z"},
        {"parked time", [&](SceneObject&, ZelvarG::SpaceCrafts& r) { r.parkedAt = double(inf); }, "parkedAt"},
        {"world time", [&](SceneObject&, ZelvarG::SpaceCrafts&) { manager->worldTime = double(nan); }, "world time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (SceneObject* o : liveCrafts()) scene->destroy(o);
        // Completes the destruction, so that no spoiled craft of the case before is left in the
        // scene.
        scene->flushDestroyed();
        manager->worldTime = 0.0;
        // Craft ids keep counting across the cases: the control case makes "Live(1)" and the next
        // one "Live(2)", the name its row expects. A new row ahead of that one would shift the
        // number.
        SceneObject* live = loader->InstantiateSpaceCraft("Live", {0, 0, 0}, {}, {});
        loader->InstantiatePart(tank(1, {}, {}, 1.0f), live);
        ZelvarG::SpaceCrafts record;
        record.buildName = "Parked";
        record.trajectory_elements.ReferencePlanet = "Earth";
        record.position = {0, kEarthRadius + 200000.0f, 0};
        record.velocity = {7000, 0, 0};
        record.parkedAt = 0.0;
        // Has to come before the record is copied into the manager; a later change would reach
        // only the local one.
        c.spoil(*live, record);
        manager->AllSpacecrafts = {record};
        // Marks the record as parked, not as one that a live craft stands for.
        manager->isActive = {false};
        std::string first;
        const int64_t n = SoakRun::CountNonFinite(*scene, &first);
        if (*c.mentions == '\0') {
            EXPECT_EQ(n, 0) << first;
        } else {
            EXPECT_GE(n, 1);
            EXPECT_NE(first.find(c.mentions), std::string::npos) << first;
        }
    }
}

TEST(SoakRunVerdict, ErrorLinesAndARunThatNeverWarpedFail) {
    std::string text;
    {
        // Created before the first log line, since its figures cover what is logged while it
        // exists.
        SoakRun soak(SoakRun::Settings{});
        Log::info("not counted");
        Log::warning("counted apart");
        Log::error("a shader did not compile");
        std::FILE* out = std::tmpfile();
        ASSERT_TRUE(out);
        EXPECT_EQ(soak.finish(out), 1);
        EXPECT_EQ(soak.figures().errorLines, 1);
        EXPECT_EQ(soak.figures().warningLines, 1);
        // Goes back to the start; C also requires a repositioning or flush between writing and
        // reading one stream.
        std::rewind(out);
        char buf[512];
        while (std::fgets(buf, sizeof buf, out)) text += buf;
        std::fclose(out);
    }
    EXPECT_NE(text.find("1 error lines, first: a shader did not compile"), std::string::npos) << text;
    EXPECT_NE(text.find("never reached full warp"), std::string::npos) << text;
    // 1u << 20 is 1048576 bytes, so a result of 0 fails too.
    EXPECT_GT(SoakRun::ResidentBytes(), 1u << 20) << "a test binary holds more than a MiB";
}
