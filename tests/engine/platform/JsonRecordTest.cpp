#include "engine/platform/JsonRecord.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/TestFolder.h"
#include "engine/platform/Utf8.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

using namespace zelvar;
using zelvar::test::TestFolder;

namespace {

struct Inner {
    std::string label;
    int count = 0;
    ZELVAR_FIELDS(label, count)
    bool operator==(const Inner&) const = default;
};

struct Everything {
    bool flag = false;
    int number = 0;
    std::int64_t big = 0;
    std::uint32_t mask = 0;
    float ratio = 0;
    double precise = 0;
    std::string text;
    Vec2 v2;
    Vec3 v3;
    Quat q;
    Rgba colour;
    Inner inner;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
    std::vector<bool> bits;
    std::vector<Inner> inners;
    std::vector<std::vector<int>> grid;
    std::vector<Vec3> points;
    std::map<std::string, float> table;
    std::map<std::string, Inner> named;
    JsonRecord::Json extra;
    ZELVAR_FIELDS(flag, number, big, mask, ratio, precise, text, v2, v3, q, colour, inner, ints, floats, strings,
                  bits, inners, grid, points, table, named, extra)
};

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Vec3's own == is approximate; a round trip must be exact to the bit.
void expectSame(Vec3 a, Vec3 b) {
    EXPECT_EQ(bits(a.x), bits(b.x));
    EXPECT_EQ(bits(a.y), bits(b.y));
    EXPECT_EQ(bits(a.z), bits(b.z));
}

void expectSame(const Everything& a, const Everything& b) {
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(bits(a.ratio), bits(b.ratio));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.precise), std::bit_cast<std::uint64_t>(b.precise));
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(bits(a.v2.x), bits(b.v2.x));
    EXPECT_EQ(bits(a.v2.y), bits(b.v2.y));
    expectSame(a.v3, b.v3);
    EXPECT_EQ(bits(a.q.x), bits(b.q.x));
    EXPECT_EQ(bits(a.q.w), bits(b.q.w));
    EXPECT_EQ(bits(a.colour.r), bits(b.colour.r));
    EXPECT_EQ(bits(a.colour.a), bits(b.colour.a));
    EXPECT_EQ(a.inner, b.inner);
    EXPECT_EQ(a.ints, b.ints);
    ASSERT_EQ(a.floats.size(), b.floats.size());
    for (std::size_t i = 0; i < a.floats.size(); ++i) EXPECT_EQ(bits(a.floats[i]), bits(b.floats[i])) << i;
    EXPECT_EQ(a.strings, b.strings);
    EXPECT_EQ(a.bits, b.bits);
    EXPECT_EQ(a.inners, b.inners);
    EXPECT_EQ(a.grid, b.grid);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) expectSame(a.points[i], b.points[i]);
    EXPECT_EQ(a.table, b.table);
    EXPECT_EQ(a.named, b.named);
    EXPECT_EQ(a.extra, b.extra);
}

Everything filled() {
    Everything e;
    e.flag = true;
    e.number = -2147483647 - 1;
    e.big = 9007199254740993; // not representable as a double
    e.mask = 4294967295u;
    e.ratio = 0.1f;
    e.precise = 0.1;
    e.text = "Ракета \"quoted\" \\ tab\t newline\n \x01 火箭";
    e.v2 = {1.5f, -2.25f};
    e.v3 = {1e-7f, -0.0f, 3.4028235e38f};
    e.q = {0.1f, 0.2f, 0.3f, 0.9f};
    e.colour = {1.0f, 0.5f, 0.25f, 0.0f};
    e.inner = {"inside", 42};
    e.ints = {1, -2, 3};
    e.floats = {300.0f, 1.17549435e-38f, 1e-45f, -123456.789f};
    e.strings = {"", "a", "\xE7\x81\xAB"};
    e.bits = {true, false, true};
    e.inners = {{"one", 1}, {}, {"three", 3}};
    e.grid = {{}, {1}, {2, 3}};
    e.points = {{1, 2, 3}, {}};
    e.table = {{"b", 2.5f}, {"a", -1.0f}};
    e.named = {{"first", {"x", 1}}};
    e.extra = JsonRecord::Json::parse(R"({"free": [1, "two", {"three": null}]})");
    return e;
}

