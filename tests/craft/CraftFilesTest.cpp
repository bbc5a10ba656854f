/*
 * Checks that rockets and worlds survive being written as JSON and read back, in memory and
 * through the disk, and that damaged or implausible input is refused with a message that points to
 * the cause. Small builders supply sample records; the tests write them, alter the record, the
 * text or the JSON tree, read the result and compare. Some tests rely on the position of parts and
 * crafts within the samples, so the builders and the expected messages must change together. Where
 * a refused read must leave its target alone, the target is filled beforehand so that a change
 * would show.
 */
#include "craft/CraftFiles.h"

#include "craft/CraftTestSupport.h"
#include "craft/CraftValidator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <unistd.h>

using namespace ZelvarG;
using craft_test::sameRecord;
using Json = CraftFiles::Json;

namespace {

// The numbers strain float formatting: a negative zero, a value just under 360 and 1e-45, which
// becomes the smallest float above zero. Paint, piping and fluid hold one entry each, as many as
// the readers keep.
Parts tank() {
    Parts p;
    p.name = "Tank Mk2";
    p.id = 2;
    p.id_connected = {1, 3, -7};
    // As a float, 99999.99 is held as 99999.9921875, still below the limit.
    p.pos = {0.1f, -1.5e-7f, 99999.99f}; // the largest offset a reader takes is 1e5 m
    p.rot = {-0.0f, 359.99997f, 1e-45f};
    p.pctm = {PCustomize{1.25f, 2.5f, 3}};
    Piping pipe;
    pipe.originPipeEnd_id = {4};
    pipe.endPipeOrigin_id = {5, 6};
    pipe.originPipeEnd_pipemanager_id = {0};
    pipe.endPipeOrigin_pipemanager_id = {1, 2};
    pipe.id_connected = {1};
    p.piping = {pipe};
    FluidContent fuel;
    fuel.chemical_formula = {"H2", "O2", "CH4"};
    fuel.moles = {1234.5f, 0.33333334f, 0.0f};
    fuel.temperature = 20.25f;
    p.fluid = {fuel};
    return p;
}

// Tests address these parts by index: 0 is the nose, 1 the tank with paint, piping and fluid, 2
// the part with extreme ids. A new part belongs at the end, or the edits and the member paths
// expected in messages no longer match.
SavedRocket sampleRocket() {
    SavedRocket r;
    // Letters of two and three UTF-8 bytes, quotes and a backslash put both raw text and escaping
    // through the round trip.
    r.name = "Ракета 火箭 \"quoted\\\"";
    Parts nose;
    nose.name = "Nose";
    nose.id = 1;
    nose.id_connected = {2};
    r.Parts = {nose, tank()};
    Parts odd;
    odd.name = "Odd ids";
    odd.id = INT_MIN;
    odd.id_connected = {0, INT_MAX, -1};
    r.Parts.push_back(odd);
    return r;
}

// Craft 0 has its orbit and motion filled in, while craft 1 keeps its defaults except for the
// name. The range tests edit both by index.
World sampleWorld() {
    World w;
    w.worldName = "Second";
    w.rocketFocused = "Probe(2)";
    SpaceCrafts a;
    a.buildName = "Probe(2)";
    a.mass = 1523.75f;
    a.trajectory_elements.ReferencePlanet = "Earth";
    a.trajectory_elements.Eccentricity = 0.0167f;
    a.trajectory_elements.SemiMajorAxis = 6.771e6f;
    a.trajectory_elements.SemiMinorAxis = 6.7709e6f;
    a.trajectory_elements.Periapsis = 6.6e6f;
    a.trajectory_elements.Apoapsis = 6.9e6f;
    a.trajectory_elements.Inclination = 51.6f;
    a.trajectory_elements.LongitudeOfAscendingNode = 123.456f;
    a.trajectory_elements.ArgumentOfPeriapsis = -0.0f;
    a.trajectory_elements.TrueAnomaly = 3.1415927f;
    a.trajectory_elements.EccentricAnomaly = 1e-30f;
    a.trajectory_elements.OrbitalPeriod = 5553.6f;
    a.velocity = {7660.1f, -0.5f, 1e-3f};
    a.rotation = {90, 0, 359.5f};
    a.position = {-6.771e6f, 12.5f, 0};
    SpaceCrafts b;
    b.buildName = "Debris(3)";
    w.SpaceCrafts = {a, b};
    return w;
}

/// Reverses the member order of every object and adds members nobody knows.
Json shuffled(const Json& in) {
    if (in.is_array()) {
        // Elements keep their order, because the position in a list carries meaning; only the
        // objects inside them are rearranged.
        Json out = Json::array();
        for (const auto& e : in) out.push_back(shuffled(e));
        return out;
    }
    if (!in.is_object()) return in;
    Json out = Json::object();
    // The nested `name` is a number on purpose: a reader that took members from inside an unknown
    // one would stumble over it.
    out["unknownMember"] = {{"nested", {1, 2, 3}}, {"name", 42}};
    // The members are copied to a list first so that they can be walked backwards. The reversal
    // reaches the text because Json keeps members in the order of insertion.
    std::vector<std::pair<std::string, Json>> members;
    for (const auto& [key, value] : in.items()) members.emplace_back(key, value);
    for (auto it = members.rbegin(); it != members.rend(); ++it) out[it->first] = shuffled(it->second);
    out["zzz"] = nullptr;
    return out;
}

} // namespace

