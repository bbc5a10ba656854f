// The shipped catalogue: what every template holds, that each part comes to life and resizes,
// lookups by name, damaged files and component types the game does not have yet.
#include "assembly/CatalogueFixture.h"
#include "assembly/PartsList.h"
#include "assembly/PendingComponents.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/TestFolder.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Texture.h"
#include "partbehaviours/CommandPart.h"
#include "partbehaviours/Gimbal.h"
#include "partbehaviours/Parachute.h"
#include "partbehaviours/Retract.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/StageSeparator.h"

#include <cstdio>
#include <set>
#include <sys/wait.h>

using namespace zelvar;
using ZelvarG::PartCatalogue;
using ZelvarG::PartComponentTypes;
using ZelvarG::PendingComponents;
using ZelvarG::pipeManager;
using ZelvarG::VABMode;
using Json = JsonRecord::Json;

namespace {

/// Non-transparent pixels of an icon.
int opaquePixels(const Image& img) {
    // Channel 3 is alpha. The comparison yields 0 or 1, which is added up, so faint edge pixels of
    // 128 or less do not count.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y)[3] > 128;
    return n;
}

// Counts the nodes in the scene that holds the templates. Taken before and after a refused load,
// it shows whether half-built templates stayed behind.
std::size_t libraryObjects() { return PrefabLibrary::scene().objects().size(); }

} // namespace

TEST_F(CatalogueTest, EveryTemplateHasTheShapeTheGameReliesOn) {
    // A lower bound, so that parts can be added to the catalogue without touching this test.
    ASSERT_GE(catalogue->size(), 20u);
    // Lookups of unknown names answer index 0, so the part in first place is also the fallback and
    // must not change by accident.
    EXPECT_EQ(catalogue->part(0)->name, "Structural Cylinder");
    EXPECT_GE(catalogue->PaintTypes.size(), 6u);
    std::set<std::string> names;
    std::set<int> tabs;
    for (std::size_t k = 0; k < catalogue->size(); ++k) {
        const SceneObject* t = catalogue->part(k);
        ASSERT_NE(t, nullptr);
        SCOPED_TRACE(t->name);
        // insert() reports false for a name already in the set. Lookups by name take the last
        // match, so an earlier part of the same name could not be reached that way.
        EXPECT_TRUE(names.insert(t->name).second) << "two parts share the name";
        tabs.insert(catalogue->PartsType[k]);
        // A basic part appears in tab 0 besides its own tab, so it counts towards both when the
        // set of used tabs is compared at the end.
        if (catalogue->IsBasicPart[k]) tabs.insert(0);
        EXPECT_FALSE(catalogue->PartsDescription[k].empty());
        EXPECT_EQ(t->tag, "RocketPart");
        const VABMode* v = vab(t);
        ASSERT_NE(v, nullptr);
        // type is the part's place in the catalogue, so moving an entry in the file changes it.
        EXPECT_EQ(v->type, int(k));
        // Children are reached by index: 0 carries the collider, 1 the model and, on parts with a
        // pipeManager, 2 the pipes. Their order is therefore part of the contract.
        ASSERT_GE(t->childCount(), 2u);
        EXPECT_EQ(t->child(0)->layer(), PartCatalogue::kPartLayer);
        auto* mc = t->child(0)->getComponent<MeshCollider>();
        ASSERT_TRUE(mc && mc->sharedMesh() && mc->sharedMesh()->triangleCount() > 0);
        EXPECT_EQ(t->child(1)->name, "Model");
        if (t->getComponent<pipeManager>()) {
            ASSERT_GE(t->childCount(), 3u);
            EXPECT_EQ(t->child(2)->name, "Pipes");
            // The template's pipe node stays empty; the visuals are made when a copy comes to
            // life, and a node left here would be counted on top of them.
            EXPECT_EQ(t->child(2)->childCount(), 0u);
        }
        // A resizable part needs both the renderer that is painted and the mesh that is reshaped.
        if (v->adaptModel) {
            EXPECT_TRUE(v->TankColor && v->AdaptMesh);
        }
        if (v->BecomeInvisible) {
            EXPECT_TRUE(v->TankColor);
        }
        if (v->TankColor) {
            // Compares the material itself, not its look: the template must share the catalogue's
            // paint and hold no copy of it.
            EXPECT_EQ(v->TankColor->material(), catalogue->paint(v->TankPaint));
        }
        const auto icon = catalogue->sprite(k);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width(), PartCatalogue::kIconSize);
        // At least a twelfth of the square must be drawn, which catches empty icons and tiny
        // specks. A side of 96 pixels would ask for more than 9216 / 12 = 768.
        EXPECT_GT(opaquePixels(icon->image()), PartCatalogue::kIconSize * PartCatalogue::kIconSize / 12);
        EXPECT_EQ(icon->image().pixel(0, 0)[3], 0) << "icons have a transparent surround";
    }
    // The set leaves no tab of the palette empty, and allows no tab number outside 0 to 4.
    EXPECT_EQ(tabs, (std::set<int>{0, 1, 2, 3, 4}));

    // Behaviours that make a sound find it on their part: engines roar in a loop, the rest play once.
    struct Sound {
        const char* part;
        const char* clip;
        bool loop;
    } sounds[] = {{"Lifter Engine", "EngineLoop", true},  {"Vacuum Engine", "EngineLoop", true},
                  {"Solid Booster Motor", "SolidBoosterLoop", true}, {"Stage Separator", "Separation", false},
                  {"Parachute", "Parachute", false},      {"Landing Leg", "Legs", false}};
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.part);
        // indexOf answers 0 for an unknown name, so a misspelt entry in the table would test the
        // first part instead of failing here.
        auto* source = catalogue->part(std::size_t(catalogue->indexOf(s.part)))->getComponent<AudioSource>();
        ASSERT_TRUE(source && source->clip);
        EXPECT_EQ(source->clip->name(), s.clip);
        EXPECT_EQ(source->loop, s.loop);
        // Otherwise the sound would start as soon as a copy of the part came to life.
        EXPECT_FALSE(source->playOnAwake);
    }
}