struct PCustomizeLike {
    float Width = 0;
    float Height = 0;
    int PaintStyle = 0;
    ZELVAR_FIELDS(Width, Height, PaintStyle)
};

struct PartsLike {
    std::string name;
    int id = 0;
    std::vector<int> id_connected;
    Vec3 pos;
    std::vector<PCustomizeLike> pctm;
    std::vector<float> moles;
    float temperature = 300.0f;
    ZELVAR_FIELDS(name, id, id_connected, pos, pctm, moles, temperature)
};

struct DesignLike {
    std::string name;
    std::vector<PartsLike> Parts;
    ZELVAR_FIELDS(name, Parts)
};

struct Defaults {
    std::string worldName = "DefaultWorld";
    float temperature = 300.0f;
    int count = 7;
    Vec3 at{1, 2, 3};
    Inner inner{"kept", 5};
    std::vector<int> list{4, 5};
    ZELVAR_FIELDS(worldName, temperature, count, at, inner, list)
};

struct Floats {
    std::vector<float> values;
    ZELVAR_FIELDS(values)
};

struct Wide {
    int f01 = 1, f02 = 2, f03 = 3, f04 = 4, f05 = 5, f06 = 6, f07 = 7, f08 = 8, f09 = 9, f10 = 10;
    int f11 = 11, f12 = 12, f13 = 13, f14 = 14, f15 = 15, f16 = 16, f17 = 17, f18 = 18, f19 = 19, f20 = 20;
    int f21 = 21, f22 = 22, f23 = 23, f24 = 24, f25 = 25, f26 = 26, f27 = 27, f28 = 28, f29 = 29, f30 = 30;
    int f31 = 31, f32 = 32, f33 = 33, f34 = 34, f35 = 35, f36 = 36, f37 = 37, f38 = 38, f39 = 39, f40 = 40;
    int f41 = 41, f42 = 42, f43 = 43, f44 = 44, f45 = 45;
    ZELVAR_FIELDS(f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19,
                  f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38,
                  f39, f40, f41, f42, f43, f44, f45)
};

} // namespace

namespace elsewhere {
struct Foreign {
    int a = 0;
    std::string b;
};
ZELVAR_FIELDS_EXTERNAL(Foreign, a, b)
} // namespace elsewhere

TEST(JsonRecord, EverySupportedTypeRoundTrips) {
    const Everything original = filled();
    const std::string text = JsonRecord::write(original);
    EXPECT_TRUE(Utf8::isValid(text));
    Everything back;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(text, back, error)) << error;
    expectSame(original, back);
    EXPECT_EQ(JsonRecord::write(back), text);

    Everything fromTree;
    ASSERT_TRUE(JsonRecord::fromJson(JsonRecord::toJson(original), fromTree, error)) << error;
    expectSame(original, fromTree);
}

