// zelvar-tool validate, sections and describe, run as the player runs them.
#include "app/ToolRunner.h"
#include "craft/CraftFiles.h"
#include "craft/CraftTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sys/wait.h>

using craft_test::readFile;
using craft_test::writeFile;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

using tool_test::ToolRun;

// True only when the first newline is also the last character, so "a\n" passes while "", "a" and
// "a\nb\n" fail. The empty test has to come first because back() on an empty string is undefined.
bool oneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// Pastes `name` and `links` in unescaped, so `links` must already be the text of a JSON array:
// part("Nose", 1, "[2]") gives {"name":"Nose","id":1,"id_connected":[2]}.
std::string part(const char* name, int id, const char* links) {
    return std::string("{\"name\":\"") + name + "\",\"id\":" + std::to_string(id) + ",\"id_connected\":" + links + "}";
}

// Wraps ready-made part objects in a craft that is called "Test" whatever its file is called;
// SectionsAndDescribe relies on that name. An empty list gives "Parts":[].
std::string build(const std::vector<std::string>& parts) {
    std::string text = "{\"name\":\"Test\",\"Parts\":[";
    // The comma goes in front of each part but the first, so none trails at the end, which strict
    // JSON would refuse.
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "," : "") + parts[i];
    return text + "]}";
}

// GoogleTest constructs a new fixture for each TEST_F, so no two tests share a `folder` object and
// the order of the tests does not matter.
class ToolCraft : public ::testing::Test {
protected:
    // Returns the path inside `folder` as well as writing the file, so that a test can pass it to
    // the tool and compare it with what the tool prints back.
    fs::path file(const std::string& name, const std::string& text) {
        const fs::path p = folder.path() / name;
        writeFile(p, text);
        return p;
    }
    craft_test::TempFolder folder;
};

} // namespace