TEST(CraftFiles, RecordsWrittenAndReadBackAreEqual) {
    const SavedRocket rocket = sampleRocket();
    SavedRocket readRocket;
    std::string error;
    ASSERT_TRUE(CraftFiles::read(CraftFiles::write(rocket), readRocket, error)) << error;
    EXPECT_TRUE(sameRecord(rocket, readRocket));

    const World world = sampleWorld();
    World readWorld;
    ASSERT_TRUE(CraftFiles::read(CraftFiles::write(world), readWorld, error)) << error;
    EXPECT_TRUE(sameRecord(world, readWorld));

    // A default record and one with just a name both have no parts, so the empty list itself must
    // survive.
    for (const SavedRocket& empty : {SavedRocket{}, SavedRocket{"Empty", {}}}) {
        SavedRocket back;
        back.Parts.resize(3); // must be replaced, not appended to
        ASSERT_TRUE(CraftFiles::read(CraftFiles::write(empty), back, error)) << error;
        EXPECT_TRUE(sameRecord(empty, back));
    }
}

TEST(CraftFiles, FilesRoundTripThroughTheDisk) {
    craft_test::TempFolder folder;
    std::string error;
    const auto buildPath = folder.path() / "Design.build";
    const auto worldPath = folder.path() / "World.info";
    ASSERT_TRUE(CraftFiles::saveFile(buildPath, sampleRocket(), error)) << error;
    ASSERT_TRUE(CraftFiles::saveFile(worldPath, sampleWorld(), error)) << error;
    SavedRocket rocket;
    World world;
    ASSERT_TRUE(CraftFiles::loadFile(buildPath, rocket, error)) << error;
    ASSERT_TRUE(CraftFiles::loadFile(worldPath, world, error)) << error;
    EXPECT_TRUE(sameRecord(sampleRocket(), rocket));
    EXPECT_TRUE(sameRecord(sampleWorld(), world));

    // Saving again replaces the whole previous content.
    ASSERT_TRUE(CraftFiles::saveFile(buildPath, SavedRocket{"Short", {}}, error)) << error;
    // The new text is much shorter than the old one, so a leftover tail would show in this
    // comparison of whole contents.
    EXPECT_EQ(craft_test::readFile(buildPath), CraftFiles::write(SavedRocket{"Short", {}}));
}

TEST(CraftFiles, ConstructedWorldIsWrittenWithItsDefaults) {
    // The exact text fixes the member order, the two-space indent, the final newline and the
    // decimal in 0.0. The name comes from the constructed record, as nothing is set here.
    EXPECT_EQ(CraftFiles::write(World{}),
              "{\n"
              "  \"worldName\": \"DefaultWorld\",\n"
              "  \"rocketFocused\": \"\",\n"
              "  \"SpaceCrafts\": [],\n"
              "  \"worldTime\": 0.0\n"
              "}\n");
}

