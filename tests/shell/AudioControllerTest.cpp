/*
 * Steps the music player through game time in frames of 0.1 s and checks which song plays, when it
 * starts and how loud it is. makePlayer() builds the object, a test sets songs and times before
 * the first frame, and until() advances to a moment just before or after an expected change. The
 * music settings and the scene change flag are static, so tests steer the player by writing them
 * between frames.
 */
#include "ShellFixture.h"
#include "engine/audio/AudioSource.h"
#include "shell/AudioController.h"

using namespace zelvar;
using ZelvarG::AudioController;
using ZelvarG::CallScene;
using ZelvarG::SettingsManager;

namespace {
class AudioControllerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Time::forcedFrameTime = 0.1f;
    }
    // A music object as a scene builds one: the player first, its source after.
    AudioController* makePlayer(int songs, double songSeconds = 1.0) {
        auto* o = scene->createObject("Music");
        auto* c = o->addComponent<AudioController>();
        // Added after the player, so tests run a frame before they use the player's Audio.
        o->addComponent<AudioSource>();
        // The name ends in the song's index, which the first test reads back to count plays.
        for (int i = 0; i < songs; ++i) c->Song.push_back(tone(songSeconds, 220.0f * float(i + 1), "song" + std::to_string(i)));
        return c;
    }
    // Advances to `seconds` of game time, frame by frame.
    void until(double seconds) {
        while (Time::time + 1e-6 < seconds) frames(1);
    }
};
} // namespace

TEST_F(AudioControllerTest, NeverTheSameSongTwiceInARow) {
    auto* c = makePlayer(3);
    frames(1);
    ASSERT_TRUE(c->Audio);
    std::vector<int> counts(3, 0);
    std::string previous;
    for (int i = 0; i < 300; ++i) {
        c->ChangeSong();
        const std::string now = c->Audio->clip->name();
        ASSERT_NE(now, previous) << "change " << i;
        counts[size_t(now.back() - '0')]++;
        previous = now;
    }
    // 300 changes over 3 songs average 100 for a song, so 60 leaves wide room for chance.
    for (int n : counts) EXPECT_GT(n, 60) << "every song gets its turn";
}

TEST_F(AudioControllerTest, ASongListedTwiceStillPlays) {
    auto* c = makePlayer(0);
    // Both entries are one clip, so no different song can be found; the player must repeat it
    // rather than search on or fall silent.
    const auto song = tone(1.0);
    c->Song = {song, song};
    frames(1);
    c->ChangeSong();
    EXPECT_EQ(c->Audio->clip, song);
    c->ChangeSong();
    EXPECT_EQ(c->Audio->clip, song) << "the only song there is, again";
    EXPECT_TRUE(c->Audio->isPlaying());
}

TEST_F(AudioControllerTest, FirstSongAfterTheWaitThenEachAfterItsPause) {
    // The wait ends at 0.5 s, the song at 1.5 and the pause at 3.5; the checks stand about 0.1 or
    // more to either side.
    auto* c = makePlayer(2, 1.0);
    c->TimeToStart = 0.5f;
    c->TimeBetweenSongs = 2.0f;
    until(0.4);
    EXPECT_FALSE(c->Audio->isPlaying());
    until(0.6);
    ASSERT_TRUE(c->Audio->isPlaying());
    const auto first = c->Audio->clip;
    until(1.7);
    EXPECT_FALSE(c->Audio->isPlaying()) << "the song is over";
    until(3.4);
    EXPECT_FALSE(c->Audio->isPlaying()) << "silence between songs";
    until(3.6);
    EXPECT_TRUE(c->Audio->isPlaying());
    EXPECT_NE(c->Audio->clip, first);
}

