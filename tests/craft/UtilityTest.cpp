/*
 * Checks the id, section, array and direction helpers on small scenes and designs built by hand.
 * Helpers make tagged parts, crafts and saved designs, and most tests walk a table of cases with
 * expected results. The section search is also held against a plain version of the rule on random
 * graphs and run on a very long chain. Where the platform build allows it, the global allocation
 * operators are replaced by counting ones, so one test can show that a lookup allocates nothing.
 */
#include "craft/Utility.h"

#include "assembly/VABMode.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "flight/PartGravity.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

#include "craft/SectionsByTheRule.h"

using ZelvarG::Parts;
using ZelvarG::PartGravity;
using ZelvarG::SavedRocket;
using ZelvarG::VABMode;
using UtilityOps = ZelvarG::Utility::Utility;
using zelvar::Scene;
using zelvar::SceneObject;
using zelvar::Vec3;

// Counts allocations on this thread, so a test can show that a lookup makes none. Replacing the
// global operators would hide the sanitizers' own checks from every test, so that build goes
// without the count.
#if defined(__SANITIZE_ADDRESS__)
#define ZELVAR_COUNT_ALLOCATIONS 0
#else
// The test that reads the counter is guarded by the same switch, so it still compiles and checks
// its results when the count is off.
#define ZELVAR_COUNT_ALLOCATIONS 1
namespace {
// Each thread has its own count, so allocations made elsewhere in the process cannot disturb a
// measurement.
thread_local long allocationCount = 0;
// malloc(0) may return null, which the callers would take for lack of memory, so an empty request
// asks for one byte.
void* countedAllocation(std::size_t size) {
    ++allocationCount;
    return std::malloc(size ? size : 1);
}
} // namespace
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The replacements belong together: memory from these forms comes from malloc, so the matching
// delete forms must hand it to free. Replacing one side alone would mix two allocators.
void* operator new(std::size_t size) {
    if (void* p = countedAllocation(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = countedAllocation(size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms report failure by returning null, so the result is passed on without a check.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

// The tag and the VABMode component are both needed for the searches to see the object. Ids are
// not checked for repeats, so tests can create duplicates; without a parent the part stands in no
// craft.
SceneObject* makePart(Scene& scene, int id, std::vector<int> links = {}, SceneObject* parent = nullptr) {
    SceneObject* o = scene.createObject("Part" + std::to_string(id), parent);
    o->tag = UtilityOps::kPartTag;
    auto* part = o->addComponent<VABMode>();
    part->id = id;
    part->id_connected = std::move(links);
    return o;
}

// The id that idFindComplex matches as the craft's is the one on PartGravity, not the number in
// the object's name.
SceneObject* makeCraft(Scene& scene, int id) {
    SceneObject* craft = scene.createObject("Craft" + std::to_string(id));
    craft->tag = "SpaceCraft";
    craft->addComponent<PartGravity>()->id = id;
    return craft;
}

// Keeps the entries in the given order, which matters because section numbers and one-sided links
// depend on it.
SavedRocket design(const std::vector<std::pair<int, std::vector<int>>>& entries) {
    SavedRocket r;
    for (const auto& [id, links] : entries) {
        Parts p;
        p.id = id;
        p.id_connected = links;
        r.Parts.push_back(p);
    }
    return r;
}


} // namespace

TEST(Utility, GenerateIdGivesTheSmallestFreeId) {
    struct Case {
        const char* what;
        std::vector<int> ids; // the part being created is among them, usually with id 0
        int expected;
    };
    // A lone part gives 1 whatever it carries: {1} gives 1, although a plain search for a gap
    // would give 2. With more parts the smallest unused positive id wins, so {1, 2, 4, 0} passes
    // over 1 and 2 and gives 3.
    const Case cases[] = {
        {"no part at all", {}, 1},
        {"only the new part", {0}, 1},
        {"only the new part, whatever its id", {5}, 1},
        {"only the new part, already carrying 1", {1}, 1},
        {"a gap is filled", {1, 2, 4, 0}, 3},
        {"1 is free", {2, 3, 0}, 1},
        {"freed id reused, lowest first", {1, 3, 0}, 2},
        {"duplicates block once", {1, 1, 2, 2, 0}, 3},
        {"non-positive ids block nothing", {-1, 0, -7, 1}, 2},
        {"only large ids", {INT_MAX, 0}, 1},
        {"dense run", {3, 1, 2, 5, 4, 0}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        for (int id : c.ids) makePart(scene, id);
        EXPECT_EQ(UtilityOps::generateID(scene), c.expected);
    }
}

TEST(Utility, SearchesSeeOnlyActiveTaggedParts) {
    Scene scene;
    SceneObject* hidden = makePart(scene, 1);
    makePart(scene, 2);
    makePart(scene, 0);
    SceneObject* untagged = makePart(scene, 3);
    untagged->tag = "Untagged";
    SceneObject* noComponent = scene.createObject("Bare");
    // Has the tag but no VABMode, so a search that relied on the tag alone would follow a null
    // component.
    noComponent->tag = UtilityOps::kPartTag;
    SceneObject* doomed = makePart(scene, 4);
    hidden->setActive(false);
    // The destroyed part must vanish from the searches at once; nothing flushes the scene before
    // the checks.
    scene.destroy(doomed);

    // Id 1 is free again because its carrier is inactive, and the parts still visible carry 2 and
    // 0.
    EXPECT_EQ(UtilityOps::generateID(scene), 1);
    EXPECT_EQ(UtilityOps::idFind(1, scene), nullptr);
    EXPECT_EQ(UtilityOps::idFind(3, scene), nullptr);
    EXPECT_EQ(UtilityOps::idFind(4, scene), nullptr);
    ASSERT_NE(UtilityOps::idFind(2, scene), nullptr);
    EXPECT_EQ(UtilityOps::idFind(2, scene)->name, "Part2");
    // The one-pass index sees the same parts as the search.
    const auto index = UtilityOps::idIndex(scene);
    // Id 0 is included: the index has to hold the part with that id too, just as the search finds
    // it. An id absent from the index must match a null from the search.
    for (int id : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(id);
        const auto it = index.find(id);
        EXPECT_EQ(it == index.end() ? nullptr : it->second, UtilityOps::idFind(id, scene));
    }

    // One active part beside the bare object: the single-part rule applies.
    Scene single;
    makePart(single, 9);
    single.createObject("Bare")->tag = UtilityOps::kPartTag;
    EXPECT_EQ(UtilityOps::generateID(single), 1);
}

TEST(Utility, IdFindTakesTheFirstInEnumerationOrder) {
    Scene scene;
    SceneObject* first = makePart(scene, 7);
    makePart(scene, 7);
    EXPECT_EQ(UtilityOps::idFind(7, scene), first);
    EXPECT_EQ(UtilityOps::idFind(8, scene), nullptr);
    // The index must keep the first carrier of an id and not let a later one replace it.
    EXPECT_EQ(UtilityOps::idIndex(scene).at(7), first);
}

TEST(Utility, IdFindComplexMatchesPartAndSpacecraft) {
    Scene scene;
    SceneObject* craftA = makeCraft(scene, 1);
    SceneObject* craftB = makeCraft(scene, 2);
    makePart(scene, 3); // in no spacecraft
    // A parent without PartGravity. This part and the parentless one come before the wanted ones,
    // so a search by part id alone would return the wrong object.
    SceneObject* bare = scene.createObject("NoBody");
    makePart(scene, 3, {}, bare);
    SceneObject* a3 = makePart(scene, 3, {}, craftA);
    SceneObject* b3 = makePart(scene, 3, {}, craftB);
    SceneObject* b3again = makePart(scene, 3, {}, craftB);
    (void)b3again;

    EXPECT_EQ(UtilityOps::idFindComplex(3, 1, scene), a3);
    EXPECT_EQ(UtilityOps::idFindComplex(3, 2, scene), b3);
    EXPECT_EQ(UtilityOps::idFindComplex(3, 9, scene), nullptr);
    EXPECT_EQ(UtilityOps::idFindComplex(4, 1, scene), nullptr);
    // Now both crafts carry id 1 and both hold a part 3; the first in enumeration order still
    // wins.
    craftB->getComponent<PartGravity>()->id = 1;
    EXPECT_EQ(UtilityOps::idFindComplex(3, 1, scene), a3);

#if ZELVAR_COUNT_ALLOCATIONS
    // The results are stored first and compared after the count is read, so that anything the test
    // macros allocate stays out of the measurement.
    const long before = allocationCount;
#endif
    SceneObject* found = UtilityOps::idFindComplex(3, 2, scene);
    SceneObject* missing = UtilityOps::idFindComplex(5, 2, scene);
#if ZELVAR_COUNT_ALLOCATIONS
    EXPECT_EQ(allocationCount, before) << "idFindComplex allocated";
#endif
    EXPECT_EQ(found, nullptr); // craft B now carries id 1
    EXPECT_EQ(missing, nullptr);
}

TEST(Utility, FindSectionsNumbersGroupsByTheirFirstEntry) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::vector<int>>> entries;
        std::vector<int> expected;
    };
    // A part joins a section when it lists an id already in it; being listed is not enough. In the
    // second-pass case 1 seeds, 3 must wait because 2 is not in yet, 2 joins through 1, and the
    // next pass takes 3; 4 is left for section 1. A repeated id is skipped as already assigned and
    // keeps label 0, as in {0, 1, 0}.
    const Case cases[] = {
        {"empty design", {}, {}},
        {"two linked and one alone", {{1, {2}}, {2, {1}}, {3, {}}}, {0, 0, 1}},
        {"A lists B, B lists nothing", {{1, {2}}, {2, {}}}, {0, 1}},
        {"B first: B cannot join, A joins B", {{2, {}}, {1, {2}}}, {0, 0}},
        {"a repeated id is never taken", {{5, {}}, {1, {}}, {1, {}}}, {0, 1, 0}},
        {"repeat of a linked id", {{1, {2}}, {2, {1}}, {2, {1}}, {3, {}}}, {0, 0, 0, 1}},
        {"joins through a part taken earlier in the pass", {{1, {}}, {2, {1}}, {3, {2}}}, {0, 0, 0}},
        {"needs a second pass", {{1, {2}}, {4, {}}, {3, {2}}, {2, {1, 3}}}, {0, 1, 0, 0}},
        {"links to ids nobody carries", {{1, {99}}, {2, {-3}}}, {0, 1}},
        {"zero and negative ids", {{0, {-1}}, {-1, {0}}, {7, {}}}, {0, 0, 1}},
        {"ids at the ends of int", {{INT_MAX, {INT_MIN}}, {INT_MIN, {INT_MAX}}, {0, {INT_MIN}}}, {0, 0, 0}},
        {"self link only", {{1, {1}}, {2, {2}}}, {0, 1}},
        {"three islands", {{1, {}}, {2, {3}}, {3, {2}}, {4, {}}}, {0, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UtilityOps::findSections(design(c.entries)), c.expected);
    }
}

TEST(Utility, FindSectionsFollowsTheRuleOnRandomGraphs) {
    // One-sided links, repeated ids and links to missing ids, mixed at random; every other round
    // spreads the ids far apart, as a hand-edited file may.
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        const int n = static_cast<int>(rng() % 25);
        // Odd rounds multiply ids and links by the same factor, so the graph keeps its shape while
        // the ids lie too far apart for a small table.
        const int spread = round % 2 ? 99991 : 1;
        std::vector<std::pair<int, std::vector<int>>> entries;
        for (int k = 0; k < n; ++k) {
            // Ids run from -1 to n + 1 and links from -2 to n + 1 before spreading. With n up to
            // 24 repeats are common, and a link to -2 never finds a part.
            const int id = (static_cast<int>(rng() % (n + 3)) - 1) * spread;
            std::vector<int> links;
            const int linkCount = static_cast<int>(rng() % 4);
            for (int l = 0; l < linkCount; ++l) links.push_back((static_cast<int>(rng() % (n + 4)) - 2) * spread);
            entries.push_back({id, links});
        }
        const SavedRocket sr = design(entries);
        // Stops at the first difference. The generator has a fixed seed, so the round number is
        // enough to find the same graph again.
        ASSERT_EQ(UtilityOps::findSections(sr), ZelvarG::test::sectionsByTheRule(sr)) << "round " << round;
    }
}

TEST(Utility, FindSectionsOnALongOneSidedChainListedBackwards) {
    // The first part seeds; every other part lists only its neighbour toward the seed and comes
    // before that neighbour in the file, so each pass of the rule takes one part. A hundred
    // thousand of them must still form one section.
    const int n = 100000;
    SavedRocket sr;
    sr.Parts.resize(n);
    sr.Parts[0].id = 1;
    // With n = 4 the ids in file order are 1, 4, 3, 2, linking to nothing, 3, 2 and 1. The first
    // pass takes 1 and 2, the second 3, the third 4.
    for (int i = 1; i < n; ++i) {
        sr.Parts[static_cast<std::size_t>(i)].id = n - i + 1;
        sr.Parts[static_cast<std::size_t>(i)].id_connected = {n - i};
    }
    // One unlinked part at the end must get section 1, so an answer of zeros throughout does not
    // pass.
    sr.Parts.push_back({});
    sr.Parts.back().id = n + 1;
    std::vector<int> expected(n + 1, 0);
    expected.back() = 1;
    EXPECT_EQ(UtilityOps::findSections(sr), expected);
}

TEST(Utility, FindConnectedTransformsGivesTheRestOfTheSection) {
    Scene scene;
    SceneObject* p1 = makePart(scene, 1, {2});
    SceneObject* p2 = makePart(scene, 2, {1, 3});
    SceneObject* p3 = makePart(scene, 3, {2});
    SceneObject* lone = makePart(scene, 4);
    (void)lone;
    // The part asked for is left out and the others come in scene order.
    EXPECT_EQ(UtilityOps::FindConnectedTransforms(2, scene), (std::vector<SceneObject*>{p1, p3}));
    EXPECT_EQ(UtilityOps::FindConnectedTransforms(3, scene), (std::vector<SceneObject*>{p1, p2}));
    EXPECT_TRUE(UtilityOps::FindConnectedTransforms(4, scene).empty());
    EXPECT_TRUE(UtilityOps::FindConnectedTransforms(42, scene).empty());

    // A deactivated part no longer holds the section together.
    p2->setActive(false);
    // Part 1 still lists 2, but no active part carries that id, so the link leads nowhere.
    EXPECT_TRUE(UtilityOps::FindConnectedTransforms(1, scene).empty());
}

TEST(Utility, FindConnectedTransformsWithRepeatedIds) {
    // The section is that of the last part with the id; each member comes back as idFind gives
    // it, so the first carrier of a repeated id stands for every carrier.
    Scene scene;
    // The third part repeats id 1 and keeps label 0, the same as the section of a and b. Asking
    // for 1 starts from that third part and returns a and b. Asking for 2 leaves a and the third
    // part, and both are looked up by id 1, which gives a twice.
    SceneObject* a = makePart(scene, 1, {2});
    SceneObject* b = makePart(scene, 2, {1});
    makePart(scene, 1);
    EXPECT_EQ(UtilityOps::FindConnectedTransforms(1, scene), (std::vector<SceneObject*>{a, b}));
    EXPECT_EQ(UtilityOps::FindConnectedTransforms(2, scene), (std::vector<SceneObject*>{a, a}));
}

TEST(Utility, FormsWithoutASceneSearchTheActiveScene) {
    // Without an active scene the forms below must answer as for an empty one: the first id is 1
    // and the searches find nothing.
    zelvar::SceneManager::resetStatics();
    EXPECT_EQ(UtilityOps::generateID(), 1);
    EXPECT_EQ(UtilityOps::idFind(1), nullptr);
    EXPECT_EQ(UtilityOps::idFindComplex(1, 1), nullptr);
    EXPECT_TRUE(UtilityOps::FindConnectedTransforms(1).empty());

    // The function fills the scene when loadScene runs, so the calls after it work on these two
    // parts in craft 6.
    zelvar::SceneManager::registerScene("UtilityTest", [](Scene& scene) {
        SceneObject* craft = makeCraft(scene, 6);
        makePart(scene, 1, {2}, craft);
        makePart(scene, 2, {1}, craft);
    });
    ASSERT_TRUE(zelvar::SceneManager::loadScene("UtilityTest"));
    EXPECT_EQ(UtilityOps::generateID(), 3);
    ASSERT_NE(UtilityOps::idFind(2), nullptr);
    EXPECT_EQ(UtilityOps::idFind(2)->name, "Part2");
    EXPECT_EQ(UtilityOps::idFindComplex(1, 6), UtilityOps::idFind(1));
    EXPECT_EQ(UtilityOps::FindConnectedTransforms(1), std::vector<SceneObject*>{UtilityOps::idFind(2)});
    // Drops the registered and loaded scene so that it does not remain active for later tests.
    zelvar::SceneManager::resetStatics();
}

TEST(Utility, RemoveFromArrayDropsEveryOccurrence) {
    struct Case {
        std::vector<int> input;
        int remove;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{3, 5, 3}, 3, {5}},
        {{3, 5, 3}, 7, {3, 5, 3}},
        {{}, 1, {}},
        {{4, 4}, 4, {}},
        {{0, -1, 0, 2}, 0, {-1, 2}},
    };
    for (const auto& [input, remove, expected] : cases) {
        // The copy shows that the input is left as it was and the result is a new vector.
        // Remaining values keep their order: {0, -1, 0, 2} without 0 is {-1, 2}.
        const std::vector<int> copy = input;
        EXPECT_EQ(UtilityOps::RemoveFromArray(input, remove), expected);
        EXPECT_EQ(input, copy);
    }
}

TEST(Utility, DirectionVectorsBuildAFrameAroundTheAxis) {
    const float h = std::sqrt(0.5f);
    struct Case {
        Vec3 axis, side, up, forward;
    };
    // Forward is the axis at unit length, up is world up with its part along forward removed, and
    // side is forward cross up. For (1, 1, 0) forward is (h, h, 0), up becomes (-0.5, 0.5, 0) and
    // then (-h, h, 0), and side is (0, 0, 1). A vertical axis leaves nothing of world up, so up
    // falls on the z axis instead. A zero or tiny axis gives a zero forward with the side and up
    // of +z.
    const Case cases[] = {
        {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {{1e-6f, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 5}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{2, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{0, 3, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 1, 0}, {0, 0, 1}, {-h, h, 0}, {h, h, 0}},
    };
    const auto near = [](Vec3 a, Vec3 b) {
        return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f;
    };
    for (const Case& c : cases) {
        const auto f = UtilityOps::DirectionVectors(c.axis);
        SCOPED_TRACE(testing::Message() << "axis " << c.axis.x << " " << c.axis.y << " " << c.axis.z);
        EXPECT_TRUE(near(f[0], c.side)) << f[0].x << " " << f[0].y << " " << f[0].z;
        EXPECT_TRUE(near(f[1], c.up)) << f[1].x << " " << f[1].y << " " << f[1].z;
        EXPECT_TRUE(near(f[2], c.forward));
    }

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-10, 10);
    for (int i = 0; i < 200; ++i) {
        const Vec3 axis(u(rng), u(rng), u(rng));
        // Very short axes are left out, since near zero forward is no longer a unit vector and the
        // length check would not hold.
        if (axis.magnitude() < 0.1f) continue;
        const auto f = UtilityOps::DirectionVectors(axis);
        for (const Vec3& v : f) EXPECT_NEAR(v.magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(Vec3::dot(f[0], f[1]), 0.0f, 1e-5f);
        EXPECT_NEAR(Vec3::dot(f[0], f[2]), 0.0f, 1e-5f);
        EXPECT_NEAR(Vec3::dot(f[1], f[2]), 0.0f, 1e-5f);
        // Up may lie level, as it does for a vertical axis, but must not point downward.
        EXPECT_GE(f[1].y, 0.0f);
    }
}