TEST(CraftFiles, PartWithoutPaintOrContainerWritesEveryMember) {
    SavedRocket r;
    Parts p;
    p.name = "Nose";
    p.id = 1;
    p.pos = {0, 1.5f, 0};
    r.Parts = {p};
    // Empty lists are written as [] rather than left out. Whole floats keep a decimal, as in 0.0,
    // while the integer id is a plain 1.
    EXPECT_EQ(CraftFiles::write(r),
              "{\n"
              "  \"name\": \"\",\n"
              "  \"Parts\": [\n"
              "    {\n"
              "      \"name\": \"Nose\",\n"
              "      \"id\": 1,\n"
              "      \"id_connected\": [],\n"
              "      \"pos\": {\n"
              "        \"x\": 0.0,\n"
              "        \"y\": 1.5,\n"
              "        \"z\": 0.0\n"
              "      },\n"
              "      \"rot\": {\n"
              "        \"x\": 0.0,\n"
              "        \"y\": 0.0,\n"
              "        \"z\": 0.0\n"
              "      },\n"
              "      \"pctm\": [],\n"
              "      \"piping\": [],\n"
              "      \"fluid\": []\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

TEST(CraftFiles, NeverFilledContainerAndReservedMembersAreWrittenAtTheirDefaults) {
    SavedRocket r;
    Parts p;
    Piping pipe;
    pipe.pipe_type = {1, 2};     // reserved: whatever a record holds, the file says []
    pipe.pipe_width = {0.5f};
    p.piping = {pipe};
    // One default container is not the same as none: it is written as an entry with its
    // temperature of 300, where a part without a container has an empty list.
    p.fluid = {FluidContent{}};
    r.Parts = {p};
    // Parsing the text again lets single members be compared in compact form, whatever the
    // indentation.
    const Json written = Json::parse(CraftFiles::write(r));
    const Json& part = written["Parts"][0];
    EXPECT_EQ(part["fluid"][0].dump(), R"({"chemical_formula":[],"moles":[],"temperature":300.0})");
    EXPECT_EQ(part["piping"][0].dump(),
              R"({"pipe_type":[],"pipe_width":[],"originPipeEnd_id":[],"endPipeOrigin_id":[],)"
              R"("originPipeEnd_pipemanager_id":[],"endPipeOrigin_pipemanager_id":[],"id_connected":[]})");

    World w;
    SpaceCrafts craft;
    // Both values differ from the defaults, so the 0 and the empty string expected below show that
    // the writer ignores what the record holds.
    craft.id = 7;
    craft.state = "orbiting";
    w.SpaceCrafts = {craft};
    const Json world = Json::parse(CraftFiles::write(w));
    const Json& c = world["SpaceCrafts"][0];
    EXPECT_EQ(c["id"], 0);
    EXPECT_EQ(c["state"], "");
    // Iteration follows the order in the text, so this list checks the order as well as the names.
    std::vector<std::string> keys;
    for (auto& [k, v] : c.items()) keys.push_back(k);
    // The planned burns come last, after the members every older file has.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "buildName", "mass", "trajectory_elements", "state", "velocity",
                                              "rotation", "position", "parkedAt", "maneuverNodes"}));
    EXPECT_TRUE(c["trajectory_elements"].is_object());
    EXPECT_EQ(c["trajectory_elements"]["ReferencePlanet"], "");
    // Twelve are the reference planet and the eleven numbers that sampleWorld fills in; the count
    // notices a member added or dropped.
    EXPECT_EQ(c["trajectory_elements"].size(), 12u);
}

TEST(CraftFiles, ReadingToleratesOrderAndUnknownMembers) {
    std::string error;
    SavedRocket rocket;
    // The rocket is read from indented text and the world below from compact text, so the layout
    // varies along with the order.
    ASSERT_TRUE(CraftFiles::read(shuffled(Json::parse(CraftFiles::write(sampleRocket()))).dump(2), rocket, error))
        << error;
    EXPECT_TRUE(sameRecord(sampleRocket(), rocket));
    World world;
    ASSERT_TRUE(CraftFiles::read(shuffled(Json::parse(CraftFiles::write(sampleWorld()))).dump(), world, error))
        << error;
    EXPECT_TRUE(sameRecord(sampleWorld(), world));
}

