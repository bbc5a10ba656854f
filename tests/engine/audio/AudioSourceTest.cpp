/*
 * Drives audio sources frame by frame and looks at the voices the null device was last given. Each
 * test sets up a source in the fixture's scene, advances it with frames() and compares time,
 * playing state and submitted voices. Frames last 0.02 s, and the first frame after play() is
 * heard at position 0, so n frames bring the time to (n - 1) × 0.02 s.
 */
#include "AudioFixture.h"
#include "engine/audio/AudioSource.h"

using namespace zelvar;

class AudioSourceTest : public AudioTest {
protected:
    // Advances up to limit frames and counts those after which the source is still playing. The
    // limit ends the count for a source that does not stop by itself.
    int playingFrames(AudioSource& s, int limit) {
        int n = 0;
        for (int i = 0; i < limit; ++i) {
            frames(1);
            if (!s.isPlaying()) break;
            ++n;
        }
        return n;
    }
};

TEST_F(AudioSourceTest, NonLoopingClipEndsWhenOver) {
    auto* s = scene->createObject("S")->addComponent<AudioSource>();
    s->clip = tone(0.1);
    s->play();
    EXPECT_TRUE(s->isPlaying());
    // 0.1 s at 0.02 s frames: heard through five frames, over in the sixth.
    EXPECT_EQ(playingFrames(*s, 20), 5);
    EXPECT_EQ(s->time(), 0.0);
    EXPECT_TRUE(device->lastSubmitted().empty());

    s->play();
    frames(3);
    // Three frames, but two steps of time: 0, 0.02, 0.04.
    EXPECT_NEAR(s->time(), 0.04, 1e-6);
    s->play(); // again from the start
    frames(1);
    EXPECT_EQ(s->time(), 0.0);
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndStopPauseWork) {
    auto* s = scene->createObject("S")->addComponent<AudioSource>();
    s->clip = tone(0.1);
    s->loop = true;
    s->play();
    frames(8);
    EXPECT_TRUE(s->isPlaying());
    // Seven steps make 0.14 s, and wrapping at 0.1 s leaves 0.04.
    EXPECT_NEAR(s->time(), 0.04, 1e-5) << "7 frames of 0.02 s into a 0.1 s loop";

    s->pause();
    frames(5);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    EXPECT_NEAR(s->time(), 0.04, 1e-5);
    EXPECT_TRUE(device->lastSubmitted().empty()) << "a paused source is not heard";
    // Resuming goes on from the held 0.04, and the very next frame already moves the time to 0.06.
    // Unlike play(), it does not spend a frame at the old position.
    s->unPause();
    frames(1);
    EXPECT_NEAR(s->time(), 0.06, 1e-5);

    s->stop();
    frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0);
}

TEST_F(AudioSourceTest, VoicesCarryVolumeTimesMixerGain) {
    auto mixer = AudioMixer::makeStandard();
    auto* s = scene->createObject("S")->addComponent<AudioSource>();
    s->clip = tone(1.0);
    s->volume = 0.5f;
    s->outputMixer = mixer;
    s->outputMixerGroup = "SFX";
    mixer->setFloat("volume", -20);
    s->play();
    frames(2);
    ASSERT_EQ(device->lastSubmitted().size(), 1u);
    // Copied, so that this playback can be compared with the voice submitted after the seek.
    const AudioVoice v = device->lastSubmitted()[0];
    // Source volume 0.5 times the mixer's 0.1 for -20 dB gives 0.05.
    EXPECT_NEAR(v.gain, 0.05f, 1e-6f);
    EXPECT_NEAR(v.position, 0.02, 1e-6);
    EXPECT_EQ(v.clip, s->clip);

    s->setTime(0.5);
    s->volume = 3.0f; // held to 1
    s->mute = false;
    frames(1);
    const AudioVoice w = device->lastSubmitted()[0];
    EXPECT_EQ(w.id, v.id) << "the same playback";
    EXPECT_NE(w.generation, v.generation) << "a seek tells the device to jump";
    // The seek sets 0.5 and the frame that follows adds 0.02. With the volume held to 1, the
    // mixer's 0.1 is all that is left in the gain.
    EXPECT_NEAR(w.position, 0.52, 1e-6);
    EXPECT_NEAR(w.gain, 0.1f, 1e-6f);

    s->mute = true;
    frames(1);
    // A muted source still submits its voice, with gain 0, whereas a paused one submits none.
    EXPECT_EQ(device->lastSubmitted()[0].gain, 0.0f);
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClip) {
    auto* s = scene->createObject("S")->addComponent<AudioSource>();
    s->clip = tone(1.0);
    s->loop = true;
    s->play();
    s->playOneShot(tone(0.04, 880, "ping"), 0.5f);
    frames(1);
    ASSERT_EQ(device->lastSubmitted().size(), 2u);
    // The source's own clip is submitted first and the one-shot after it.
    EXPECT_EQ(device->lastSubmitted()[1].clip->name(), "ping");
    EXPECT_FLOAT_EQ(device->lastSubmitted()[1].gain, 0.5f);
    // The 0.04 s one-shot fills two frames, so it is gone by the third while the loop carries on.
    frames(2);
    EXPECT_EQ(device->lastSubmitted().size(), 1u) << "the one-shot is over after 0.04 s";
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, DisabledOrDestroyedSourcesFallSilent) {
    auto* o = scene->createObject("S");
    auto* s = o->addComponent<AudioSource>();
    s->clip = tone(1.0);
    s->play();
    frames(1);
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying()) << "switching a source off stops it";
    s->play();
    EXPECT_FALSE(s->isPlaying()) << "a switched-off source does not play";
    frames(1);
    EXPECT_TRUE(device->lastSubmitted().empty());

    s->setEnabled(true);
    s->play();
    // Set before the copy is made, so that the copy starts without a call to play().
    s->playOnAwake = true;
    EXPECT_EQ(AudioSystem::sourceCount(), 1u);
    auto* copy = scene->instantiate(*o)->getComponent<AudioSource>();
    EXPECT_TRUE(copy->isPlaying()) << "play on awake";
    EXPECT_EQ(copy->volume, s->volume);
    scene->destroy(o);
    frames(1);
    // The count was 1 before copying and is 1 again once the original is gone: what remains
    // registered and heard is the copy.
    EXPECT_EQ(AudioSystem::sourceCount(), 1u);
    ASSERT_EQ(device->lastSubmitted().size(), 1u);
    EXPECT_NE(device->lastSubmitted()[0].id, 0u);
}