TEST(JsonRecord, WrittenTextIsExact) {
    DesignLike design;
    design.name = "Mk1";
    PartsLike capsule;
    capsule.name = "Capsule";
    capsule.id = 1;
    capsule.id_connected = {2};
    capsule.pos = {0.1f, 300.0f, -1.5f};
    capsule.pctm = {{1e-7f, 3.4028235e38f, 2}};
    PartsLike tank;
    tank.id = 2;
    tank.moles = {16777216.0f, 1e20f};
    design.Parts = {capsule, tank};

    const char* expected = R"({
  "name": "Mk1",
  "Parts": [
    {
      "name": "Capsule",
      "id": 1,
      "id_connected": [
        2
      ],
      "pos": {
        "x": 0.1,
        "y": 300.0,
        "z": -1.5
      },
      "pctm": [
        {
          "Width": 1e-07,
          "Height": 3.4028235e+38,
          "PaintStyle": 2
        }
      ],
      "moles": [],
      "temperature": 300.0
    },
    {
      "name": "",
      "id": 2,
      "id_connected": [],
      "pos": {
        "x": 0.0,
        "y": 0.0,
        "z": 0.0
      },
      "pctm": [],
      "moles": [
        16777216.0,
        1e+20
      ],
      "temperature": 300.0
    }
  ]
}
)";
    EXPECT_EQ(JsonRecord::write(design), expected);
    EXPECT_EQ(JsonRecord::write(DesignLike{}), "{\n  \"name\": \"\",\n  \"Parts\": []\n}\n");
}

TEST(JsonRecord, PrinterMatchesNlohmannApartFromNumbers) {
    const auto tree = JsonRecord::Json::parse(R"({"s": "q\"b\\s/\b\f\n\r\t\u0001\u001f\u007f é 火", "e": [], "o": {},
        "n": [null, true, false, -5, 18446744073709551615, {"deep": [[{}]]}], "": ""})");
    EXPECT_EQ(JsonRecord::dump(tree), tree.dump(2) + "\n");
}

TEST(JsonRecord, FloatsUseTheShortestTextAndRoundTrip) {
    std::mt19937 random(12345);
    Floats floats;
    while (floats.values.size() < 100000) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(f)) floats.values.push_back(f);
    }
    floats.values.insert(floats.values.end(), {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                               std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                               std::numeric_limits<float>::min(), 16777217.0f, 0.3f});

    const std::string text = JsonRecord::write(floats);
    Floats back;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(text, back, error)) << error;
    ASSERT_EQ(back.values.size(), floats.values.size());
    for (std::size_t i = 0; i < floats.values.size(); ++i)
        ASSERT_EQ(bits(back.values[i]), bits(floats.values[i])) << floats.values[i];

    // Each element line holds the float's own shortest text (plus ".0" when it has no mark of a fraction).
    std::size_t line = text.find("[\n") + 2;
    for (float f : floats.values) {
        char shortest[32];
        std::string expected(shortest, std::to_chars(shortest, shortest + sizeof shortest, f).ptr);
        if (expected.find_first_of(".e") == std::string::npos) expected += ".0";
        const std::size_t start = text.find_first_not_of(' ', line);
        const std::size_t end = text.find_first_of(",\n", start);
        ASSERT_EQ(text.substr(start, end - start), expected);
        line = text.find('\n', end) + 1;
    }
}

TEST(JsonRecord, NonFiniteFloatsAreWrittenAsZeroWithAWarning) {
    std::vector<std::string> warnings;
    Log::setSink([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Warning) warnings.emplace_back(message);
    });
    PCustomizeLike record{std::nanf(""), std::numeric_limits<float>::infinity(), 1};
    const std::string text = JsonRecord::write(record);
    Log::setSink({});
    EXPECT_EQ(text, "{\n  \"Width\": 0.0,\n  \"Height\": 0.0,\n  \"PaintStyle\": 1\n}\n");
    EXPECT_EQ(warnings.size(), 2u);
}