TEST(CraftFiles, MissingMembersKeepTheConstructionDefaults) {
    std::string error;
    SavedRocket r;
    // An empty object in a list still creates an entry, whose members then keep their defaults,
    // such as the temperature of 300.
    ASSERT_TRUE(CraftFiles::read(R"({"Parts":[{"fluid":[{}],"pctm":[{}]}]})", r, error)) << error;
    ASSERT_EQ(r.Parts.size(), 1u);
    EXPECT_EQ(r.Parts[0].id, 0);
    EXPECT_EQ(r.Parts[0].fluid[0].temperature, 300.0f);
    EXPECT_TRUE(r.Parts[0].fluid[0].moles.empty());
    World w;
    ASSERT_TRUE(CraftFiles::read(R"({"rocketFocused":"X","SpaceCrafts":[{}]})", w, error)) << error;
    EXPECT_EQ(w.worldName, "DefaultWorld");
    EXPECT_EQ(w.rocketFocused, "X");
    ASSERT_EQ(w.SpaceCrafts.size(), 1u);
}

TEST(CraftFiles, ReadersTakeOnlyTheFirstEntryAndNeverReadReservedMembers) {
    // Later entries are ignored, even damaged ones; so are the reserved members.
    const char* text = R"({"name":"R","Parts":[{
        "name":"Tank","id":4,
        "pctm":[{"Width":1.5,"Height":2,"PaintStyle":1},{"Width":9,"Height":9,"PaintStyle":9}],
        "piping":[{"pipe_type":"junk","pipe_width":[true],"id_connected":[3]},42],
        "fluid":[{"moles":[2.5],"chemical_formula":["H2"]},{"moles":"junk"}]}]})";
    SavedRocket r;
    std::string error;
    ASSERT_TRUE(CraftFiles::read(text, r, error)) << error;
    ASSERT_EQ(r.Parts.size(), 1u);
    const Parts& p = r.Parts[0];
    // The second paint is valid but still dropped, so the list has one entry and the width is 1.5,
    // not 9.
    ASSERT_EQ(p.pctm.size(), 1u);
    EXPECT_EQ(p.pctm[0].Width, 1.5f);
    EXPECT_EQ(p.pctm[0].PaintStyle, 1);
    ASSERT_EQ(p.piping.size(), 1u);
    EXPECT_TRUE(p.piping[0].pipe_type.empty());
    EXPECT_TRUE(p.piping[0].pipe_width.empty());
    EXPECT_EQ(p.piping[0].id_connected, std::vector<int>{3});
    ASSERT_EQ(p.fluid.size(), 1u);
    EXPECT_EQ(p.fluid[0].moles, std::vector<float>{2.5f});

    World w;
    // The raw string needs the delimiter j because the craft name ends in a parenthesis followed
    // by a quote, which would close a plain one.
    ASSERT_TRUE(CraftFiles::read(R"j({"SpaceCrafts":[{"id":"x","state":[1],"buildName":"A(1)"}]})j", w, error)) << error;
    EXPECT_EQ(w.SpaceCrafts[0].id, 0);
    EXPECT_EQ(w.SpaceCrafts[0].state, "");
    EXPECT_EQ(w.SpaceCrafts[0].buildName, "A(1)");
}

TEST(CraftFiles, IdsMayBeAnyInt) {
    SavedRocket r;
    std::string error;
    // Both ends of the 32-bit range, zero and negative ids are accepted, and so is a link to an id
    // that no part has.
    ASSERT_TRUE(CraftFiles::read(R"({"Parts":[{"id":0},{"id":-5,"id_connected":[-2147483648]},{"id":2147483647}]})",
                                 r, error))
        << error;
    ASSERT_EQ(r.Parts.size(), 3u);
    EXPECT_EQ(r.Parts[1].id, -5);
    EXPECT_EQ(r.Parts[1].id_connected, std::vector<int>{INT_MIN});
    EXPECT_EQ(r.Parts[2].id, INT_MAX);
}