TEST_F(AudioControllerTest, ASingleSongRepeatsAfterThePause) {
    auto* c = makePlayer(1, 1.0);
    c->TimeToStart = 0.5f;
    c->TimeBetweenSongs = 2.0f;
    until(0.6);
    ASSERT_TRUE(c->Audio->isPlaying());
    const auto only = c->Audio->clip;
    until(3.4);
    EXPECT_FALSE(c->Audio->isPlaying());
    until(3.6);
    EXPECT_TRUE(c->Audio->isPlaying());
    EXPECT_EQ(c->Audio->clip, only);
    // The second play starts at 3.5 and ends at 4.5; the pause of 2 puts the third at 6.5.
    until(6.6);
    EXPECT_TRUE(c->Audio->isPlaying()) << "and again";
}

TEST_F(AudioControllerTest, MusicOffSilencesAtOnceAndOnResumes) {
    auto* c = makePlayer(1, 60.0);
    c->TimeToStart = 0.1f;
    c->DefaultVolume = 0.8f;
    until(1.0);
    ASSERT_TRUE(c->Audio->isPlaying());
    EXPECT_FLOAT_EQ(c->Audio->volume, 0.8f * 0.7f);
    const double before = c->Audio->time();

    SettingsManager::Music = false;
    frames(1);
    EXPECT_EQ(c->Audio->volume, 0.0f);
    // The muted voice is still submitted, at gain 0, and the song runs on underneath.
    ASSERT_EQ(device->lastSubmitted().size(), 1u);
    EXPECT_EQ(device->lastSubmitted()[0].gain, 0.0f) << "silent in the very frame";
    EXPECT_TRUE(c->Audio->isPlaying());
    frames(5);
    EXPECT_GT(c->Audio->time(), before + 0.5) << "the song keeps its place";

    SettingsManager::MusicVolume = 0.4f;
    SettingsManager::Music = true;
    frames(1);
    EXPECT_FLOAT_EQ(c->Audio->volume, 0.8f * 0.4f);
    EXPECT_FLOAT_EQ(device->lastSubmitted()[0].gain, 0.8f * 0.4f);
}

TEST_F(AudioControllerTest, ALongSceneChangeFadesTheMusicOut) {
    auto* c = makePlayer(1, 60.0);
    c->TimeToStart = 0.1f;
    until(1.0);
    ASSERT_FLOAT_EQ(c->Audio->volume, 0.7f);
    CallScene::loadScene = true;
    frames(1);
    EXPECT_NEAR(c->Audio->volume, 0.67f, 1e-5f) << "0.3 per second";
    frames(19);
    // Twenty frames at 0.03 take 0.6 off 0.7. Four more would take 0.12 from the remaining 0.1, so
    // the volume stops at 0, and the source is switched off a frame later.
    EXPECT_NEAR(c->Audio->volume, 0.1f, 1e-4f);
    EXPECT_TRUE(c->Audio->enabled());
    frames(4); // about 2.3 s from 0.7
    EXPECT_EQ(c->Audio->volume, 0.0f);
    frames(1);
    EXPECT_FALSE(c->Audio->enabled()) << "switched off once silent";
    EXPECT_FALSE(c->Audio->isPlaying());
    frames(20);
    EXPECT_FALSE(c->Audio->enabled());

    // The next scene's player waits its own 30 s.
    SceneManager::registerScene("Next", [this](Scene& s) {
        auto* o = s.createObject("Music");
        auto* next = o->addComponent<AudioController>();
        o->addComponent<AudioSource>();
        next->Song.push_back(tone(60.0));
    });
    SceneManager::loadScene("Next");
    // The flag is static and stays set through the scene load. It is cleared before the new
    // player's first frame, so that player does not begin with a fade.
    CallScene::loadScene = false;
    frames(1);
    auto* next = SceneManager::activeScene()->findObjectOfType<AudioController>();
    ASSERT_TRUE(next);
    const double start = Time::time;
    until(start + 29.8);
    EXPECT_FALSE(next->Audio->isPlaying());
    until(start + 30.2);
    EXPECT_TRUE(next->Audio->isPlaying());
    EXPECT_FLOAT_EQ(next->Audio->volume, 0.7f);
}
