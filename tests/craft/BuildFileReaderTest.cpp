// The direct build-file reader must read exactly what the general reader reads, and leave every
// text it is unsure of (and every error) to it.
#include "craft/BuildFileReader.h"
#include "craft/CraftFiles.h"
#include "craft/CraftValidator.h"
#include "craft/CraftTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using ZelvarG::BuildFileReader;
using ZelvarG::CraftFiles;
using ZelvarG::SavedRocket;

/// What the general reader makes of `text`: a record, or its error.
bool generalRead(const std::string& text, SavedRocket& out, std::string& error) {
    // The && stops at the first failing step, so `error` holds the message of the parse or of the
    // conversion. The conversion also refuses values out of range, which the direct reader lets
    // through.
    CraftFiles::Json json;
    return CraftFiles::parse(text, json, error) && CraftFiles::fromJson(json, out, error);
}

// Paint, piping and fluid get at most one entry per part, because the readers keep only the first
// and a second would make the round trip unequal. The link to 3 names no part here, since links
// need not resolve.
SavedRocket sample() {
    SavedRocket r;
    r.name = "Mk2 \xe7\x81\xab\xe7\xae\xad"; // with CJK letters
    ZelvarG::Parts tank;
    tank.name = "C Fuel Tank";
    tank.id = 2;
    tank.id_connected = {1, 3};
    tank.pos = {-1.5e-3f, 2.7f, 1e4f};
    tank.rot = {0, 270, 359.99f};
    tank.pctm.push_back({0.625f, 1.5f, 2});
    ZelvarG::Piping piping;
    piping.originPipeEnd_id = {1, 0, 0, 0};
    piping.originPipeEnd_pipemanager_id = {0, 0, 0, 0};
    piping.id_connected = {3};
    tank.piping.push_back(piping);
    tank.fluid.push_back({{"C", "O2"}, {368.1554f, 1e-7f}, 90.2f});
    ZelvarG::Parts engine;
    engine.name = "Lifter Engine";
    engine.id = 1;
    engine.id_connected = {2};
    engine.piping.push_back({});
    engine.piping[0].endPipeOrigin_id = {3};
    r.Parts = {tank, engine};
    return r;
}

TEST(BuildFileReader, ReadsWhatTheWriterWritesAsTheGeneralReaderDoes) {
    const std::string text = CraftFiles::write(sample());
    SavedRocket direct, general;
    std::string error;
    ASSERT_TRUE(BuildFileReader::read(text, direct));
    ASSERT_TRUE(generalRead(text, general, error)) << error << "\n" << text;
    EXPECT_TRUE(craft_test::sameRecord(direct, general));
    // Comparing with the source as well catches a mistake that both readers share.
    EXPECT_TRUE(craft_test::sameRecord(direct, sample()));
}