TEST_F(CatalogueTest, IconsAreDrawnWhenFirstAskedForAndKept) {
    // A program that shows no palette (the file tool) draws no icon at all.
    std::string error;
    // Loads a catalogue of its own, because icons already drawn in the fixture's one would hide
    // whether loading draws them.
    auto fresh = PartCatalogue::load(shippedText(), error);
    ASSERT_TRUE(fresh) << error;
    // The list has its full length from the start, with an empty slot for each part, so an index
    // into it is valid before the icon exists.
    ASSERT_EQ(fresh->PartsSprites.size(), fresh->size());
    for (const auto& icon : fresh->PartsSprites) EXPECT_FALSE(icon);
    const std::size_t k = fresh->size() / 2;
    const auto icon = fresh->sprite(k);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name, fresh->part(k)->name);
    // The same texture comes back, not an equal one drawn again, and the next line finds it in the
    // part's slot.
    EXPECT_EQ(fresh->sprite(k), icon);
    EXPECT_EQ(fresh->PartsSprites[k], icon);
    // Asking for one icon must not draw its neighbours.
    for (std::size_t j = 0; j < fresh->size(); ++j) {
        if (j != k) {
            EXPECT_FALSE(fresh->PartsSprites[j]) << j;
        }
    }
    // One past the end gives an empty result, so a bad index is answered without a crash.
    EXPECT_FALSE(fresh->sprite(fresh->size()));
}

