/*
 * Checks the sound that an effect object makes when it appears and how long the object then lives.
 * effect() builds such an object with three clips, and the first frame afterwards starts its
 * sound. Objects with a particle emitter remove themselves after six seconds, the others stay. The
 * last test calls the methods meant for animation events directly.
 */
#include "ShellFixture.h"
#include "engine/audio/AudioSource.h"
#include "shell/RandomSound.h"

#include <set>

#include "engine/render/ParticleEmitter.h"

using namespace zelvar;
using ZelvarG::RandomSound;

namespace {
class RandomSoundTest : public ShellTest {
protected:
    SceneObject* effect(bool particles) {
        auto* o = scene->createObject("Effect");
        auto* r = o->addComponent<RandomSound>();
        r->Song = clips;
        o->addComponent<AudioSource>();
        if (particles) o->addComponent<ParticleEmitter>();
        return o;
    }
    std::vector<std::shared_ptr<AudioClip>> clips = {tone(0.5, 300, "a"), tone(0.5, 400, "b"), tone(0.5, 500, "c")};
};
} // namespace

// Thirty tries make a chance failure unlikely: if the three clips are equally probable, one of
// them is missed with a chance of about 3 x (2/3)^30, or 0.00002.
TEST_F(RandomSoundTest, PlaysOneOfItsClipsWhenItAppears) {
    std::set<std::string> heard;
    for (int i = 0; i < 30; ++i) {
        auto* o = effect(false);
        frames(1);
        auto* s = o->getComponent<AudioSource>();
        ASSERT_TRUE(s->isPlaying());
        heard.insert(s->clip->name());
        scene->destroy(o);
    }
    EXPECT_EQ(heard, (std::set<std::string>{"a", "b", "c"}));
}

// A source without a mixer is given the shared effects mixer, while one that was set up with its
// own keeps it.
TEST_F(RandomSoundTest, PlaysThroughTheEffectsMixer) {
    auto* routed = effect(false);
    auto* own = effect(false);
    auto elsewhere = std::make_shared<AudioMixer>();
    own->getComponent<AudioSource>()->outputMixer = elsewhere;
    frames(1);
    EXPECT_EQ(routed->getComponent<AudioSource>()->outputMixer, ZelvarG::SettingsManager::sharedEffectsMixer());
    EXPECT_EQ(own->getComponent<AudioSource>()->outputMixer, elsewhere);
}

TEST_F(RandomSoundTest, WithoutParticlesTheObjectStays) {
    auto* o = effect(false);
    Ref<SceneObject> ref(o);
    frames(400); // 8 s
    EXPECT_TRUE(ref);
    EXPECT_FALSE(RandomSound::carriesParticleEmitter(*o));
}

// 299 frames are 5.98 s and 301 are 6.02 s, which brackets the six seconds.
TEST_F(RandomSoundTest, WithParticlesTheObjectGoesAfterSixSeconds) {
    Ref<SceneObject> ref(effect(true));
    frames(299);
    EXPECT_TRUE(ref);
    frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(RandomSoundTest, AnimationEventsStopHideAndDestroy) {
    auto* o = effect(false);
    frames(1);
    auto* r = o->getComponent<RandomSound>();
    auto* s = o->getComponent<AudioSource>();
    r->Stop2();
    EXPECT_FALSE(s->isPlaying());
    r->Play2();
    EXPECT_TRUE(s->isPlaying());
    r->Deactivate();
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FALSE(s->isPlaying()) << "a hidden effect is silent";
    // Taken while the object is hidden but alive, so the checks below also show that a hidden
    // effect can still destroy itself.
    Ref<SceneObject> ref(o);
    r->DestroyItself();
    EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
    frames(1);
    EXPECT_FALSE(ref);

    auto* bare = scene->createObject("NoClips");
    bare->addComponent<AudioSource>();
    bare->addComponent<RandomSound>();
    frames(1);
    EXPECT_FALSE(bare->getComponent<AudioSource>()->isPlaying()) << "no clips, nothing to play";
}
