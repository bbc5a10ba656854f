/*
 * Checks generated sound by measuring it: loudness, peak, offset, loop seams and likeness between
 * songs. The helpers turn 16-bit samples into those numbers, and the tests hold them to limits
 * instead of comparing against stored recordings. Effects come either from the shared set, through
 * effect(), or freshly made, through synthesize(). Songs are lazy clips, so most checks render a
 * short head directly through SongComposer, and the last test shows that such a head matches the
 * whole song.
 */
#include "engine/audio/SongComposer.h"
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

using namespace zelvar;

namespace {
// Average jump between neighbouring samples, used as the yardstick for a loop's seam. It needs at
// least two samples, because it divides by size() - 1.
double meanAbsStep(const std::vector<int16_t>& s) {
    double sum = 0;
    for (size_t i = 1; i < s.size(); ++i) sum += std::abs(int(s[i]) - int(s[i - 1]));
    return sum / double(s.size() - 1);
}

// Correlation of two equally long signals, -1..1.
double correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    // Dividing by both energies cancels loudness, so a quieter copy of a signal still scores 1.
    // Neither signal may be entirely silent, or this becomes 0/0.
    return ab / std::sqrt(aa * bb);
}

// RMS of each window of `window` samples.
std::vector<double> windowRms(const std::vector<int16_t>& s, size_t window) {
    std::vector<double> out;
    // A last window that is not full is dropped. Results are fractions of full scale, 1.0 standing
    // for 32767.
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(s[i]) * s[i];
        out.push_back(std::sqrt(sum / double(window)) / 32767.0);
    }
    return out;
}
} // namespace

TEST(Synth, EffectsAreAudibleAndNeverClip) {
    Synth::resetStatics();
    std::set<std::string> names;
    // Count comes after the last real effect, so it serves as the loop's end and as the expected
    // number of names.
    for (int i = 0; i < int(SoundEffect::Count); ++i) {
        auto which = SoundEffect(i);
        auto clip = Synth::effect(which);
        ASSERT_TRUE(clip) << i;
        const std::string name(Synth::effectName(which));
        names.insert(name);
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->sampleRate(), Synth::kSampleRate);
        EXPECT_GE(clip->length(), 0.03) << name;
        EXPECT_LE(clip->length(), 10.0) << name;
        EXPECT_GT(clip->rms(), 0.02f) << name << " is too quiet";
        EXPECT_GE(clip->peak(), 0.3f) << name;
        EXPECT_LE(clip->peak(), 0.95f) << name << " leaves no headroom";
        double mean = 0;
        for (int16_t v : clip->samples()) mean += v;
        // The mean should lie near zero; dividing by 32767 makes the limit 2% of full scale.
        EXPECT_LT(std::fabs(mean / double(clip->samples().size()) / 32767.0), 0.02) << name << " has a DC offset";
        // This compares pointers: the second call has to return the very same clip, not an equal
        // one.
        EXPECT_EQ(Synth::effect(which), clip) << "made once and shared";
    }
    // A set drops duplicates, so the sizes agree when every effect has a name of its own.
    EXPECT_EQ(names.size(), size_t(SoundEffect::Count));
}

TEST(Synth, LoopsRunIntoTheirStartWithoutAJump) {
    for (auto which : {SoundEffect::EngineLoop, SoundEffect::SolidBoosterLoop, SoundEffect::WindLoop,
                       SoundEffect::OceanLoop}) {
        ASSERT_TRUE(Synth::isLoop(which));
        auto clip = Synth::synthesize(which);
        const auto& s = clip->samples();
        // In a loop the first sample follows the last, so this step has to look like an ordinary
        // one. Up to three times the average step is allowed.
        double seam = std::abs(int(s.back()) - int(s.front()));
        EXPECT_LT(seam, 3.0 * meanAbsStep(s)) << Synth::effectName(which);
    }
    EXPECT_FALSE(Synth::isLoop(SoundEffect::Explosion));
}