TEST(JsonRecord, InvalidUtf8InStringsIsReplacedOnWrite) {
    Inner record{"ok \xFF\xFE end \xE7\x81", 1};
    const std::string text = JsonRecord::write(record);
    EXPECT_TRUE(Utf8::isValid(text));
    Inner back;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(text, back, error)) << error;
    EXPECT_EQ(back.label.substr(0, 3), "ok ");
    EXPECT_NE(back.label.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(JsonRecord, ReadsByKeyIgnoringOrderAndUnknownMembers) {
    const char* text = R"({
      "unknown": {"nested": [1, 2, {"x": []}]},
      "Parts": [
        {"temperature": 12.5, "pos": {"z": 3, "y": 2, "x": 1, "w": 9}, "id": 4, "pctm": [{"PaintStyle": 1},
         {"PaintStyle": 2}], "extra": null, "name": "Tank"}
      ],
      "name": "Reordered",
      "more": "ignored"
    })";
    DesignLike design;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(text, design, error)) << error;
    EXPECT_EQ(design.name, "Reordered");
    ASSERT_EQ(design.Parts.size(), 1u);
    const PartsLike& part = design.Parts[0];
    EXPECT_EQ(part.name, "Tank");
    EXPECT_EQ(part.id, 4);
    expectSame(part.pos, Vec3{1, 2, 3});
    EXPECT_EQ(part.temperature, 12.5f);
    ASSERT_EQ(part.pctm.size(), 2u);
    EXPECT_EQ(part.pctm[1].PaintStyle, 2);
    EXPECT_TRUE(part.id_connected.empty());
}

TEST(JsonRecord, MissingAndNullMembersKeepDefaults) {
    const std::string texts[] = {
        "{}",
        R"({"worldName": null, "temperature": null, "count": null, "at": null, "inner": null, "list": null})",
        R"({"inner": {}, "at": {}})",
    };
    for (const auto& text : texts) {
        Defaults record;
        std::string error;
        ASSERT_TRUE(JsonRecord::read(text, record, error)) << text << ": " << error;
        EXPECT_EQ(record.worldName, "DefaultWorld") << text;
        EXPECT_EQ(record.temperature, 300.0f);
        EXPECT_EQ(record.count, 7);
        expectSame(record.at, Vec3{1, 2, 3});
        EXPECT_EQ(record.inner, (Inner{"kept", 5}));
        EXPECT_EQ(record.list, (std::vector<int>{4, 5}));
    }
    Defaults partial;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(R"({"inner": {"count": 9}, "at": {"y": -1}, "list": []})", partial, error));
    EXPECT_EQ(partial.inner, (Inner{"kept", 9}));
    expectSame(partial.at, Vec3{1, -1, 3});
    EXPECT_TRUE(partial.list.empty());
}

TEST(JsonRecord, ReadStartsFromAFreshRecordAndFailureLeavesOutAlone) {
    Defaults out;
    out.count = 99;
    out.list = {1, 2, 3, 4};
    std::string error;
    ASSERT_TRUE(JsonRecord::read(R"({"worldName": "Other"})", out, error));
    EXPECT_EQ(out.worldName, "Other");
    EXPECT_EQ(out.count, 7);
    EXPECT_EQ(out.list, (std::vector<int>{4, 5}));

    out.count = 99;
    EXPECT_FALSE(JsonRecord::read(R"({"worldName": "Bad", "count": "x"})", out, error));
    EXPECT_EQ(out.worldName, "Other");
    EXPECT_EQ(out.count, 99);
}

TEST(JsonRecord, NumberConversionsThatAreAccepted) {
    const std::pair<std::string, Everything (*)()> cases[] = {
        {R"({"number": 2.0})", [] { Everything e; e.number = 2; return e; }},
        {R"({"number": -2147483648})", [] { Everything e; e.number = -2147483647 - 1; return e; }},
        {R"({"number": 1e2})", [] { Everything e; e.number = 100; return e; }},
        {R"({"ratio": 3})", [] { Everything e; e.ratio = 3; return e; }},
        {R"({"ratio": 3.4028235677973362e38})", [] { Everything e; e.ratio = std::numeric_limits<float>::max(); return e; }},
        {R"({"big": -9223372036854775808})", [] { Everything e; e.big = std::numeric_limits<std::int64_t>::min(); return e; }},
        {R"({"mask": 4294967295.0})", [] { Everything e; e.mask = 4294967295u; return e; }},
        {R"({"precise": 18446744073709551615})", [] { Everything e; e.precise = 18446744073709551615.0; return e; }},
        {"\xEF\xBB\xBF{\"text\": \"bom\"}", [] { Everything e; e.text = "bom"; return e; }},
        {"{\"text\": \"" + std::string(2000, '[') + "\"}", [] { Everything e; e.text = std::string(2000, '['); return e; }},
        {R"({"extra": )" + std::string(511, '[') + std::string(511, ']') + "}",
         [] { Everything e; e.extra = JsonRecord::Json::parse(std::string(511, '[') + std::string(511, ']')); return e; }},
    };
    for (const auto& [text, make] : cases) {
        Everything record;
        std::string error;
        ASSERT_TRUE(JsonRecord::read(text, record, error)) << text.substr(0, 60) << ": " << error;
        expectSame(record, make());
    }
}

