/*
 * Checks which names are accepted as file names and what is said about those that are not. The
 * first test runs a table of names through the check and compares the verdicts; the second looks
 * for a telling word in the text written to the reason argument. Names are held in std::string as
 * plain bytes, so the tables can include broken UTF-8 and an embedded zero byte.
 */
#include "engine/platform/SafeFileName.h"

#include <gtest/gtest.h>

using namespace zelvar;

TEST(SafeFileName, Table) {
    struct Case {
        std::string name;
        bool ok;
    };
    // Neighbouring rows mark the borders: 200 bytes pass and 201 do not; com1 is refused while
    // COM10 and LPT pass. A device name is refused with an ending too, as in con.txt, but CONOUT$x
    // passes because the device name is only its beginning. Some literals are split after a hex
    // escape because the escape takes in each hex digit that follows, such as the d of dliub.
    const Case cases[] = {
        {"Rocket 1", true},
        {"\xD0\xA0\xD0\xB0\xD0\xBA\xD0\xB5\xD1\x82\xD0\xB0", true}, // Ракета
        {"\xE7\x81\xAB\xE7\xAE\xAD", true},                         // 火箭
        {"My-Rocket_(2)", true},
        {"Mk#3, the best!", true},
        {"v1.2", true},
        {"a", true},
        {"..x", false},
        {"conveyor", true},
        {"COM10", true},
        {"LPT", true},
        {std::string(200, 'r'), true},

        {"", false},
        {"  ", false},
        {"\xE3\x80\x80", false}, // ideographic space alone
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"CON", false},
        {"con.txt", false},
        {"nul", false},
        {"Aux", false},
        {"com1", false},
        {"LPT9.build", false},
        {"CON .txt", false},
        {"CONIN$", false},
        {"conout$.build", false},
        {"Conin$ ", false},
        {"CONIN", true},
        {"CONOUT$x", true},
        // Text-direction controls make a name show as something it is not.
        {"evil\xE2\x80\xAE" "dliub", false}, // U+202E right-to-left override
        {"a\xE2\x80\xAA" "b", false},        // U+202A embedding
        {"a\xE2\x81\xA6" "b", false},        // U+2066 isolate
        {"a\xE2\x81\xA9" "b", false},        // U+2069 pop isolate
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true}, // Hebrew letters are fine
        {std::string(300, 'r'), false},
        {std::string(201, 'r'), false},
        {"tab\there", false},
        {"line\nbreak", false},
        {std::string("nul\0byte", 8), false},
        {"del\x7f", false},
        {"c1\xC2\x85", false}, // U+0085, a C1 control
        {" leading", false},
        {"trailing ", false},
        {"trailing.", false},
        {".hidden", false},
        {"a:b", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"\xFF\xFE", false},         // not UTF-8
        {"\xC0\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xE7\x81", false},         // cut short
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each name starts with an empty reason; text left by an
        // earlier name would satisfy the check below.
        std::string reason;
        EXPECT_EQ(SafeFileName::check(c.name, &reason), c.ok) << '"' << c.name << "\" " << reason;
        if (!c.ok) {
            EXPECT_FALSE(reason.empty()) << c.name;
        }
    }
}

TEST(SafeFileName, ReasonsSayWhatIsWrong) {
    // Three spaces count as empty, while " x" is refused for its space.
    const std::pair<std::string, std::string> cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {std::string(300, 'x'), "too long"},
        {"a/b", "/"},
        {"CON", "reserved"},
        {" x", "space"},
        {"x.", "dot"},
        {"\xFF", "not valid text"},
        {"a\x01", "control"},
        {"CONOUT$", "reserved"},
        {"a\xE2\x80\xAE" "b", "text-direction"},
    };
    for (const auto& [name, fragment] : cases) {
        std::string reason;
        EXPECT_FALSE(SafeFileName::check(name, &reason));
        EXPECT_NE(reason.find(fragment), std::string::npos) << name << ": " << reason;
    }
    EXPECT_FALSE(SafeFileName::check("a/b")) << "the reason is optional";
}
