// The shipped example rocket: it is what the game's writer makes of the assembled rocket, it is
// a valid build of catalogue parts, it is installed on a first start, and it can reach orbit.
#include "assembly/CatalogueFixture.h"
#include "assembly/ExampleRocket.h"
#include "assembly/PartsList.h"
#include "craft/CraftFiles.h"
#include "craft/CraftValidator.h"
#include "craft/GameFolders.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/TestFolder.h"
#include "engine/render/MeshRenderer.h"
#include "partbehaviours/RocketEngine.h"

#include <cmath>
#include <cstdio>
#include <sys/wait.h>

using namespace zelvar;
using ZelvarG::ExampleRocket;
using ZelvarG::GameFolders;
using Json = JsonRecord::Json;

namespace {

std::string shippedExample() {
    std::ifstream in(GameFolders::contentFolder / "example" / "Example.build", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The throttle at its stop, as the flight controller hands it to the engines.
constexpr float kFullThrottle = 1.0f / 10.0f;

} // namespace

TEST_F(CatalogueTest, TheShippedExampleIsWhatTheWriterMakesOfTheAssembledRocket) {
    std::string text, error;
    ASSERT_TRUE(ExampleRocket::text(*catalogue, text, error)) << error;
    EXPECT_EQ(text, shippedExample()) << "regenerate with: zelvar-tool example-build content/example/Example.build";

    ZelvarG::SavedRocket rocket;
    ASSERT_TRUE(ZelvarG::CraftFiles::read(text, rocket, error)) << error;
    EXPECT_EQ(rocket.name, ExampleRocket::kName);
    EXPECT_TRUE(ZelvarG::CraftValidator::checkBuild(rocket).empty());
    for (const auto& p : rocket.Parts) {
        SCOPED_TRACE(p.name);
        const int k = catalogue->indexOf(p.name);
        EXPECT_EQ(catalogue->part(std::size_t(k))->name, p.name);
        const ZelvarG::VABMode* v = vab(catalogue->part(std::size_t(k)));
        EXPECT_EQ(p.pctm.size(), v->TankColor ? 1u : 0u) << "a paintable part stores its size and paint";
        EXPECT_EQ(p.piping.size(), catalogue->part(std::size_t(k))->getComponent<ZelvarG::pipeManager>() ? 1u : 0u);
    }
    // The engines draw from the tanks they stand under.
    const auto& engine = rocket.Parts[0];
    ASSERT_EQ(engine.name, "Lifter Engine");
    EXPECT_EQ(engine.piping[0].id_connected, (std::vector<int>{2}));
}

TEST_F(CatalogueTest, TheExampleRocketCanReachOrbit) {
    SceneObject* construction = scene->createObject("Construction");
    std::string error;
    ASSERT_TRUE(ExampleRocket::assemble(*catalogue, *construction, error)) << error;

    // Engine figures under the flight rule: a liquid engine's power is the throttle command,
    // at most 0.1, a solid booster's 1; the force is power x Thrust and each joined container
    // gives power x FlowRate moles a second.
    auto engineFigures = [&](const std::string& name, float& thrust, float& exhaustSpeed) {
        const ZelvarG::RocketEngine* e = nullptr;
        for (SceneObject* p : construction->children())
            if (p->name == name) e = p->getComponent<ZelvarG::RocketEngine>();
        ASSERT_NE(e, nullptr) << name;
        const float power = e->SRB ? 1.0f : kFullThrottle;
        thrust = power * e->Thrust;
        exhaustSpeed = thrust / (power * e->FlowRate * ZelvarG::pipeManager::MolarMass(e->FuelType));
    };
    float separatorY = 0;
    for (SceneObject* p : construction->children())
        if (p->name == "Stage Separator") separatorY = p->localPosition().y;
    ASSERT_GT(separatorY, 0);

    // Masses of the stack above the separator and of the whole rocket, full and dry.
    double upperFull = 0, upperProp = 0, allFull = 0, allProp = 0;
    for (SceneObject* p : construction->children()) {
        const double mass = vab(p)->actualMass;
        double prop = 0;
        if (auto* pm = p->getComponent<ZelvarG::pipeManager>(); pm && pm->typeOfTank)
            prop = pm->fluidContent.moles[0] * ZelvarG::pipeManager::MolarMass(pm->fluidContent.chemical_formula[0]);
        allFull += mass;
        allProp += prop;
        if (p->localPosition().y > separatorY) {
            upperFull += mass;
            upperProp += prop;
        }
    }
    float lowerThrust = 0, lowerVe = 0, upperThrust = 0, upperVe = 0;
    engineFigures("Lifter Engine", lowerThrust, lowerVe);
    engineFigures("Vacuum Engine", upperThrust, upperVe);
    const double g = 9.81;
    const double lowerProp = allProp - upperProp;
    const double dv1 = lowerVe * std::log(allFull / (allFull - lowerProp));
    const double dv2 = upperVe * std::log(upperFull / (upperFull - upperProp));

    // The figures the catalogue notes work out; a low orbit needs about 2.3 km/s plus losses.
    EXPECT_NEAR(allFull, 10091, 2);
    EXPECT_NEAR(dv1, 1999, 5);
    EXPECT_NEAR(dv2, 3394, 5);
    EXPECT_GT(dv1 + dv2, 5000);
    EXPECT_NEAR(lowerThrust / (allFull * g), 1.31, 0.02) << "lift-off thrust to weight";
    EXPECT_NEAR(upperThrust / (upperFull * g), 2.53, 0.02) << "upper stage thrust to weight";

    // zelvar-tool describe weighs the file as the game weighs the parts.
    const auto path = ZelvarG::GameFolders::contentFolder / "example" / "Example.build";
    const std::string cmd = std::string("'") + ZELVAR_TOOL_BINARY + "' describe '" + path.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    const Json d = Json::parse(out);
    EXPECT_NEAR(d["totalMass"].get<double>(), allFull, 0.5);
    EXPECT_NEAR(d["propellantMass"].get<double>(), allProp, 0.5);
}

TEST(ExampleRocketFiles, ValidAndDescribedByTheToolAndInstalledOnAFirstStart) {
    const auto path = GameFolders::contentFolder / "example" / "Example.build";
    const std::string cmd = std::string("'") + ZELVAR_TOOL_BINARY + "' validate '" + path.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(Json::parse(out)["valid"], true) << out;

    zelvar::test::TestFolder data;
    DataFolder::set(data.path());
    GameFolders::resetStatics();
    {
        Scene scene("first start");
        SceneObject* o = scene.createObject("FileSystem");
        o->setActive(false);
        auto* folders = o->addComponent<GameFolders>();
        folders->loadShippedContent();
        EXPECT_EQ(folders->ExampleRocket, shippedExample());
        o->setActive(true);
    }
    std::ifstream in(data.path() / "Rockets" / "Persistent" / "Persistent.build", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), shippedExample());
    EXPECT_TRUE(GameFolders::firstTimeInGame);
    GameFolders::resetStatics();
    DataFolder::reset();
}