TEST(JsonRecord, DamagedTextsFailWithAMessage) {
    struct Case {
        std::string text;
        std::string fragment;
    };
    const Case cases[] = {
        {"", "line 1, column 1"},
        {"   \n  ", "line 2"},
        {R"({"number": 1, "ints": [1, 2)", "unexpected end of input"},
        {"not json", "syntax error"},
        {R"({"number": 1} trailing)", "syntax error"},
        {R"({"number": 1,})", "syntax error"},
        {"42", "top level: expected an object, found a number"},
        {"[]", "top level: expected an object, found an array"},
        {"null", "top level: expected an object, found null"},
        {R"("text")", "top level: expected an object, found a string"},
        {R"({"number": "7"})", "number: expected an integer, found a string"},
        {R"({"number": 2.5})", "number: expected an integer, found 2.5"},
        {R"({"number": 3000000000})", "number: 3000000000 is out of range for a 32-bit integer"},
        {R"({"number": -2147483649})", "out of range for a 32-bit integer"},
        {R"({"number": 2147483648.0})", "out of range"},
        {R"({"big": 9223372036854775808})", "out of range for a 64-bit integer"},
        {R"({"big": 9.3e18})", "out of range for a 64-bit integer"},
        {R"({"mask": -1})", "mask: -1 is out of range for an unsigned 32-bit integer"},
        {R"({"flag": 1})", "flag: expected true or false, found a number"},
        {R"({"ratio": "0.5"})", "ratio: expected a number, found a string"},
        {R"({"ratio": 1e39})", "ratio: 1e+39 is out of range for a 32-bit float"},
        {R"({"precise": 1e400})", "overflow"},
        {R"({"text": 5})", "text: expected a string, found a number"},
        {R"({"v3": [1, 2, 3]})", "v3: expected an object, found an array"},
        {R"({"v3": {"x": 1, "y": "a"}})", "v3.y: expected a number, found a string"},
        {R"({"inner": {"count": {}}})", "inner.count: expected an integer, found an object"},
        {R"({"ints": {}})", "ints: expected an array, found an object"},
        {R"({"ints": [1, null]})", "ints[1]: expected an integer, found null"},
        {R"({"inners": [{}, {}, {"label": true}]})", "inners[2].label: expected a string, found a boolean"},
        {R"({"grid": [[1], [2, "x"]]})", "grid[1][1]: expected an integer, found a string"},
        {R"({"points": [{"z": 1}, {"x": false}]})", "points[1].x: expected a number, found a boolean"},
        {R"({"table": {"a": 1, "b": "c"}})", "table.b: expected a number, found a string"},
        {R"({"named": {"k": {"count": 1.5}}})", "named.k.count: expected an integer, found 1.5"},
        {R"({"named": []})", "named: expected an object, found an array"},
        {R"({"bits": [true, 0]})", "bits[1]: expected true or false"},
        {std::string(100000, '['), "nested deeper than 512"},
        {std::string(100000, '{'), "nested deeper than 512"},
        {R"({"extra": )" + std::string(512, '[') + std::string(512, ']') + "}", "nested deeper than 512"},
        {"{\"text\": \"\xFF\"}", "UTF-8"},
        {"{\"text\": \"a\xC0\xAF\"}", "UTF-8"},
        {"{\"text\": \"\xED\xA0\x80\"}", "UTF-8"},
        {"\xFE\xFF{}", "syntax error"},
        {std::string("{\"text\": \"a\0b\"}", 15), "a NUL byte at byte 12"},
        {std::string("{\"number\": 1}\0trailing garbage", 30), "a NUL byte at byte 14"},
        {R"({"text": "\ud800"})", "surrogate"},
    };
    for (const auto& c : cases) {
        Everything record = filled();
        std::string error;
        EXPECT_FALSE(JsonRecord::read(c.text, record, error)) << c.text.substr(0, 60);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text.substr(0, 60) << " gave: " << error;
        EXPECT_TRUE(Utf8::isValid(error)) << error;
        expectSame(record, filled());
    }
}