TEST_F(CatalogueTest, EveryPartComesAliveAndResizesWhereItCan) {
    SceneObject* craft = scene->createObject("Spacecraft");
    for (std::size_t k = 0; k < catalogue->size(); ++k) {
        const SceneObject* t = catalogue->part(k);
        SCOPED_TRACE(t->name);
        SceneObject* p = scene->instantiate(*t, craft);
        // The order matters: both update passes run first, then objects marked for destruction are
        // really removed, so the child counts below see the settled part.
        scene->runUpdate();
        scene->runLateUpdate();
        scene->flushDestroyed();
        VABMode* v = vab(p);
        ASSERT_NE(v, nullptr);
        if (auto* pm = p->getComponent<pipeManager>()) {
            // A tank has no pipe visuals. Other parts get one for each origin and each end pipe,
            // so one origin and two ends make three children.
            const std::size_t visuals = pm->typeOfTank ? 0 : pm->originPipe.size() + pm->endPipe.size();
            EXPECT_EQ(p->child(2)->childCount(), visuals);
        }
        if (v->adaptModel) {
            // Worked out before the call, as the resize may change the part's own Width and
            // Height.
            const float w = v->Width * 1.5f, h = v->Height * 1.5f;
            v->AdaptObject(w, h);
            // For a resizable part Mass is a factor, not the total: a Height of 2, a new width of
            // 1.5 and a Mass of 100 give 300. Height is read after the resize.
            EXPECT_FLOAT_EQ(v->actualMass, v->Height * w * v->Mass);
            // Extents are half the size of the box, so Width and Height are measured from the
            // middle of the part, not across it.
            const Bounds b = v->AdaptMesh->object()->getComponent<MeshFilter>()->mesh->bounds();
            EXPECT_GT(b.extents.x, w * 0.9f);
            // Parts without HScale are not held to the new height, so their mesh is checked for
            // width alone.
            if (v->HScale) {
                EXPECT_NEAR(b.extents.y, h, h * 0.1f);
            }
        }
        // Every drawn node has a mesh with faces and a material, except the separator fairing
        // that its separator shapes later.
        for (MeshRenderer* r : p->getComponentsInChildren<MeshRenderer>(true)) {
            // Child 0 is the node with the collider, not a piece of the drawn model.
            if (r->object() == p->child(0)) continue;
            if (r->object()->name == "Fairing") continue;
            if (r->object()->name == "pipeRenderer") continue;
            EXPECT_TRUE(r->material()) << r->object()->name;
            ASSERT_TRUE(r->mesh()) << r->object()->name;
            EXPECT_GT(r->mesh()->triangleCount(), 0u) << r->object()->name;
        }
    }
}

TEST_F(CatalogueTest, NamesResolveToTheLastTemplateAndUnknownNamesToTheFallback) {
    // The answer 0 is also a valid index, so a caller cannot tell an unknown name from the first
    // part by the result alone.
    EXPECT_EQ(catalogue->indexOf("Part that was never made"), 0);
    EXPECT_EQ(catalogue->indexOf(""), 0);
    EXPECT_EQ(catalogue->part(std::size_t(catalogue->indexOf("Lifter Engine")))->name, "Lifter Engine");

    // A second "Fin", later in the file: lookups and instances take the later one.
    Json doc = Json::parse(shippedText());
    const int fin = catalogue->indexOf("Fin");
    // A copy by value: the changes below touch the twin and leave the first Fin as shipped. The
    // place in the file equals the index in the catalogue.
    Json twin = doc["parts"][std::size_t(fin)];
    twin["description"] = "The later fin.";
    twin["vab"]["Mass"] = 99;
    doc["parts"].push_back(twin);
    std::string error;
    auto list = PartCatalogue::load(JsonRecord::dump(doc), error);
    ASSERT_TRUE(list) << error;
    // The twin was appended, so with 20 parts it would have index 19.
    const int later = int(list->size()) - 1;
    EXPECT_EQ(list->indexOf("Fin"), later);
    SceneObject* p = scene->instantiate(*list->part(std::size_t(list->indexOf("Fin"))));
    // The Fin's mass is taken as it stands, without the product used for resizable parts, so 99
    // shows which of the two templates was copied.
    EXPECT_FLOAT_EQ(vab(p)->actualMass, 99);
    EXPECT_EQ(vab(p)->type, later);
    EXPECT_EQ(list->PartsDescription[std::size_t(later)], "The later fin.");
}