// Links here are all mutual (1 with 2, 2 with 3). The fourth part has a negative id and no links
// at all, and both count as valid.
TEST_F(ToolCraft, ValidateAcceptsAGoodFile) {
    const fs::path good = file("Good.build", build({part("Nose", 1, "[2]"), part("Tank", 2, "[1,3]"),
                                                    part("Engine", 3, "[2]"), part("Probe", -4, "[]")}));
    const ToolRun run = tool_test::runTool({"validate", good.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    // Success must leave the error stream silent; the whole answer is the JSON on standard output.
    EXPECT_EQ(run.err, "");
    // The report is const, so reading an absent member would not quietly create a null one:
    // "error" has to be there, holding null, when nothing is wrong.
    const Json report = Json::parse(run.out);
    EXPECT_EQ(report["file"], good.string());
    EXPECT_EQ(report["kind"], "build");
    EXPECT_EQ(report["valid"], true);
    EXPECT_TRUE(report["error"].is_null());
    EXPECT_EQ(report["problems"], Json::array());
}

// Each of these files fails while being read, so the expected reason sits in the report's "error"
// member and not in its "problems" list.
TEST_F(ToolCraft, ValidateRefusesDamagedFilesWithTheReason) {
    // The "truncated" case drops the last seven characters, `:[1]}]}`, so its input stops right
    // after the key "id_connected".
    const std::string good = build({part("Nose", 1, "[2]"), part("Tank", 2, "[1]")});
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 7), "unexpected end of input"},
        {"not JSON", "<rocket/>", "syntax error"},
        {"wrong types", R"({"Parts":[{"id":"1"}]})", "Parts[0].id: expected an integer"},
        {"huge array", "{\"Parts\":[" + [] {
             // One zero before the loop and 200000 from it make 200001 elements, twice the 100000
             // that the expected message names.
             std::string s = "0";
             for (int i = 0; i < 200000; ++i) s += ",0";
             return s;
         }() + "]}", "more than 100000 elements"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "nested deeper"},
        {"non-UTF-8", "{\"name\":\"\xff\xfe\",\"Parts\":[]}", "UTF-8"},
        {"empty file", "", "unexpected end of input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, and some contain a space ("not JSON.build"); that
        // works because runTool quotes each argument for the shell.
        const fs::path p = file(std::string(c.name) + ".build", c.text);
        const ToolRun run = tool_test::runTool({"validate", p.string()});
        EXPECT_EQ(run.code, 1);
        // Even a huge or binary input must not spill over into a second line of error text.
        EXPECT_TRUE(oneLine(run.err)) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // Only the last component of the path is looked for, so the message may print the file
        // with or without its folder.
        EXPECT_NE(run.err.find(p.filename().string()), std::string::npos) << run.err;
        // A refused file still gets a complete JSON report on standard output, next to exit code 1
        // and the line on the error stream. Both channels must carry the same reason.
        const Json report = Json::parse(run.out);
        EXPECT_EQ(report["valid"], false);
        EXPECT_NE(report["error"].get<std::string>().find(c.reason), std::string::npos);
    }
    // A file that does not exist ends with code 1 like an unreadable one; code 2 is kept for wrong
    // usage.
    const ToolRun missing = tool_test::runTool({"validate", (folder.path() / "nothing.build").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(oneLine(missing.err));
}

// These files parse well; only the ids and links between their parts are at fault. Such faults go
// into "problems", yet still give code 1 and a single error line.
TEST_F(ToolCraft, ValidateReportsGraphFaultsWithTheirParts) {
    const struct {
        const char* name;
        std::string text;
        const char* problem;
        // Zero-based position in "Parts", not the part's id. With ids 1, 2, 1 the duplicate is
        // blamed on the later part, at index 2.
        std::size_t index;
        const char* partName;
        int link; // 0: no link member expected
    } cases[] = {
        {"duplicate ids", build({part("A", 1, "[]"), part("B", 2, "[]"), part("C", 1, "[]")}), "duplicate-id", 2, "C", 0},
        {"dangling link", build({part("A", 1, "[]"), part("B", 2, "[7]")}), "dangling-link", 1, "B", 7},
        {"self link", build({part("A", 1, "[1]")}), "self-link", 0, "A", 1},
        {"one-sided link", build({part("A", 1, "[]"), part("B", 2, "[1]")}), "one-sided-link", 1, "B", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = file(std::string(c.name) + ".build", c.text);
        const ToolRun run = tool_test::runTool({"validate", p.string()});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(oneLine(run.err)) << run.err;
        const Json report = Json::parse(run.out);
        EXPECT_EQ(report["valid"], false);
        // One fault must give exactly one entry: the link to the absent id 7 may not be listed a
        // second time as one-sided, nor may a self link. The assertion also guards the [0] below.
        ASSERT_EQ(report["problems"].size(), 1u) << report.dump(2);
        const Json& problem = report["problems"][0];
        EXPECT_EQ(problem["problem"], c.problem);
        EXPECT_EQ(problem["index"], c.index);
        EXPECT_EQ(problem["part"], c.partName);
        // Zero can stand for "no link" because no case here links to a part with id 0. A duplicate
        // id concerns no link, so that member must be absent rather than null or 0.
        if (c.link) EXPECT_EQ(problem["link"], c.link);
        else EXPECT_FALSE(problem.contains("link"));
        EXPECT_NE(problem["message"].get<std::string>().find(c.partName), std::string::npos);
    }
}

TEST_F(ToolCraft, ValidateChecksAWorldAndTheBuildFilesBesideIt) {
    const fs::path worldDir = folder.path() / "DefaultWorld";
    // Probe(1) is sound. In Lander(2) part A names B but B does not name A, which gives the
    // one-sided link expected below.
    writeFile(worldDir / "SpaceCrafts" / "Probe(1).build", build({part("A", 1, "[2]"), part("B", 2, "[1]")}));
    writeFile(worldDir / "SpaceCrafts" / "Lander(2).build", build({part("A", 1, "[2]"), part("B", 2, "[]")}));
    // The raw string needs its own delimiter `j`, since a name such as "Probe(1)" contains the
    // `)"` that would end a plain one.
    writeFile(worldDir / "World.info", R"j({"worldName":"DefaultWorld","SpaceCrafts":[
        {"buildName":"Probe(1)"},{"buildName":"Lander(2)"},{"buildName":"Gone(3)"},{"buildName":"Probe(1)"},
        {"buildName":"../x"}]})j");
    // Only the world file is named on the command line; the tool finds the craft files itself, in
    // the SpaceCrafts folder next to it.
    const ToolRun run = tool_test::runTool({"validate", (worldDir / "World.info").string()});
    EXPECT_EQ(run.code, 1);
    const Json report = Json::parse(run.out);
    EXPECT_EQ(report["kind"], "world");
    EXPECT_EQ(report["buildFilesChecked"], true);
    std::vector<std::string> found;
    for (const auto& p : report["problems"]) found.push_back(p["problem"].get<std::string>() + " " + p["spacecraft"].get<std::string>());
    // The order is part of the check: faults in the names come first, then faults of the build
    // files in the order the world lists them. The unsafe name ../x is not also reported as a
    // missing file.
    EXPECT_EQ(found, (std::vector<std::string>{"duplicate-build-name Probe(1)", "unsafe-build-name ../x",
                                               "one-sided-link Lander(2)", "missing-build-file Gone(3)"}));

    // A good world whose build files are elsewhere is checked on its own.
    const fs::path lone = file("Lone.info", R"j({"worldName":"Lone","SpaceCrafts":[{"buildName":"A(1)"}]})j");
    const ToolRun alone = tool_test::runTool({"validate", lone.string()});
    EXPECT_EQ(alone.code, 0) << alone.err;
    EXPECT_EQ(Json::parse(alone.out)["buildFilesChecked"], false);

    // A wrongly typed member makes the world unreadable, and the error gives the path to it, with
    // a zero-based index.
    const fs::path badWorld = file("Bad.info", R"({"SpaceCrafts":[{"mass":"x"}]})");
    const ToolRun bad = tool_test::runTool({"validate", badWorld.string()});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("SpaceCrafts[0].mass"), std::string::npos) << bad.err;
}

