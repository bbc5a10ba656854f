/*
 * Builds a small object tree whose components refer to each other, copies it into the scene and
 * checks where each copied reference points. References to something inside the copied tree must
 * lead to the matching object of the new copy, while references to anything else keep their
 * target. The same call also copies live scene objects, including their current field values and
 * active flags.
 */
#include "CoreFixture.h"

using namespace zelvar;

namespace {
struct Part : Component {
    float mass = 1;
    Ref<SceneObject> flame;     // inside the template
    Ref<Part> sibling;          // another component inside the template
    Ref<SceneObject> outside;   // something in the scene
    std::vector<Ref<SceneObject>> nodes;
    // An ordinary field, so it is copied along with the rest and a copy goes on counting from its
    // source's value.
    int awakes = 0;
    void awake() override { ++awakes; }
};
} // namespace

TEST_F(CoreTest, InstantiateRemapsReferencesInsideTheTemplateOnly) {
    auto* world = scene->createObject("World");
    SceneObject* tmpl = PrefabLibrary::createTemplate("Engine");
    tmpl->tag = "RocketPart";
    auto* flame = PrefabLibrary::scene().createObject("Flame", tmpl);
    flame->setLocalPosition({0, -1, 0});
    auto* nozzle = PrefabLibrary::scene().createObject("Nozzle", tmpl);
    auto* p = tmpl->addComponent<Part>();
    // The two siblings refer to each other, so one reference points forward in the tree and one
    // back. Remapping only to copies already made would miss the forward one.
    auto* q = nozzle->addComponent<Part>(); // after p in the tree, referenced by p
    p->mass = 5;
    p->flame = flame;
    p->sibling = q;
    p->outside = world;
    p->nodes = {flame, nozzle, world};
    q->sibling = p;
    EXPECT_EQ(p->awakes, 0) << "templates never awake";
    EXPECT_EQ(scene->findWithTag("RocketPart"), nullptr) << "templates are outside every scene";

    SceneObject* a = scene->instantiate(*tmpl, world);
    SceneObject* b = scene->instantiate(*tmpl);
    for (SceneObject* inst : {a, b}) {
        auto* ip = inst->getComponent<Part>();
        ASSERT_NE(ip, nullptr);
        EXPECT_EQ(ip->mass, 5);
        EXPECT_EQ(ip->awakes, 1);
        EXPECT_EQ(ip->flame.get(), inst->child(0));
        EXPECT_EQ(ip->sibling.get(), inst->child(1)->getComponent<Part>());
        EXPECT_EQ(inst->child(1)->getComponent<Part>()->sibling.get(), ip);
        EXPECT_EQ(ip->outside.get(), world);
        ASSERT_EQ(ip->nodes.size(), 3u);
        EXPECT_EQ(ip->nodes[0].get(), inst->child(0));
        EXPECT_EQ(ip->nodes[1].get(), inst->child(1));
        EXPECT_EQ(ip->nodes[2].get(), world);
        EXPECT_TRUE(inst->child(0)->localPosition() == (Vec3{0, -1, 0}));
        EXPECT_EQ(inst->tag, "RocketPart");
    }
    EXPECT_EQ(a->parent(), world);
    EXPECT_NE(a->getComponent<Part>()->flame.get(), b->getComponent<Part>()->flame.get());
    // The template is untouched.
    EXPECT_EQ(p->flame.get(), flame);
    EXPECT_EQ(p->sibling.get(), q);
    // Only the two instances count; the template has the same tag but belongs to the library's
    // scene.
    EXPECT_EQ(scene->findAllWithTag("RocketPart").size(), 2u);
}

TEST_F(CoreTest, InstantiateOfALiveObjectCopiesItsCurrentState) {
    auto* src = scene->createObject("Src");
    auto* c = src->addComponent<Part>();
    c->mass = 7;
    scene->createObject("Child", src)->setActive(false);
    SceneObject* copy = scene->instantiate(*src);
    EXPECT_EQ(copy->getComponent<Part>()->mass, 7);
    EXPECT_FALSE(copy->child(0)->activeSelf());
    EXPECT_EQ(copy->getComponent<Part>()->awakes, 2) << "the copied count plus its own awake";
    frames(1);
    // The first frame has already run, so this also shows that the copy does not depend on its
    // source once the source is gone.
    scene->destroy(src);
    frames(1);
    EXPECT_EQ(scene->find("Src"), copy) << "the copy carries the same name and survives";
}