namespace {

// `reason` is searched for within the message, so it need only be the part that matters. `anyRoot`
// stays false for damage to rocket members, which a world reader skips as unknown.
struct Damaged {
    const char* what;
    std::string text;
    const char* reason; ///< expected in the message
    bool anyRoot;       ///< damage of the text itself, which fails the world reader too
};

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// The huge array starts with one 0 and adds as many as the limit allows, which makes 100001
// elements, one too many. The second nesting case is never closed, so the depth must be reported
// before the end of the text is reached. In the id case an empty part comes first, so the message
// must count to index 1.
std::vector<Damaged> damagedTexts() {
    const std::string good = CraftFiles::write(sampleRocket());
    return {
        {"empty", "", "unexpected end of input", true},
        {"truncated", good.substr(0, good.size() / 2), "unexpected end of input", true},
        {"not JSON", "Rocket: Nose, Tank", "syntax error", true},
        {"root is an array", "[]", "top level: expected an object, found an array", true},
        {"name is a number", R"({"name":5})", "name: expected a string", false},
        {"Parts is an object", R"({"Parts":{}})", "Parts: expected an array", false},
        {"id is text", R"({"Parts":[{},{"id":"one"}]})", "Parts[1].id: expected an integer", false},
        {"id has a fraction", R"({"Parts":[{"id":1.5}]})", "Parts[0].id", false},
        {"id beyond 32 bits", R"({"Parts":[{"id":3000000000}]})", "out of range", false},
        {"pos is an array", R"({"Parts":[{"pos":[1,2,3]}]})", "Parts[0].pos: expected an object", false},
        {"float out of range", R"({"Parts":[{"pos":{"x":1e39}}]})", "Parts[0].pos.x", false},
        {"link is null inside an array", R"({"Parts":[{"id_connected":[1,null]}]})", "Parts[0].id_connected[1]", false},
        {"huge array", "{\"Parts\":[{\"id_connected\":[0" + repeat(",0", CraftFiles::kMaxArrayElements) + "]}]}",
         "more than 100000 elements", true},
        {"deep nesting", repeat("[", 100000) + repeat("]", 100000), "nested deeper", true},
        {"deep nesting in a member", "{\"name\":" + repeat("{\"a\":", 100000), "nested deeper", true},
        {"non-UTF-8 text", "{\"name\":\"R\xff\xfe\"}", "UTF-8", true},
        {"overlong UTF-8", "{\"name\":\"\xc0\xaf\"}", "UTF-8", true},
    };
}

} // namespace

TEST(CraftFiles, DamagedTextGivesAClearErrorAndLeavesTheRecordAlone) {
    for (const Damaged& d : damagedTexts()) {
        SCOPED_TRACE(d.what);
        // The target starts as a full sample, so a reader that cleared or partly filled it before
        // failing would be noticed.
        SavedRocket rocket = sampleRocket();
        std::string error;
        EXPECT_FALSE(CraftFiles::read(d.text, rocket, error));
        EXPECT_NE(error.find(d.reason), std::string::npos) << error;
        EXPECT_TRUE(sameRecord(sampleRocket(), rocket));

        if (d.anyRoot) {
            World world = sampleWorld();
            std::string worldError;
            EXPECT_FALSE(CraftFiles::read(d.text, world, worldError));
            EXPECT_NE(worldError.find(d.reason), std::string::npos) << worldError;
            EXPECT_TRUE(sameRecord(sampleWorld(), world));
        }
    }
}