TEST(JsonRecord, ExternalFieldListsAndManyFields) {
    elsewhere::Foreign foreign{3, "three"};
    const std::string text = JsonRecord::write(foreign);
    EXPECT_EQ(text, "{\n  \"a\": 3,\n  \"b\": \"three\"\n}\n");
    elsewhere::Foreign back;
    std::string error;
    ASSERT_TRUE(JsonRecord::read(text, back, error)) << error;
    EXPECT_EQ(back.a, 3);
    EXPECT_EQ(back.b, "three");

    const auto tree = JsonRecord::toJson(Wide{});
    ASSERT_EQ(tree.size(), 45u);
    int expected = 1;
    for (const auto& [key, value] : tree.items()) {
        EXPECT_EQ(key, (expected < 10 ? "f0" : "f") + std::to_string(expected));
        EXPECT_EQ(value, expected);
        ++expected;
    }
    Wide wide;
    ASSERT_TRUE(JsonRecord::read(R"({"f45": -45, "f01": -1})", wide, error)) << error;
    EXPECT_EQ(wide.f45, -45);
    EXPECT_EQ(wide.f01, -1);
    EXPECT_EQ(wide.f20, 20);
}

TEST(JsonRecord, SaveAndLoadFiles) {
    TestFolder folder;
    const auto path = folder / "x.build";
    std::string error;
    ASSERT_TRUE(JsonRecord::saveFile(path, filled(), error)) << error;
    EXPECT_EQ(Files::readText(path), JsonRecord::write(filled()));
    Everything back;
    ASSERT_TRUE(JsonRecord::loadFile(path, back, error)) << error;
    expectSame(back, filled());

    EXPECT_FALSE(JsonRecord::loadFile(folder / "missing.build", back, error));
    EXPECT_NE(error.find("missing.build"), std::string::npos) << error;

    ASSERT_TRUE(Files::writeTextAtomic(path, R"({"ints": [1, "x"]})"));
    EXPECT_FALSE(JsonRecord::loadFile(path, back, error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find("ints[1]"), std::string::npos) << error;

    EXPECT_FALSE(JsonRecord::saveFile(folder / "no" / "such" / "x.build", filled(), error));
    EXPECT_NE(error.find("x.build"), std::string::npos) << error;
}

TEST(JsonRecord, ReadIntoKeepsFieldsTheTextDoesNotName) {
    Inner target{"kept", 7};
    std::string error;
    JsonRecord::Json j;
    ASSERT_TRUE(JsonRecord::parse(R"({"count": 3, "unknown": 1})", j, error));
    ASSERT_TRUE(JsonRecord::readInto(j, target, error)) << error;
    EXPECT_EQ(target, (Inner{"kept", 3}));
    ASSERT_TRUE(JsonRecord::parse(R"({"label": 5})", j, error));
    EXPECT_FALSE(JsonRecord::readInto(j, target, error));
    EXPECT_NE(error.find("label"), std::string::npos) << error;
}