TEST_F(ToolCraft, SectionsAndDescribe) {
    // Part 4 links to part 3 but not the other way round. Both commands accept that and still join
    // the two, so a link from either side is enough to put parts in one section: {1, 2} and {3,
    // 4}.
    const fs::path p = file("Two stages.build", build({part("Nose", 1, "[2]"), part("Tank", 2, "[1]"), part("Debris", 3, "[]"),
                                                       part("Tank", 4, "[3]")}));
    const ToolRun sections = tool_test::runTool({"sections", p.string()});
    EXPECT_EQ(sections.code, 0) << sections.err;
    // Compared as raw text, which fixes the member order, the two-space indent and one array
    // element per line, besides the values.
    EXPECT_EQ(sections.out, "{\n  \"file\": \"" + p.string() +
                                "\",\n  \"sections\": [\n    0,\n    0,\n    1,\n    1\n  ],\n  \"sectionCount\": 2\n}\n");

    const ToolRun describe = tool_test::runTool({"describe", p.string()});
    EXPECT_EQ(describe.code, 0) << describe.err;
    const Json d = Json::parse(describe.out);
    // An ordered_json iterates in the order of the text, so this list pins the order in which
    // describe prints its members, not just their presence.
    std::vector<std::string> keys;
    for (const auto& [k, v] : d.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "name", "partCount", "parts", "sections", "sectionCount", "masses",
                                              "volumes", "dryMass", "propellantMass", "totalMass", "volume",
                                              "unknownParts"}));
    EXPECT_EQ(d["name"], "Test");
    EXPECT_EQ(d["partCount"], 4);
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its commas.
    EXPECT_EQ(d["parts"], (Json{"Nose", "Tank", "Debris", "Tank"}));
    EXPECT_EQ(d["sections"], (Json{0, 0, 1, 1}));
    // None of these names is in the catalogue: each is made, and weighed, as the fallback part.
    EXPECT_EQ(d["unknownParts"], (Json{"Nose", "Tank", "Debris", "Tank"}));
    // Four fallback parts of 120 each add up to the total of 480 checked next.
    EXPECT_EQ(d["masses"], (Json{120.0, 120.0, 120.0, 120.0}));
    EXPECT_EQ(d["totalMass"], 480.0);
    // A second run on the same file must give the same bytes.
    EXPECT_EQ(tool_test::runTool({"describe", p.string()}).out, describe.out);

    // A craft without parts is no error for describe: it answers with empty arrays and zero
    // counts.
    const fs::path empty = file("Empty.build", "{\"name\":\"Nothing\",\"Parts\":[]}");
    const Json e = Json::parse(tool_test::runTool({"describe", empty.string()}).out);
    EXPECT_EQ(e["partCount"], 0);
    EXPECT_EQ(e["sections"], Json::array());
    EXPECT_EQ(e["sectionCount"], 0);
}

