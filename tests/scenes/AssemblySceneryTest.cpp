// The building's scenery is merged while the scene is built, so its first frame draws the
// merged meshes instead of making them.
#include "engine/render/GlFixture.h"

#include "assembly/RAUCore.h"
#include "craft/GameFolders.h"
#include "engine/core/FrameLoop.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/TestFolder.h"
#include "engine/render/MeshBatches.h"
#include "partbehaviours/pipeManager.h"
#include "scenes/Scenes.h"
#include "shell/CallScene.h"

#include <map>

using namespace zelvar;

namespace {

class AssemblySceneryTest : public test::GlFixture {
protected:
    void TearDown() override {
        SceneManager::resetStatics();
        FrameLoop::resetStatics();
        ZelvarG::RAUCore::resetStatics();
        ZelvarG::pipeManager::resetStatics();
        ZelvarG::CallScene::resetStatics();
        ZelvarG::GameFolders::resetStatics();
        DataFolder::reset();
        GlFixture::TearDown();
    }
    test::TestFolder data;
};

TEST_F(AssemblySceneryTest, TheFirstFrameDrawsTheSceneryMergedWhenTheSceneWasBuilt) {
    DataFolder::set(data.path());
    ZelvarG::GameFolders::resetStatics();
    ZelvarG::registerScenes();
    ASSERT_TRUE(SceneManager::loadScene("RocketAssembly"));
    Scene* s = SceneManager::activeScene();
    ASSERT_TRUE(s);
    MeshBatches& batches = *MeshBatches::of(s);
    // Before any frame: the hall's hundreds of blocks are already a few merged meshes.
    ASSERT_GE(batches.drawn().size(), 3u);
    std::map<const MeshBatches::Batch*, std::pair<const Mesh*, uint64_t>> made;
    size_t members = 0;
    for (const MeshBatches::Batch* b : batches.drawn()) {
        made[b] = {b->mesh.get(), b->mesh->version()};
        members += b->members.size();
    }
    EXPECT_GT(members, 100u);

    ++Time::frameCount;
    renderer->render(*s);
    EXPECT_EQ(renderer->stats().glErrors, 0);
    // The same meshes, not merged again, and drawn: their members count as rendered.
    int seen = 0;
    for (const MeshBatches::Batch* b : batches.drawn()) {
        auto it = made.find(b);
        if (it == made.end()) continue; // the construction's own parts, which join now
        EXPECT_EQ(b->mesh.get(), it->second.first);
        EXPECT_EQ(b->mesh->version(), it->second.second);
        for (MeshRenderer* r : batches.membersOf(*b)) seen += r->lastRenderedFrame() == Time::frameCount;
        made.erase(it);
    }
    EXPECT_TRUE(made.empty()) << made.size() << " merged meshes were dropped by the first frame";
    EXPECT_GT(seen, 50);
}

} // namespace