TEST_F(CatalogueTest, DamagedFilesAreRefusedWithThePartAndMemberNamed) {
    const std::string shipped = shippedText();
    // Parses the shipped text anew for each case, so every damaged file has one fault and the
    // cases cannot affect each other.
    auto mutated = [&](auto change) {
        Json doc = Json::parse(shipped);
        change(doc);
        return JsonRecord::dump(doc);
    };
    auto partIndex = [&](const char* name) { return std::size_t(catalogue->indexOf(name)); };
    // Looked up by name, so the cases keep hitting the right parts when the catalogue is
    // reordered.
    const std::size_t tank = partIndex("C Fuel Tank"), lifter = partIndex("Lifter Engine"), pod = partIndex("Command Pod");

    std::string duplicated = shipped;
    {
        // A parsed Json object holds a key once, so a repeated field has to be spliced into the
        // raw text. This relies on the first match being in the C Fuel Tank's first component, as
        // the expected message says.
        const std::string field = "\"typeOfTank\": true";
        const auto at = duplicated.find(field);
        ASSERT_NE(at, std::string::npos);
        duplicated.replace(at, field.size(), field + ", \"typeOfTank\": false");
    }

    // Each string in mentions must occur somewhere in the message. They name the part, the member
    // and the reason, and leave the rest of the wording free.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> mentions;
    } cases[] = {
        {"a bad mesh recipe", mutated([&](Json& d) { d["parts"][tank]["model"]["mesh"][0]["shape"] = "cylindr"; }),
         {"part " + std::to_string(tank) + " \"C Fuel Tank\"", "model.mesh", "unknown shape \"cylindr\""}},
        {"a missing name", mutated([&](Json& d) { d["parts"][pod].erase("name"); }),
         {"part " + std::to_string(pod) + ":", "name: missing"}},
        {"a wrong type", mutated([&](Json& d) { d["parts"][tank]["vab"]["Mass"] = "heavy"; }),
         {"\"C Fuel Tank\"", "vab.Mass: expected a number, found a string"}},
        {"a duplicate component field", duplicated, {"\"C Fuel Tank\"", "components[0]", "\"typeOfTank\" appears twice"}},
        {"a misspelt template value", mutated([&](Json& d) { d["parts"][tank]["components"][0]["typeOfTnak"] = true; }),
         {"\"C Fuel Tank\"", "\"typeOfTnak\" is not a template value of pipeManager"}},
        {"a reference to a missing node", mutated([&](Json& d) { d["parts"][lifter]["components"][1]["@flame"] = "GimbalMount/Gimbal/Flam"; }),
         {"\"Lifter Engine\"", "components[1].@flame", "no node \"GimbalMount/Gimbal/Flam\""}},
        {"an unknown material", mutated([&](Json& d) { d["parts"][pod]["model"]["material"] = "unobtainium"; }),
         {"\"Command Pod\"", "model.material", "no material named \"unobtainium\""}},
        {"a resizable part that cannot be resized", mutated([&](Json& d) { d["parts"][tank]["model"]["adapt"] = false; }),
         {"\"C Fuel Tank\"", "resizable"}},
        {"a tab that does not exist", mutated([&](Json& d) { d["parts"][pod]["tab"] = 7; }), {"\"Command Pod\"", "tab"}},
        {"an unknown paint style", mutated([&](Json& d) { d["parts"][tank]["vab"]["TankPaint"] = 40; }),
         {"\"C Fuel Tank\"", "TankPaint"}},
        {"a truncated file", shipped.substr(0, shipped.size() / 2), {"parse error"}},
        {"the file followed by a NUL and garbage", shipped + std::string(1, '\0') + "}{", {"NUL byte"}},
        {"an unknown sound", mutated([&](Json& d) { d["parts"][lifter]["sound"]["effect"] = "Kaboom"; }),
         {"\"Lifter Engine\"", "sound.effect", "no sound effect named \"Kaboom\""}},
        {"a paint with a property its shader lacks", mutated([&](Json& d) { d["paints"][0]["_Sparkle"] = 1; }),
         {"paints[0]", "_Sparkle"}},
        // Finite numbers without physical sense, which a float conversion or a product would
        // turn into infinities later.
        {"a node far out of its part", mutated([&](Json& d) { d["parts"][pod]["model"]["position"] = {3e75, 0, 0}; }),
         {"\"Command Pod\"", "model.position", "-100000 to 100000"}},
        {"a child node far out", mutated([&](Json& d) { d["parts"][pod]["model"]["children"][0]["position"] = {0, -4e38, 0}; }),
         {"\"Command Pod\"", "model.children[0].position"}},
        {"a huge scale", mutated([&](Json& d) { d["parts"][pod]["model"]["scale"] = {1, 1e9, 1}; }),
         {"\"Command Pod\"", "model.scale"}},
        {"a huge rotation", mutated([&](Json& d) { d["parts"][pod]["model"]["rotation"] = {0, 1e30, 0}; }),
         {"\"Command Pod\"", "model.rotation"}},
        {"a part wider than any", mutated([&](Json& d) { d["parts"][tank]["vab"]["Width"] = 5000; }),
         {"\"C Fuel Tank\"", "vab.Width", "at most 1000 m"}},
        {"a width no float holds", mutated([&](Json& d) { d["parts"][tank]["vab"]["Width"] = 3e75; }),
         {"\"C Fuel Tank\"", "vab.Width"}},
        {"a deep part", mutated([&](Json& d) { d["parts"][tank]["vab"]["Depth"] = -2e4; }), {"\"C Fuel Tank\"", "vab.Depth"}},
        {"a mass beyond any craft", mutated([&](Json& d) { d["parts"][pod]["vab"]["Mass"] = 1e30; }),
         {"\"Command Pod\"", "vab.Mass"}},
        {"a mesh box of 3e75", mutated([&](Json& d) { d["parts"][pod]["model"]["mesh"][0]["position"] = {3e75, 0, 0}; }),
         {"\"Command Pod\"", "model.mesh", "out of range"}},
        {"an icon turned beyond reason", mutated([&](Json& d) { d["parts"][pod]["icon"]["yaw"] = 1e300; }),
         {"\"Command Pod\"", "icon.yaw", "out of range"}},
        {"a paint colour of 1e300", mutated([&](Json& d) { d["paints"][0]["_Color"] = {1e300, 0, 0, 1}; }),
         {"paints[0]", "_Color"}},
        {"a gloss of 1e300", mutated([&](Json& d) { d["paints"][0]["_Glossiness"] = 1e300; }),
         {"paints[0]", "_Glossiness", "out of range"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a template left by one case is not blamed on the next.
        const std::size_t before = libraryObjects();
        std::string error;
        EXPECT_FALSE(PartCatalogue::load(c.text, error));
        for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << "message: " << error;
        // Destruction is deferred. Without this flush the templates thrown away by the refused
        // load would still be counted.
        PrefabLibrary::scene().flushDestroyed();
        EXPECT_EQ(libraryObjects(), before) << "a refused catalogue leaves no templates behind";
    }
}

TEST_F(CatalogueTest, BehavioursNotBuiltYetStayAsDataPointingIntoTheirOwnPart) {
    // Once a type is registered its entries become real components, so there is nothing left for
    // this test to look at.
    if (PartComponentTypes::find("RocketEngine")) GTEST_SKIP() << "the engine is built; nothing is pending";
    SceneObject* p = make("Lifter Engine");
    auto* pending = p->getComponent<PendingComponents>();
    ASSERT_NE(pending, nullptr);
    const auto* engine = pending->find("RocketEngine");
    ASSERT_NE(engine, nullptr);
    // The entry's values are kept as Json and can be read by name, although no component takes
    // them yet.
    EXPECT_EQ(engine->values["Thrust"].get<float>(), 130000.0f);
    EXPECT_EQ(engine->values["FuelType"].get<std::string>(), "C");
    // The loop would pass without checking anything if the field were absent, so the flag proves
    // that it was found.
    bool flame = false;
    for (const auto& [field, node] : engine->nodes)
        if (field == "flame") {
            flame = true;
            ASSERT_TRUE(node);
            EXPECT_EQ(node.get(), p->find("GimbalMount/Gimbal/Flame")) << "the copy points at its own flame";
            EXPECT_FALSE(node->activeSelf());
        }
    EXPECT_TRUE(flame);
    EXPECT_NE(pending->find("GimbalMount/Gimbal"), nullptr);
}

namespace {

// Stands in for a behaviour that a later change adds to the game.
class TestEngine : public Component {
public:
    float Thrust = 0;
    // The defaults of FlowRate, FuelType and NoCooling differ from what the Vacuum Engine has in
    // the catalogue, so the test can tell that the values were really read.
    float FlowRate = 250;
    std::string FuelType = "C";
    bool SRB = false;
    bool NoCooling = false;
    float FireIntensity = 0;
    // References are not in the field list below. The test registers them one by one, as they are
    // found by a node path and not read as plain values.
    Ref<SceneObject> flame;
    Ref<MeshRenderer> Nozzle;
    Ref<ParticleEmitter> exhaust;
    Ref<ParticleEmitter> smoke;
    Ref<SceneObject> Gimbal;
    // These names are the keys the catalogue uses; a key that is not a template value of the type
    // gets the file refused.
    ZELVAR_FIELDS(Thrust, FlowRate, FuelType, SRB, NoCooling, FireIntensity)
};

} // namespace

TEST_F(CatalogueTest, RegisteringATypeBringsTheSameCatalogueEntriesToLife) {
    PartComponentTypes::registerBuiltTypes();
    // Takes the plain values from the class's field list. The name is the one the catalogue uses,
    // so its entries become TestEngine components although the class is called otherwise.
    auto type = PartComponentTypes::fieldsType<TestEngine>("RocketEngine");
    // The key is the catalogue's member without its "@", so "@flame" lands here. nodeField keeps
    // the node itself, componentField the component found on that node.
    type.references["flame"] = PartComponentTypes::nodeField(&TestEngine::flame);
    type.references["Gimbal"] = PartComponentTypes::nodeField(&TestEngine::Gimbal);
    type.references["Nozzle"] = PartComponentTypes::componentField(&TestEngine::Nozzle);
    type.references["exhaust"] = PartComponentTypes::componentField(&TestEngine::exhaust);
    type.references["smoke"] = PartComponentTypes::componentField(&TestEngine::smoke);
    // Asked before anything is added, as afterwards the answer would always be yes. It also
    // decides whether the registry has to be put back.
    const bool wasBuilt = PartComponentTypes::find("RocketEngine") != nullptr;
    if (!wasBuilt) PartComponentTypes::add(type);

    std::string error;
    auto list = PartCatalogue::load(shippedText(), error);
    // Done before the assertion and the skip below, since both leave the test at once and would
    // pass the changed registry on to later tests.
    if (!wasBuilt) {
        // Leave the registry as the game has it for the other tests.
        PartComponentTypes::resetStatics();
        // The reset drops the built types along with the added one, so they have to be registered
        // again.
        PartComponentTypes::registerBuiltTypes();
    }
    ASSERT_TRUE(list) << error;
    if (wasBuilt) GTEST_SKIP() << "the engine is built; the catalogue uses it already";

    // The type is out of the registry by now, but the template got its TestEngine while loading,
    // so copies still carry it.
    SceneObject* p = scene->instantiate(*list->part(std::size_t(list->indexOf("Vacuum Engine"))));
    auto* e = p->getComponent<TestEngine>();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->Thrust, 40000);
    EXPECT_FLOAT_EQ(e->FlowRate, 0.86f);
    EXPECT_EQ(e->FuelType, "N");
    EXPECT_TRUE(e->NoCooling);
    // The reference must lead to the copy's own node. One that still led into the template would
    // let this part drive the flame of a shared object.
    EXPECT_EQ(e->flame.get(), p->find("Flame"));
    EXPECT_EQ(e->exhaust.get(), p->find("Flame/Exhaust")->getComponent<ParticleEmitter>());
    ASSERT_TRUE(e->Nozzle);
    EXPECT_EQ(e->Nozzle->object(), p->find("Nozzle"));
    EXPECT_EQ(e->Nozzle->material()->shader()->name(), "nozzle");
    auto* pending = p->getComponent<PendingComponents>();
    // Other behaviours of the part may still be pending, so the component may exist; it just must
    // not hold the engine any more.
    EXPECT_TRUE(!pending || !pending->find("RocketEngine"));

    // A reference field the type does not have is a fault of the file.
    Json doc = Json::parse(shippedText());
    doc["parts"][std::size_t(list->indexOf("Vacuum Engine"))]["components"][1]["@afterburner"] = "Flame";
    // Needed again because the registry was restored above. Without the type the entry would not
    // be checked against its reference fields.
    PartComponentTypes::add(type);
    EXPECT_FALSE(PartCatalogue::load(JsonRecord::dump(doc), error));
    EXPECT_NE(error.find("\"@afterburner\" is not a reference field of RocketEngine"), std::string::npos) << error;
    // Puts the registry back as it was for the tests that follow.
    PartComponentTypes::resetStatics();
    PartComponentTypes::registerBuiltTypes();
}