TEST(CraftFiles, DamagedWorldMembersAreNamed) {
    // In the second case the null trajectory counts as missing and is accepted, so the message
    // must name the velocity instead. The empty array in the third is a wrong type and is refused.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"SpaceCrafts":[{"mass":"heavy"}]})", "SpaceCrafts[0].mass: expected a number"},
        {R"({"SpaceCrafts":[{"trajectory_elements":null,"velocity":{"x":"1"}}]})", "SpaceCrafts[0].velocity.x"},
        {R"({"SpaceCrafts":[{"trajectory_elements":[]}]})", "SpaceCrafts[0].trajectory_elements: expected an object"},
        {R"({"worldName":["DefaultWorld"]})", "worldName: expected a string"},
    };
    for (const auto& [text, reason] : cases) {
        World w;
        std::string error;
        EXPECT_FALSE(CraftFiles::read(text, w, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(CraftFiles, ArraysUpToTheLimitAreRead) {
    std::string text = "{\"Parts\":[{\"id_connected\":[0";
    // Counting starts at 1 because the text already holds the first 0, so the list ends up with
    // exactly the allowed number of elements.
    for (std::size_t i = 1; i < CraftFiles::kMaxArrayElements; ++i) text += ",1";
    // The name contains commas, brackets, an escaped quote and an escaped backslash. None of them
    // may count as list elements or end the string early.
    text += R"(],"name":"\"[,,,],\\"}]})";
    SavedRocket r;
    std::string error;
    ASSERT_TRUE(CraftFiles::read(text, r, error)) << error;
    EXPECT_EQ(r.Parts[0].id_connected.size(), CraftFiles::kMaxArrayElements);
    EXPECT_EQ(r.Parts[0].name, "\"[,,,],\\");
}