TEST(Synth, EffectsAreTheSameEveryRun) {
    // Uses synthesize() because effect() would return one shared clip twice, and comparing that
    // with itself would prove nothing.
    auto a = Synth::synthesize(SoundEffect::Explosion), b = Synth::synthesize(SoundEffect::Explosion);
    EXPECT_EQ(a->samples(), b->samples());
}

TEST(Synth, SongsAreLongDifferentAndMusical) {
    Synth::resetStatics();
    const auto& songs = Synth::songs();
    ASSERT_EQ(songs.size(), size_t(SongComposer::kSongCount));
    ASSERT_GE(songs.size(), 2u);
    constexpr double kSeconds = 24;
    std::vector<std::vector<int16_t>> heads;
    std::set<std::string> titles;
    for (int i = 0; i < int(songs.size()); ++i) {
        const auto& song = songs[size_t(i)];
        titles.insert(song->name());
        // Has to be checked before anything asks for samples; the length and frame count below are
        // known without them.
        EXPECT_FALSE(song->isReady()) << "songs are made when first needed";
        EXPECT_GE(song->length(), 120.0) << song->name();
        EXPECT_LE(song->length(), 200.0) << song->name();
        EXPECT_EQ(song->frames(), int64_t(SongComposer::length(i) * Synth::kSampleRate));

        // Renders 24 seconds instead of the full two minutes or more, and leaves the lazy clip
        // untouched.
        auto head = SongComposer::render(i, Synth::kSampleRate, kSeconds);
        ASSERT_EQ(head.size(), size_t(kSeconds * Synth::kSampleRate));
        int peak = 0;
        for (int16_t v : head) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, int(0.96 * 32767)) << "never clipped";
        // It starts softly, swells in, and keeps moving rather than droning at one level.
        auto rms = windowRms(head, Synth::kSampleRate);
        // Each window is one second long, so this compares the first second with the eleventh.
        EXPECT_LT(rms[0], rms[10]) << song->name();
        EXPECT_GT(*std::max_element(rms.begin(), rms.end()), 0.05) << song->name();
        // The first four seconds are skipped, so the opening swell alone cannot pass for movement.
        double lo = *std::min_element(rms.begin() + 4, rms.end()), hi = *std::max_element(rms.begin() + 4, rms.end());
        EXPECT_GT(hi - lo, 0.005) << song->name();
        heads.push_back(std::move(head));
    }
    EXPECT_EQ(titles.size(), songs.size());
    // Starting b at a + 1 compares each pair once. The absolute value also catches a song that is
    // another one turned upside down.
    for (size_t a = 0; a < heads.size(); ++a)
        for (size_t b = a + 1; b < heads.size(); ++b)
            EXPECT_LT(std::fabs(correlation(heads[a], heads[b])), 0.3) << "songs " << a << " and " << b << " sound alike";
}

TEST(Synth, ASongsStartIsTheWholeSongsStart) {
    // The shortest song is chosen because this test renders one in full.
    int shortest = 0;
    for (int i = 1; i < SongComposer::kSongCount; ++i)
        if (SongComposer::length(i) < SongComposer::length(shortest)) shortest = i;
    auto whole = SongComposer::render(shortest, Synth::kSampleRate);
    auto head = SongComposer::render(shortest, Synth::kSampleRate, 10);
    ASSERT_EQ(whole.size(), size_t(SongComposer::length(shortest) * Synth::kSampleRate));
    ASSERT_LT(head.size(), whole.size());
    // Sample for sample equality means that asking for less changes where rendering ends and
    // nothing before it.
    EXPECT_TRUE(std::equal(head.begin(), head.end(), whole.begin()));
    // The end fades out to silence.
    int tail = 0;
    // Looks at the last 200 samples, whose peak must stay below 200 of 32767, about 0.6% of full
    // scale.
    for (size_t i = whole.size() - 200; i < whole.size(); ++i) tail = std::max(tail, std::abs(int(whole[i])));
    EXPECT_LT(tail, 200);
}
