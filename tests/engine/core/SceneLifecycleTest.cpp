/*
 * Drives a scene through real frames and checks which hooks, timers, tasks and queries respond, in
 * what order and in which frame. Recorder components write each hook call to a shared log, which
 * the tests clear between steps so that each comparison covers one stretch of time. Creation,
 * activation and enabling act at once, whereas start waits for a frame and destruction is
 * completed at the end of one. With the fixture's 0.02 s frames, most timing expectations can be
 * worked out by counting frames from zero.
 */
#include "CoreFixture.h"
#include <functional>

using namespace zelvar;
using Log_ = std::vector<std::string>;

TEST_F(CoreTest, LifecycleOrderWithinFrames) {
    Log_& log = events;
    auto* o = scene->createObject("A");
    o->addComponent<Recorder>("a", &log);
    // awake and onEnable come at once; start waits for the first frame.
    EXPECT_EQ(log, (Log_{"a.awake", "a.onEnable"}));
    log.clear();
    frames(1); // a 0.02 s frame holds exactly one fixed step
    EXPECT_EQ(log, (Log_{"a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
    log.clear();
    scene->destroy(o);
    EXPECT_TRUE(log.empty()) << "destroy is deferred";
    frames(1);
    EXPECT_EQ(log, (Log_{"a.onDisable", "a.onDestroy"})) << "a doomed object gets no more updates";
}

// Frame time that does not fill a whole fixed step is carried over. With steps of 0.02 s, the
// first 0.05 s frame runs two and leaves 0.01 s; the second has 0.06 s and runs three. Four frames
// make 0.2 s, hence ten steps.
TEST_F(CoreTest, FixedStepsFollowTheAccumulator) {
    Log_& log = events;
    scene->createObject("A")->addComponent<Recorder>("a", &log);
    Time::forcedFrameTime = 0.05f; // 2.5 steps a frame
    int fixedCounts[4] = {};
    for (int f = 0; f < 4; ++f) {
        log.clear();
        frames(1);
        fixedCounts[f] = int(std::count(log.begin(), log.end(), "a.fixedUpdate"));
        ASSERT_EQ(log.back(), "a.lateUpdate");
    }
    EXPECT_EQ(fixedCounts[0] + fixedCounts[1] + fixedCounts[2] + fixedCounts[3], 10);
    EXPECT_EQ(fixedCounts[0], 2);
    EXPECT_EQ(fixedCounts[1], 3);
}

TEST_F(CoreTest, InactiveObjectDefersAwakeUntilActivated) {
    Log_& log = events;
    auto* parent = scene->createObject("P");
    auto* child = scene->createObject("C", parent);
    parent->setActive(false);
    // The object's own flag is still on, but its parent is inactive, so even awake is held back.
    child->addComponent<Recorder>("c", &log);
    frames(2);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    EXPECT_EQ(log, (Log_{"c.awake", "c.onEnable"}));
    frames(1);
    // The log was not cleared after activation, so entries 0 and 1 are awake and onEnable, and
    // start comes third.
    EXPECT_EQ(log[2], "c.start");
    log.clear();
    parent->setActive(false);
    EXPECT_EQ(log, (Log_{"c.onDisable"}));
    log.clear();
    frames(1);
    EXPECT_TRUE(log.empty()) << "nothing runs below an inactive object";
}

TEST_F(CoreTest, DisabledComponentSkipsUpdatesAndStart) {
    Log_& log = events;
    auto* r = scene->createObject("A")->addComponent<Recorder>("a", &log);
    r->setEnabled(false);
    // Drops the hooks logged while adding and disabling the component, leaving only what the
    // frames themselves would call.
    log.clear();
    frames(2);
    EXPECT_TRUE(log.empty());
    r->setEnabled(true);
    frames(1);
    // Enabling calls onEnable at once; start, which was never run while the component was
    // disabled, follows in the next frame ahead of the updates.
    EXPECT_EQ(log, (Log_{"a.onEnable", "a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST_F(CoreTest, RefGoesFalseOnlyAfterTheFrameEnds) {
    auto* o = scene->createObject("A");
    auto* c = o->addComponent<Recorder>();
    Ref<SceneObject> ro = o;
    Ref<Recorder> rc = c;
    Ref<SceneObject> copy = ro;
    scene->destroy(o);
    EXPECT_TRUE(ro) << "still there until the end of the frame";
    EXPECT_EQ(scene->find("A"), nullptr) << "but no longer found";
    frames(1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(copy);
    // A new object reusing the slot must not revive old refs.
    auto* n = scene->createObject("B");
    EXPECT_FALSE(ro);
    EXPECT_TRUE(Ref<SceneObject>(n));
}

// Destruction goes down the tree from an object, but not up from a component: the object that held
// the component stays and can still be found.
TEST_F(CoreTest, DestroyingAParentTakesItsChildrenAndDestroyingAComponentKeepsTheObject) {
    auto* p = scene->createObject("P");
    auto* c = scene->createObject("C", p);
    Ref<SceneObject> rc = c;
    auto* keep = scene->createObject("K");
    auto* comp = keep->addComponent<Recorder>();
    Ref<Recorder> rcomp = comp;
    scene->destroy(p);
    scene->destroy(comp);
    frames(1);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rcomp);
    EXPECT_EQ(keep->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(scene->find("K"), keep);
}

TEST_F(CoreTest, ComponentsAddedDuringUpdateStartBeforeTheirFirstUpdate) {
    Log_& log = events;
    struct Spawner : Component {
        Log_* log = nullptr;
        bool done = false;
        void update() override {
            if (done) return;
            done = true;
            // This creates an object while the scene is running its updates. The new component
            // awakes immediately but must not join the pass in progress: its start and first fixed
            // step come in the next frame.
            object()->scene()->createObject("late")->addComponent<Recorder>("late", log);
            object()->scene()->destroy(object()); // also safe mid-iteration
        }
    };
    scene->createObject("S")->addComponent<Spawner>()->log = &log;
    frames(1);
    EXPECT_EQ(log, (Log_{"late.awake", "late.onEnable"}));
    frames(1);
    EXPECT_EQ(log[2], "late.start");
    EXPECT_EQ(log[3], "late.fixedUpdate");
}

TEST_F(CoreTest, QueriesSeeActiveObjectsInCreationOrder) {
    std::vector<SceneObject*> made;
    for (int i = 0; i < 6; ++i) {
        // Odd numbers become children of n0 and even ones are roots, so creation order differs
        // from a walk down the tree: n2 is created before n3, which sits below n0.
        auto* o = scene->createObject("n" + std::to_string(i), i % 2 ? made[0] : nullptr);
        o->tag = "RocketPart";
        made.push_back(o);
    }
    made[2]->setActive(false);
    auto all = scene->findAllWithTag("RocketPart");
    EXPECT_EQ(all, (std::vector<SceneObject*>{made[0], made[1], made[3], made[4], made[5]}));
    // The second argument includes inactive objects, which brings n2 back into the result.
    EXPECT_EQ(scene->findAllWithTag("RocketPart", true).size(), 6u);
    EXPECT_EQ(scene->findWithTag("RocketPart"), made[0]);
    EXPECT_EQ(scene->find("n2"), nullptr);
    EXPECT_EQ(scene->find("n3"), made[3]);
    EXPECT_EQ(scene->find("n0/n3"), made[3]);
    // Re-parenting does not change the enumeration order.
    made[5]->setParent(nullptr);
    // n1 now hangs below n4, which was created after it, yet n1 must still come first in the
    // results.
    made[1]->setParent(made[4]);
    EXPECT_EQ(scene->findAllWithTag("RocketPart"), all);
    made[0]->setActive(false); // takes its children n3 and n5? n5 is a root now
    // n0 takes only n3 with it, since n1 has moved to n4 and n5 is a root. n2 was already
    // inactive.
    EXPECT_EQ(scene->findAllWithTag("RocketPart"), (std::vector<SceneObject*>{made[1], made[4], made[5]}));
}

TEST_F(CoreTest, InvokeFiresAfterScaledTimeAndNotAfterDestroy) {
    struct Timer : Component {};
    auto* keep = scene->createObject("T")->addComponent<Timer>();
    auto* doomed = scene->createObject("D")->addComponent<Timer>();
    std::vector<std::pair<std::string, int64_t>> fired;
    keep->invoke(0.1, [&] { fired.emplace_back("keep", Time::frameCount); });
    keep->invoke(0.0, [&] { fired.emplace_back("zero", Time::frameCount); });
    doomed->invoke(0.05, [&] { fired.emplace_back("doomed", Time::frameCount); });
    EXPECT_TRUE(keep->isInvoking());
    // The owner is destroyed before its 0.05 s are up, so its call is dropped although that time
    // passes later in the test.
    scene->destroy(doomed->object());
    frames(1);
    EXPECT_EQ(fired, (decltype(fired){{"zero", 1}}));
    frames(3);
    EXPECT_EQ(fired.size(), 1u) << "0.08 s have passed";
    frames(1);
    // Five frames of 0.02 s make the 0.1 s delay. The call with no delay did not run inside invoke
    // but in frame 1.
    EXPECT_EQ(fired.back(), (std::pair<std::string, int64_t>{"keep", 5}));
    EXPECT_FALSE(keep->isInvoking());
    // cancelInvoke drops pending calls; time scale slows invokes.
    keep->invoke(0.04, [&] { fired.emplace_back("cancelled", 0); });
    keep->cancelInvoke();
    Time::timeScale = 0.5f;
    keep->invoke(0.04, [&] { fired.emplace_back("slow", Time::frameCount); });
    // At half speed each frame adds 0.01 s, so three frames reach 0.03 s and the fourth reaches
    // the 0.04 s delay. The count of two is the zero and keep calls.
    frames(3);
    EXPECT_EQ(fired.size(), 2u);
    frames(1);
    EXPECT_EQ(fired.back().first, "slow");
}

namespace {
// Notes the frame number each time it runs and -1 when it ends. The suspended task holds the
// vector by reference, so the vector must live until the task has run for the last time.
Task countFrames(std::vector<int64_t>& seen, int n) {
    for (int i = 0; i < n; ++i) {
        seen.push_back(Time::frameCount);
        co_await nextFrame();
    }
    seen.push_back(-1);
}
Task waitThenChild(std::vector<int64_t>& seen) {
    co_await waitSeconds(0.1);
    seen.push_back(100 + Time::frameCount);
    // The child runs at once up to its own first await, so its first entry falls in the same frame
    // as the one just above.
    co_await countFrames(seen, 2);
    seen.push_back(200 + Time::frameCount);
}
} // namespace

TEST_F(CoreTest, TasksResumeOncePerFrame) {
    struct Host : Component {};
    auto* h = scene->createObject("H")->addComponent<Host>();
    std::vector<int64_t> seen;
    h->startTask(countFrames(seen, 3));
    EXPECT_EQ(seen, (std::vector<int64_t>{0})) << "runs at once up to its first await";
    frames(1);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1}));
    frames(2);
    // The third frame resumes the task after its last await, so the loop ends and only -1 is
    // added.
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2, -1}));

    seen.clear();
    h->startTask(waitThenChild(seen));
    // The task began in frame 3, so these frames end at frame 7 with 0.08 s passed, short of the
    // 0.1 s wait.
    frames(4);
    EXPECT_TRUE(seen.empty());
    frames(1); // frame 8: 0.1 s after frame 3
    EXPECT_EQ(seen, (std::vector<int64_t>{108, 8}));
    frames(2);
    // Frame 9 is the child's second pass. In frame 10 the child ends with -1 and the parent adds
    // 200 + 10 without waiting another frame.
    EXPECT_EQ(seen, (std::vector<int64_t>{108, 8, 9, -1, 210})) << "the parent resumes in the frame its child ends";
}

TEST_F(CoreTest, TasksStopWithTheirOwner) {
    struct Host : Component {};
    auto* a = scene->createObject("A")->addComponent<Host>();
    auto* b = scene->createObject("B")->addComponent<Host>();
    std::vector<int64_t> sa, sb;
    a->startTask(countFrames(sa, 100));
    b->startTask(countFrames(sb, 100));
    frames(1);
    scene->destroy(a->object());
    // Deactivating the object halts its tasks just as destroying it does: neither list grows over
    // the next three frames.
    b->object()->setActive(false);
    frames(3);
    EXPECT_EQ(sa.size(), 2u) << "ran in frames 0 and 1; a doomed owner's tasks stop at once";
    EXPECT_EQ(sb.size(), 2u);
}

TEST_F(CoreTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    auto* a = scene->createObject("A");
    a->setPosition({10, 0, 0});
    a->setEulerAngles({0, 90, 0});
    a->setLocalScale({2, 2, 2});
    auto* b = scene->createObject("B");
    b->setPosition({10, 0, 2});
    // Keeping the world pose means the local values must be recomputed: under a parent scaled by
    // 2, a world scale of 1 needs a local scale of 0.5.
    b->setParent(a, true);
    EXPECT_TRUE(b->position() == (Vec3{10, 0, 2}));
    EXPECT_TRUE(b->lossyScale() == (Vec3{1, 1, 1}));
    // +z of a points to world +x, so world (10,0,2) is a's local (-1, 0, 0) scaled by 1/2
    EXPECT_TRUE(b->localPosition() == (Vec3{-1, 0, 0})) << b->localPosition().x << "," << b->localPosition().z;
    auto* c = scene->createObject("C");
    c->setLocalPosition({1, 0, 0});
    c->setParent(a, false);
    EXPECT_TRUE(c->localPosition() == (Vec3{1, 0, 0}));
    // The local position is kept, so the world position changes. Local x of 1 is doubled by the
    // parent's scale and turned to world -z, giving (0, 0, -2) from the parent at (10, 0, 0).
    EXPECT_TRUE(c->position() == (Vec3{10, 0, -2}));
    // A cycle is refused.
    a->setParent(c);
    // c is already a child of a, so accepting the call would close a loop; a stays a root.
    EXPECT_EQ(a->parent(), nullptr);
    // Moving the parent moves the child's world position and bumps its version.
    uint64_t v = c->transformVersion();
    a->setPosition({0, 0, 0});
    // Only a is moved, yet c's version must change too, because its world position depends on its
    // parent. The test relies on the version differing, not on how far it moves.
    EXPECT_NE(c->transformVersion(), v);
    EXPECT_TRUE(c->position() == (Vec3{0, 0, -2}));
}

// The scene keeps, per step, only the components that have it; leaving a list, copying from a
// component whose other steps were found empty, and destruction must not change who runs or
// the creation order they run in.
TEST_F(CoreTest, StepsRunInCreationOrderForExactlyTheComponentsThatHaveThem) {
    Log_& log = events;
    struct UpdateOnly : Component {
        std::string label;
        Log_* log = nullptr;
        void update() override { log->push_back(label + ".update"); }
    };
    struct LateOnly : Component {
        std::string label;
        Log_* log = nullptr;
        void lateUpdate() override { log->push_back(label + ".lateUpdate"); }
    };
    // Returns the update entries logged since the last call and empties the log. Hooks such as
    // start, onEnable and onDestroy are filtered out, so only the three per-frame steps are
    // compared.
    auto steps = [&] {
        Log_ out;
        for (auto& e : log)
            if (e.find("Update") != std::string::npos || e.find("update") != std::string::npos) out.push_back(e);
        log.clear();
        return out;
    };
    scene->createObject("A")->addComponent<Recorder>("a", &log);
    SceneObject* b = scene->createObject("B");
    auto* bu = b->addComponent<UpdateOnly>();
    bu->label = "b";
    bu->log = &log;
    scene->createObject("C")->addComponent<LateOnly>()->log = &log;
    scene->find("C")->getComponent<LateOnly>()->label = "c";
    auto* d = scene->createObject("D")->addComponent<Recorder>("d", &log);
    frames(1); // finds the empty steps
    log.clear();
    frames(1);
    EXPECT_EQ(steps(), (Log_{"a.fixedUpdate", "d.fixedUpdate", "a.update", "b.update", "d.update", "a.lateUpdate",
                             "c.lateUpdate", "d.lateUpdate"}));

    // A copy of b made after its empty steps were dropped still has its update; a component
    // disabled and enabled again keeps its place; a destroyed one stops at the end of the frame.
    scene->instantiate(*b)->getComponent<UpdateOnly>()->label = "b2";
    d->setEnabled(false);
    frames(1);
    // The copy was made last and so runs last in the update step, after b. It shares the log
    // because the pointer was copied with the other fields.
    EXPECT_EQ(steps(), (Log_{"a.fixedUpdate", "a.update", "b.update", "b2.update", "a.lateUpdate", "c.lateUpdate"}));
    d->setEnabled(true);
    scene->destroy(scene->find("A"));
    frames(1);
    // d comes before b2 although it was enabled again after b2 was made: the order follows
    // creation, not the time of enabling.
    EXPECT_EQ(steps(), (Log_{"d.fixedUpdate", "b.update", "d.update", "b2.update", "c.lateUpdate", "d.lateUpdate"}));
    b->setActive(false);
    frames(1);
    EXPECT_EQ(steps(), (Log_{"d.fixedUpdate", "d.update", "b2.update", "c.lateUpdate", "d.lateUpdate"}));
}

TEST_F(CoreTest, TagQueriesFollowRetaggingAndTheChangeCountSeesEveryChangeOfTaggedObjects) {
    auto* holder = scene->createObject("Holder");
    auto* a = scene->createObject("a");
    auto* b = scene->createObject("b", holder);
    auto* c = scene->createObject("c");
    auto* loose = scene->createObject("loose");
    for (auto* o : {a, b, c}) o->tag = "RocketPart";
    // Assigning a tag moves the object between tag groups at once, so the next query must no
    // longer list c.
    c->tag = "Other";
    EXPECT_EQ(scene->findAllWithTag("RocketPart"), (std::vector<SceneObject*>{a, b}));
    c->tag = std::string("RocketPart");
    EXPECT_EQ(scene->findAllWithTag("RocketPart"), (std::vector<SceneObject*>{a, b, c})) << "creation order, not tag order";
    EXPECT_EQ(scene->findWithTag("Other"), nullptr);
    EXPECT_TRUE(scene->findAllWithTag("NeverUsed").empty());

    // One action and whether it should alter the change count of the tag.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool counted;
    };
    // The cases run in this order on the same objects and build on each other: the parent is
    // deactivated before it is activated, the component added before it is destroyed, and loose is
    // moved while it still has no tag.
    const Case cases[] = {
        {"moving a tagged object", [&] { a->setPosition({1, 0, 0}); }, true},
        {"moving an untagged object", [&] { loose->setPosition({1, 0, 0}); }, false},
        {"moving the untagged parent of a tagged object", [&] { holder->setLocalScale({2, 2, 2}); }, true},
        {"deactivating the parent", [&] { holder->setActive(false); }, true},
        {"activating it again", [&] { holder->setActive(true); }, true},
        {"adding a component", [&] { b->addComponent<Recorder>(); }, true},
        {"destroying a component", [&] { scene->destroy(b->getComponent<Recorder>()); }, true},
        {"tagging an object", [&] { loose->tag = "RocketPart"; }, true},
        {"destroying a tagged object", [&] { scene->destroy(c); }, true},
        {"reading positions", [&] { (void)a->position(); }, false},
    };
    for (const Case& k : cases) {
        for (auto* o : scene->findAllWithTag("RocketPart")) (void)o->position(); // a reader settles what it reads
        const uint64_t before = scene->tagChanges("RocketPart");
        k.change();
        // Compares only whether the count changed, so one action may raise it by more than one.
        EXPECT_EQ(scene->tagChanges("RocketPart") != before, k.counted) << k.what;
    }
    frames(1);
    EXPECT_EQ(scene->findAllWithTag("RocketPart"), (std::vector<SceneObject*>{a, b, loose}));
    EXPECT_EQ(scene->objectsTagged("RocketPart").size(), 3u) << "the destroyed one left the index";
}