TEST(CatalogueStart, TheGameRefusesToStartOnADamagedCatalogue) {
    // The damage goes into a copy of the content folder, so the shipped catalogue stays whole. The
    // second folder takes the data the game writes.
    zelvar::test::TestFolder content, data;
    std::filesystem::copy(ZELVAR_CONTENT_DIR, content.path(), std::filesystem::copy_options::recursive);
    const auto file = content / "parts" / "catalogue.json";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    Json doc = Json::parse(text);
    // A string where a number belongs: the file is still valid JSON, so the refusal has to come
    // from the check of the part's members.
    doc["parts"][3]["vab"]["Height"] = "tall";
    // Read from the file, so the test does not care which part stands in fourth place.
    const std::string part3 = doc["parts"][3]["name"].get<std::string>();
    // The unnamed stream closes at the end of the statement, so the whole text is on disk before
    // the game is started.
    std::ofstream(file, std::ios::binary) << JsonRecord::dump(doc);

    // The shell sets the variables for this one run. The dummy drivers do without a screen or a
    // sound card, and 2>&1 sends error output down the pipe, where the message is looked for.
    const std::string cmd = "ZELVAR_CONTENT_DIR=" + content.path().string() +
                            " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + ZELVAR_GAME_BINARY +
                            " --headless --frames 1 --scene Empty --data-dir " + data.path().string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // This is a wait status, not the exit code: on Linux an exit code of 1 arrives as 256. It has
    // to be unpacked, and a process ended by a signal has no exit code. The output is read to its
    // end first, so the game cannot block on a full pipe.
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    // Exactly 1 is asked for, so both a normal start and a different kind of failure are caught.
    // The output is shown for either.
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("part 3 \"" + part3 + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("vab.Height"), std::string::npos) << out;
}