TEST(CraftFiles, UnreadableFilesAreNamedInTheError) {
    craft_test::TempFolder folder;
    SavedRocket r;
    std::string error;
    EXPECT_FALSE(CraftFiles::loadFile(folder.path() / "Missing.build", r, error));
    EXPECT_NE(error.find("Missing.build"), std::string::npos) << error;

    const auto damaged = folder.path() / "Damaged.build";
    // This file can be opened but ends in the middle of a member, so parse errors must carry the
    // file name too.
    craft_test::writeFile(damaged, "{\"name\":");
    EXPECT_FALSE(CraftFiles::loadFile(damaged, r, error));
    EXPECT_NE(error.find("Damaged.build"), std::string::npos) << error;

    // Refused by size before a byte is read: a sparse file costs no disk.
    const auto huge = folder.path() / "Huge.build";
    craft_test::writeFile(huge, "");
    // The size is one byte past the limit, the smallest that must be refused.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(CraftFiles::kMaxFileBytes + 1)), 0);
    World w;
    EXPECT_FALSE(CraftFiles::loadFile(huge, w, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;

    // A folder in place of a file must give an error as well.
    EXPECT_FALSE(CraftFiles::loadFile(folder.path(), r, error));
    // Saving does not create missing folders; it fails and names the file.
    EXPECT_FALSE(CraftFiles::saveFile(folder.path() / "no-such-folder" / "a.build", r, error));
    EXPECT_NE(error.find("a.build"), std::string::npos) << error;
}

// Finite extremes read fine as floats and overflow later (a mass of 3.4e38 moles shows as a
// negative number), so readers refuse values that make no physical sense, naming the member.
TEST(CraftFiles, ValuesBeyondPhysicalSenseAreRefusedNamingTheMember) {
    using Edit = std::function<void(SavedRocket&)>;
    // Each edit spoils one value of a fresh sample, and its text is the path the message must
    // contain, in some cases with the value as printed. 3.4e38 still fits in a float, so it is the
    // range check that must stop it and not the number conversion.
    const std::pair<Edit, const char*> builds[] = {
        {[](SavedRocket& r) { r.Parts[1].fluid[0].moles[0] = 3.4e38f; }, "Parts[1].fluid[0].moles[0]: 3.4e+38"},
        {[](SavedRocket& r) { r.Parts[1].fluid[0].moles[2] = -1; }, "Parts[1].fluid[0].moles[2]: -1 is out of range"},
        {[](SavedRocket& r) { r.Parts[1].fluid[0].temperature = -5; }, "Parts[1].fluid[0].temperature"},
        {[](SavedRocket& r) { r.Parts[1].fluid[0].temperature = 1e30f; }, "Parts[1].fluid[0].temperature"},
        {[](SavedRocket& r) { r.Parts[1].pctm[0].Width = -0.5f; }, "Parts[1].pctm[0].Width: -0.5"},
        {[](SavedRocket& r) { r.Parts[1].pctm[0].Height = 1e9f; }, "Parts[1].pctm[0].Height"},
        {[](SavedRocket& r) { r.Parts[0].pos.y = -3e38f; }, "Parts[0].pos.y"},
        {[](SavedRocket& r) { r.Parts[2].rot.z = 1e20f; }, "Parts[2].rot.z"},
    };
    for (const auto& [edit, reason] : builds) {
        SCOPED_TRACE(reason);
        SavedRocket damaged = sampleRocket();
        edit(damaged);
        SavedRocket out = sampleRocket();
        // The target and the damaged record come from the same sample, so without another name an
        // overwritten target would look the same.
        out.name = "untouched";
        std::string error;
        EXPECT_FALSE(CraftFiles::read(CraftFiles::write(damaged), out, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(out.name, "untouched");
    }
    using WorldEdit = std::function<void(World&)>;
    // The same check for worlds. Craft 1 is used once, to show that the index in the message
    // follows the craft.
    const std::pair<WorldEdit, const char*> worlds[] = {
        {[](World& w) { w.SpaceCrafts[0].mass = -1; }, "SpaceCrafts[0].mass"},
        {[](World& w) { w.SpaceCrafts[0].mass = 3.4e38f; }, "SpaceCrafts[0].mass"},
        {[](World& w) { w.SpaceCrafts[1].velocity.x = 4e8f; }, "SpaceCrafts[1].velocity.x: 4e+08"},
        {[](World& w) { w.SpaceCrafts[0].position.z = -1e30f; }, "SpaceCrafts[0].position.z"},
        {[](World& w) { w.SpaceCrafts[0].trajectory_elements.Eccentricity = -0.1f; },
         "SpaceCrafts[0].trajectory_elements.Eccentricity"},
        {[](World& w) { w.SpaceCrafts[0].trajectory_elements.SemiMajorAxis = 3e38f; },
         "SpaceCrafts[0].trajectory_elements.SemiMajorAxis"},
    };
    for (const auto& [edit, reason] : worlds) {
        SCOPED_TRACE(reason);
        World damaged = sampleWorld();
        edit(damaged);
        World out;
        std::string error;
        EXPECT_FALSE(CraftFiles::read(CraftFiles::write(damaged), out, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    // The edges themselves are in range.
    SavedRocket edge = sampleRocket();
    // Zero and the maximum are both allowed. Only two amounts remain beside three formulas, so the
    // reader accepts lists of different lengths.
    edge.Parts[1].fluid[0].moles = {0, ZelvarG::CraftValidator::kMaxMoles};
    edge.Parts[1].fluid[0].temperature = 0;
    edge.Parts[1].pctm[0].Width = 0; // what a missing member reads as
    std::string error;
    // The text is complete before reading begins, so the record it was written from can also be
    // the target.
    EXPECT_TRUE(CraftFiles::read(CraftFiles::write(edge), edge, error)) << error;
}

TEST(CraftFiles, AValidFileFollowedByANulAndGarbageIsRefused) {
    const std::string good = CraftFiles::write(sampleRocket());
    // The NUL is added as a char or with a length, since a plain literal would end before it. The
    // last text is cut after 20 bytes: 13 lead up to the name and 7 fall within its two-byte
    // letters, splitting the fourth. The NUL must be reported ahead of both the broken letter and
    // the missing end.
    for (const std::string& text : {good + '\0' + "garbage", good + std::string(1, '\0'), good.substr(0, 20) + '\0'}) {
        SavedRocket r;
        World w;
        std::string error;
        EXPECT_FALSE(CraftFiles::read(text, r, error));
        EXPECT_NE(error.find("NUL byte"), std::string::npos) << error;
        // The world reader must refuse the text too, although a rocket's members alone would be
        // unknown to it and skipped.
        EXPECT_FALSE(CraftFiles::read(text, w, error));
    }
}
