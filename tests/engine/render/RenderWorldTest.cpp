/*
 * Checks which components a scene's render world lists as they are added, switched off, copied and
 * destroyed, and that the quality levels rise in order. The lists hang on the scene as an
 * extension, so the tests change objects and components and then read the lists back, without
 * registering anything themselves. Templates and the current quality level are static state
 * outside the scene and are reset separately.
 */
#include "engine/core/PrefabLibrary.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelvar;

namespace {

// Tests membership only, so the tests leave the order within a list open.
template <class T> bool listed(const std::vector<T*>& v, const T* c) { return std::find(v.begin(), v.end(), c) != v.end(); }

class RenderWorldTest : public ::testing::Test {
protected:
    // Runs before the scene member is destroyed, so templates go first and the copies after them.
    void TearDown() override { PrefabLibrary::resetStatics(); }
    Scene scene;
    RenderWorld& world() { return scene.extension<RenderWorld>(); }
};

TEST_F(RenderWorldTest, OnlyActiveEnabledComponentsAreListed) {
    SceneObject* a = scene.createObject("a");
    auto* mr = a->addComponent<MeshRenderer>();
    auto* lr = a->addComponent<LineRenderer>();
    auto* pe = a->addComponent<ParticleEmitter>();
    auto* cam = a->addComponent<Camera>();
    auto* light = a->addComponent<Light>();
    EXPECT_TRUE(listed(world().meshRenderers(), mr));
    EXPECT_TRUE(listed(world().lineRenderers(), lr));
    EXPECT_TRUE(listed(world().particleEmitters(), pe));
    EXPECT_TRUE(listed(world().cameras(), static_cast<const Camera*>(cam)));
    EXPECT_TRUE(listed(world().lights(), static_cast<const Light*>(light)));
    // Deactivating the object takes out its components together, whereas setEnabled further down
    // affects one component and leaves its siblings listed.
    a->setActive(false);
    EXPECT_TRUE(world().meshRenderers().empty());
    EXPECT_TRUE(world().cameras().empty());
    a->setActive(true);
    mr->setEnabled(false);
    EXPECT_FALSE(listed(world().meshRenderers(), mr));
    EXPECT_TRUE(listed(world().lineRenderers(), lr));
    mr->setEnabled(true);
    EXPECT_TRUE(listed(world().meshRenderers(), mr));
    scene.destroy(a);
    // Destruction is deferred: the lists are checked only after the flush.
    scene.flushDestroyed();
    EXPECT_TRUE(world().meshRenderers().empty());
    EXPECT_TRUE(world().lineRenderers().empty());
    EXPECT_TRUE(world().lights().empty());
}

TEST_F(RenderWorldTest, RemovingFromTheMiddleKeepsTheOthers) {
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 6; ++i) rs.push_back(scene.createObject("r")->addComponent<MeshRenderer>());
    // Removes from inside the list and from its front, by both routes (component disabled, object
    // inactive). Of 0 to 5 this leaves 2, 3 and 5; enabling 1 and disabling 5 then leaves 1, 2 and
    // 3. A removal that lost track of a moved entry would drop or keep the wrong one.
    rs[1]->setEnabled(false);
    rs[4]->object()->setActive(false);
    rs[0]->setEnabled(false);
    ASSERT_EQ(world().meshRenderers().size(), 3u);
    for (int i : {2, 3, 5}) EXPECT_TRUE(listed(world().meshRenderers(), rs[size_t(i)]));
    rs[1]->setEnabled(true);
    rs[5]->setEnabled(false);
    ASSERT_EQ(world().meshRenderers().size(), 3u);
    for (int i : {1, 2, 3}) EXPECT_TRUE(listed(world().meshRenderers(), rs[size_t(i)]));
}

TEST_F(RenderWorldTest, CopiesOfATemplateRegisterOnTheirOwn) {
    // The template lives outside every scene and is never listed; each copy is.
    SceneObject* tpl = PrefabLibrary::createTemplate("part");
    tpl->addComponent<MeshRenderer>();
    tpl->addComponent<ParticleEmitter>();
    SceneObject* one = scene.instantiate(*tpl);
    // Copied from the first copy, not from the template, so a listed object serves as the source
    // too. The size of 2 below also shows that the template is not counted.
    SceneObject* two = scene.instantiate(*one);
    ASSERT_EQ(world().meshRenderers().size(), 2u);
    EXPECT_TRUE(listed(world().meshRenderers(), one->getComponent<MeshRenderer>()));
    EXPECT_TRUE(listed(world().meshRenderers(), two->getComponent<MeshRenderer>()));
    scene.destroy(one);
    scene.flushDestroyed();
    ASSERT_EQ(world().meshRenderers().size(), 1u);
    EXPECT_EQ(world().meshRenderers()[0], two->getComponent<MeshRenderer>());
    EXPECT_EQ(world().particleEmitters().size(), 1u);
}

// Compares each level with the one below it, so a new level must be at least as high in these
// settings as its predecessor.
TEST(QualitySettingsTest, HigherLevelsNeverTurnThingsDown) {
    QualitySettings prev = QualitySettings::forLevel(0);
    EXPECT_EQ(prev.shadows, ShadowQuality::Off);
    EXPECT_EQ(prev.msaaSamples, 0);
    for (int l = 1; l < QualitySettings::kLevelCount; ++l) {
        QualitySettings q = QualitySettings::forLevel(l);
        EXPECT_EQ(q.level, l);
        EXPECT_FALSE(q.name.empty());
        EXPECT_GE(q.msaaSamples, prev.msaaSamples);
        // Compared as integers, so the order of the enumerators matters: a better quality must
        // have the larger value.
        EXPECT_GE(int(q.shadows), int(prev.shadows));
        EXPECT_GE(q.shadowDistance, prev.shadowDistance);
        EXPECT_GE(q.terrainDetail, prev.terrainDetail);
        prev = q;
    }
    // After the loop prev holds the highest level. These checks rule out a table that is flat from
    // bottom to top, which the comparisons above would accept.
    EXPECT_NE(prev.shadows, ShadowQuality::Off);
    EXPECT_GT(prev.msaaSamples, 0);
    EXPECT_GT(prev.terrainDetail, QualitySettings::forLevel(0).terrainDetail);
    // Levels out of range are clamped to the nearest end: -3 becomes 0 and 99 becomes 5.
    EXPECT_EQ(QualitySettings::forLevel(-3).level, 0);
    EXPECT_EQ(QualitySettings::forLevel(99).level, 5);
    QualitySettings::setLevel(1);
    EXPECT_EQ(QualitySettings::current().level, 1);
    QualitySettings::resetStatics();
    // The reset goes back to the default level, 3, not to the lowest.
    EXPECT_EQ(QualitySettings::current().level, 3);
}

} // namespace