TEST_F(CatalogueTest, EveryBehaviourTheCatalogueNamesIsBuiltAndComesToLife) {
    PartComponentTypes::registerBuiltTypes();
    // Walks the file and not the loaded catalogue, because the file is where the names of the
    // component types stand.
    const Json doc = Json::parse(shippedText());
    for (const Json& p : doc["parts"]) {
        const std::string name = p["name"].get<std::string>();
        SCOPED_TRACE(name);
        SceneObject* part = make(name);
        // The component that holds unbuilt behaviours is absent altogether when each entry of the
        // part found its type.
        EXPECT_EQ(part->getComponent<PendingComponents>(), nullptr) << "nothing stays data-only";
        // The member is optional; a part without it gives an empty array and the loop is skipped.
        for (const Json& c : p.value("components", Json::array())) {
            const std::string type = c["type"].get<std::string>();
            EXPECT_NE(PartComponentTypes::find(type), nullptr) << type;
        }
    }
    // The references of the copies point into the copies.
    SceneObject* lifter = make("Lifter Engine");
    auto* engine = lifter->getComponent<ZelvarG::RocketEngine>();
    ASSERT_NE(engine, nullptr);
    // Paths are looked up from the copy's root, so equality shows that the reference was moved
    // from the template to this copy.
    EXPECT_EQ(engine->flame.get(), lifter->find("GimbalMount/Gimbal/Flame"));
    EXPECT_EQ(engine->Gimbal.get(), lifter->find("GimbalMount/Gimbal"));
    // Here the reference is to a component, so the node is found first and then its emitter.
    EXPECT_EQ(engine->exhaust.get(), lifter->find("GimbalMount/Gimbal/Flame/Exhaust")->getComponent<ParticleEmitter>());
    EXPECT_FLOAT_EQ(engine->Thrust, 1300000);
    EXPECT_EQ(engine->particleintensity, 10);
    auto* gimbal = lifter->getComponent<ZelvarG::Gimbal>();
    ASSERT_NE(gimbal, nullptr);
    EXPECT_EQ(gimbal->StaticParts.get(), lifter->find("GimbalMount/Gimbal/Frame"));
    SceneObject* separator = make("Stage Separator");
    auto* sep = separator->getComponent<ZelvarG::StageSeparator>();
    ASSERT_NE(sep, nullptr);
    // The fairing node is there from the start although its mesh is shaped later, and the base
    // mesh needed for that must be set as well.
    EXPECT_EQ(sep->DecouplerFairing.get(), separator->find("Fairing"));
    EXPECT_TRUE(sep->DecouplerFairingBaseMesh);
    SceneObject* chute = make("Parachute");
    auto* p = chute->getComponent<ZelvarG::Parachute>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ParachuteCloth.get(), chute->find("Canopy"));
    // A value from the catalogue, checked to show that plain fields arrive as well as references.
    EXPECT_FLOAT_EQ(p->afterDeploymentDragCoefficient, 40);
    SceneObject* leg = make("Landing Leg");
    auto* r = leg->getComponent<ZelvarG::Retract>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->RetractObject1.get(), leg->find("Leg"));
    EXPECT_NE(make("Command Pod")->getComponent<ZelvarG::CommandPart>(), nullptr);
}