TEST(BuildFileReader, AgreesWithTheGeneralReaderOnUnusualAndDamagedTexts) {
    // The object is left open, without its closing brace, so that a case can append further
    // members to the same part.
    const std::string part = R"("name": "Tank", "id": 2, "id_connected": [1])";
    struct Case {
        const char* what;
        std::string text;
        bool direct; // whether the direct reader takes it
    };
    // `direct` says who reads the text, not whether it is valid: an escaped quote in a name is
    // fine JSON yet left to the general reader, while moles of -5 are taken here and refused later
    // by range. The NUL case passes its length, 15, because the 13 characters of the object are
    // followed by the NUL and a brace; without it the string would end at 13.
    const Case cases[] = {
        {"members in another order, unknown and null members",
         R"({"Parts": [{"zz": {"a": [1, {"b": null}], "c": "\u00e9"}, "id": 7, "pos": null, "name": "X",)"
         R"( "rot": {"y": 90, "w": true}}], "extra": [[], {}], "name": "N"})",
         false}, // the escape in an unknown member is left to the general reader
        {"unknown members without escapes",
         R"({"Parts": [{"zz": {"a": [1, {"b": null}], "c": "e"}, "id": 7, "pos": null, "name": "X",)"
         R"( "rot": {"y": 90, "w": true}}], "extra": [[], {}], "name": "N"})",
         true},
        {"only the first paint, pipe and contents entry counts",
         "{\"Parts\": [{" + part +
             R"(, "pctm": [{"Width": 1, "Height": 2.5e0, "PaintStyle": 3}, "not a paint"],)"
             R"( "piping": [{"pipe_type": ["x"], "pipe_width": {"y": 1}, "id_connected": [4]}, 5],)"
             R"( "fluid": [{"moles": [1E2], "temperature": -0.0}, null]}]})",
         true},
        {"whole numbers written as decimals", "{\"Parts\": [{\"id\": 3.0, \"id_connected\": [-0, 1e1]}]}", true},
        {"a float past the largest rounds to it", "{\"Parts\": [{\"pos\": {\"x\": 3.4028235e38}}]}", true},
        {"a float far past the largest", "{\"Parts\": [{\"pos\": {\"x\": 1e39}}]}", false},
        {"a number too large for a double", "{\"Parts\": [{\"pos\": {\"x\": 1e400}}]}", false},
        {"an id out of range", "{\"Parts\": [{\"id\": 3000000000}]}", false},
        {"an id that is not whole", "{\"Parts\": [{\"id\": 1.5}]}", false},
        {"a null in a list", "{\"Parts\": [{\"id_connected\": [1, null]}]}", false},
        {"a string where a number belongs", "{\"Parts\": [{\"id\": \"1\"}]}", false},
        {"an escape in a name", R"({"name": "say \"hi\"", "Parts": []})", false},
        {"a repeated member", "{\"Parts\": [{\"id\": 1, \"id\": 2}]}", false},
        {"invalid UTF-8", "{\"name\": \"\xc3\x28\", \"Parts\": []}", false},
        {"a control character in a string", "{\"name\": \"a\tb\", \"Parts\": []}", false},
        {"cut short", "{\"Parts\": [{\"id\": 1}", false},
        {"text after the value", "{\"Parts\": []} x", false},
        {"a NUL after the value", std::string("{\"Parts\": []}\0{", 15), false},
        {"not an object", "[1, 2]", false},
        {"empty", "", false},
        {"a leading zero", "{\"Parts\": [{\"id\": 01}]}", false},
        {"a trailing comma", "{\"Parts\": [{\"id\": 1},]}", false},
        {"nesting deeper than the direct reader goes",
         "{\"Parts\": [], \"deep\": " + std::string(80, '[') + std::string(80, ']') + "}", false},
        {"contents out of range for the validator", "{\"Parts\": [{\"fluid\": [{\"moles\": [-5]}]}]}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedRocket direct;
        EXPECT_EQ(BuildFileReader::read(c.text, direct), c.direct);
        SavedRocket viaFiles, general;
        std::string filesError, generalError;
        const bool filesOk = CraftFiles::read(c.text, viaFiles, filesError);
        // Both must agree on success before records or messages can be compared. A failure here
        // leaves the whole test, so later cases do not run.
        ASSERT_EQ(filesOk, generalRead(c.text, general, generalError));
        if (filesOk) {
            EXPECT_TRUE(craft_test::sameRecord(viaFiles, general));
            // When the direct reader refused the text, `direct` holds nothing to rely on and is
            // not looked at.
            if (c.direct) {
                EXPECT_TRUE(craft_test::sameRecord(direct, general));
            }
        } else {
            // A refused text must give the same message by either route, even where the direct
            // reader had taken it, as with the moles of -5.
            EXPECT_EQ(filesError, generalError);
        }
    }
}

TEST(BuildFileReader, MutatedFilesAreReadTheSameOrLeftToTheGeneralReader) {
    // Bytes of a written file flipped, dropped, doubled or replaced by JSON punctuation.
    const std::string seed = CraftFiles::write(sample());
    // The double backslash followed by 0 is a backslash and the digit zero, not a NUL. The index
    // below is taken modulo sizeof minus one, 17, which leaves out the terminating NUL.
    const char punctuation[] = "{}[],:\"\\0-.eE nul";
    // A fixed seed gives the same 4000 texts in every run, so a failure can be repeated.
    std::mt19937 random(7);
    int taken = 0, agreed = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seed;
        const int edits = 1 + int(random() % 3);
        // The position is taken modulo the text's size, which must not be zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
            case 0: text[at] = char(random() % 256); break;
            case 1: text.erase(at, 1); break;
            case 2: text.insert(at, 1, text[at]); break;
            default: text[at] = punctuation[random() % (sizeof punctuation - 1)]; break;
            }
        }
        SavedRocket direct, general;
        std::string error;
        const bool generalOk = generalRead(text, general, error);
        if (!BuildFileReader::read(text, direct)) continue;
        ++taken;
        std::string range;
        // The direct reader does not check ranges, so a record the validator refuses is the one
        // disagreement allowed. Such a round counts as taken but not as agreed.
        if (!generalOk) {
            EXPECT_TRUE(ZelvarG::CraftValidator::outOfRange(direct, range)) << error << "\n" << text;
            continue;
        }
        ASSERT_TRUE(craft_test::sameRecord(direct, general)) << text;
        ++agreed;
    }
    // Most single edits land in a number or a name and still read: the direct path was tried.
    EXPECT_GT(taken, 400);
    // Without these lower bounds, a direct reader that refused everything would pass. This one
    // counts only rounds whose records were really compared, and asks for more than a tenth of
    // them.
    EXPECT_GT(agreed, 400);
}

} // namespace