TEST_F(ToolCraft, SectionsAndDescribeRefuseWhatTheyCannotRead) {
    const fs::path damaged = file("Damaged.build", "{\"Parts\":[{\"id\":");
    // A sound world file, but not a craft: these two commands must refuse it just as they refuse
    // damaged or absent files.
    const fs::path world = file("World.info", R"({"worldName":"DefaultWorld","SpaceCrafts":[]})");
    for (const char* command : {"sections", "describe"}) {
        SCOPED_TRACE(command);
        for (const fs::path& p : {damaged, world, folder.path() / "missing.build"}) {
            const ToolRun run = tool_test::runTool({command, p.string()});
            EXPECT_EQ(run.code, 1);
            // Unlike validate, these commands print nothing on standard output when they fail.
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(oneLine(run.err)) << run.err;
            // rfind with position 0 can match only at the very start, so this tests that the line
            // begins with the program and command names.
            EXPECT_EQ(run.err.rfind(std::string("zelvar-tool ") + command + ": ", 0), 0u) << run.err;
        }
        const ToolRun usage = tool_test::runTool({command});
        EXPECT_EQ(usage.code, 2);
        EXPECT_TRUE(oneLine(usage.err));
    }
    // validate takes one file; a second is a usage error, whether or not the files exist.
    EXPECT_EQ(tool_test::runTool({"validate", "a", "b"}).code, 2);
}

// validate and describe refuse what the game refuses, and never answer with a number that
// stands for an overflow.
TEST_F(ToolCraft, ValidateAndDescribeAgreeWithTheGameOnRangesSizesAndTrailingBytes) {
    // Both arguments are pasted between array brackets, so an empty string gives an empty array,
    // as in the "no size at all" case.
    const auto tank = [](const std::string& pctm, const std::string& fluid) {
        return std::string(R"({"name":"Test","Parts":[{"name":"C Fuel Tank","id":1,"id_connected":[],"pctm":[)") +
               pctm + R"(],"fluid":[)" + fluid + "]}]}";
    };
    const std::string goodFluid = R"({"chemical_formula":["CH4"],"moles":[100],"temperature":300})";
    const std::string goodSize = R"({"Width":0.625,"Height":1.5,"PaintStyle":0})";
    // Each case spoils one thing in an otherwise good tank. The 3.4e38 moles would still fit a
    // 32-bit float (largest about 3.4028e38), so the refusal comes from a range limit and not from
    // the conversion. The NUL is appended as a one-character string because a literal would end
    // there.
    const struct {
        const char* what;
        std::string text;
        const char* reason; // in the error (an unreadable file) or the first problem
        bool readable;
    } cases[] = {
        {"absurd moles", tank(goodSize, R"({"chemical_formula":["CH4"],"moles":[3.4e38],"temperature":300})"),
         "Parts[0].fluid[0].moles[0]: 3.4e+38 is out of range", false},
        {"negative size", tank(R"({"Width":-1,"Height":1.5,"PaintStyle":0})", goodFluid), "Parts[0].pctm[0].Width",
         false},
        {"zero size of a resizable part", tank(R"({"Width":0,"Height":1.5,"PaintStyle":0})", goodFluid),
         "size-not-positive", true},
        {"no size at all", tank("", goodFluid), "missing-size-and-paint", true},
        {"unknown paint", tank(R"({"Width":1,"Height":1.5,"PaintStyle":99})", goodFluid), "unknown-paint", true},
        {"NUL and garbage", tank(goodSize, goodFluid) + std::string(1, '\0') + "garbage", "NUL byte", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path p = file("Case.build", c.text);
        const ToolRun run = tool_test::runTool({"validate", p.string()});
        EXPECT_EQ(run.code, 1) << run.out;
        const Json report = Json::parse(run.out);
        EXPECT_EQ(report["valid"], false);
        // A readable file has its fault listed under "problems"; an unreadable one has it in
        // "error", and then describe must refuse the file for the same reason.
        if (c.readable) {
            ASSERT_FALSE(report["problems"].empty());
            EXPECT_EQ(report["problems"][0]["problem"], c.reason);
            EXPECT_EQ(report["problems"][0]["part"], "C Fuel Tank");
        } else {
            EXPECT_NE(report["error"].get<std::string>().find(c.reason), std::string::npos) << report.dump();
            const ToolRun describe = tool_test::runTool({"describe", p.string()});
            EXPECT_EQ(describe.code, 1);
            EXPECT_NE(describe.err.find(c.reason), std::string::npos) << describe.err;
        }
    }
    // The control: with both good pieces the same tank passes, so the refusals above come from the
    // piece that was changed.
    const fs::path good = file("Good.build", tank(goodSize, goodFluid));
    EXPECT_EQ(tool_test::runTool({"validate", good.string()}).code, 0);
    EXPECT_EQ(tool_test::runTool({"describe", good.string()}).code, 0);
}
