/*
 * Renders the sound effects sample by sample from sines, filtered noise and decays, and hands them
 * out as shared clips. A recipe function fills a float buffer, adds its layers and ends with
 * normalize; the looping ones go through makeLoop just before that. The recipe table ties each
 * SoundEffect value to its function, and synthesize turns the buffer into a mono clip. effect and
 * songs keep their clips in one cache behind one mutex, which synthesize does not touch. Songs are
 * only set up here, with a title, a length and a callback that renders them later.
 */
#include "engine/audio/Synth.h"

#include "engine/audio/Dsp.h"
#include "engine/audio/SongComposer.h"

#include <array>
#include <cmath>
#include <mutex>
#include <string>

namespace zelvar {

namespace {
using namespace dsp;
constexpr float kRate = float(Synth::kSampleRate);
using Buffer = std::vector<float>;

Buffer buffer(float seconds) { return Buffer(size_t(seconds * kRate), 0.0f); }
float timeOf(size_t i) { return float(i) / kRate; }

// A struck resonance: a sine of frequency hz dying away with time constant tau.
void addMode(Buffer& b, float start, float hz, float tau, float amp) {
    size_t s = size_t(start * kRate);
    for (size_t i = s; i < b.size(); ++i) {
        float t = timeOf(i - s);
        // After eight time constants an exponential decay is down to about 0.0003, so the rest of
        // the buffer is left untouched.
        if (t > tau * 8) break;
        b[i] += amp * std::sin(kTwoPi * hz * t) * decay(t, tau);
    }
}

// A sine whose pitch glides exponentially from f0 to f1 over `glide` seconds.
void addSweep(Buffer& b, float start, float f0, float f1, float glide, float attack, float tau, float amp,
              float secondHarmonic = 0.0f) {
    size_t s = size_t(start * kRate);
    double phase = 0;
    for (size_t i = s; i < b.size(); ++i) {
        float t = timeOf(i - s);
        // Equal times give equal pitch ratios: from 320 to 880 Hz the halfway pitch is about 531
        // Hz, not 600. The min holds f1 once the glide is over. Both frequencies must be above
        // zero.
        float f = f0 * std::pow(f1 / f0, std::min(1.0f, t / glide));
        // Phase is summed in cycles because the pitch moves; multiplying the current f by t would
        // bend the pitch wrongly.
        phase += f / kRate;
        float env = std::min(1.0f, t / attack) * decay(t, tau);
        // Dropping whole cycles keeps the float argument small and precise, and changes neither
        // the sine nor its second harmonic.
        float p = float(phase - std::floor(phase));
        b[i] += amp * env * (std::sin(kTwoPi * p) + secondHarmonic * std::sin(2 * kTwoPi * p));
    }
}

Buffer click() {
    Buffer b = buffer(0.06f);
    // The seed is a constant, and each recipe with noise has its own. Draws are taken in sequence,
    // so adding or removing one changes the noise that follows it.
    Rng r(11);
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        b[i] = std::sin(kTwoPi * 1800 * t) * decay(t, 0.006f) + 0.4f * std::sin(kTwoPi * 3200 * t) * decay(t, 0.003f) +
               0.15f * r.white() * decay(t, 0.002f);
    }
    normalize(b, 0.5f);
    return b;
}

Buffer partInstantiate() {
    Buffer b = buffer(0.25f);
    addSweep(b, 0, 320, 880, 0.12f, 0.005f, 0.06f, 1.0f, 0.3f);
    Rng r(12);
    Biquad bp;
    bp.set(Biquad::Kind::Bandpass, 2000, 1.2f, kRate);
    for (size_t i = 0; i < b.size(); ++i) b[i] += 0.6f * bp.process(r.white()) * decay(timeOf(i), 0.03f);
    normalize(b, 0.6f);
    return b;
}

Buffer connect() {
    Buffer b = buffer(0.3f);
    // Two quick hits: the magnet catches, then the part seats.
    for (auto [start, amp] : {std::pair{0.0f, 1.0f}, std::pair{0.035f, 0.6f}}) {
        addMode(b, start, 1250, 0.05f, 0.5f * amp);
        addMode(b, start, 2870, 0.03f, 0.3f * amp);
        addMode(b, start, 4100, 0.015f, 0.2f * amp);
        addMode(b, start, 180, 0.04f, 0.6f * amp);
    }
    Rng r(13);
    for (size_t i = 0; i < b.size(); ++i) b[i] += 0.3f * r.white() * decay(timeOf(i), 0.003f);
    normalize(b, 0.65f);
    return b;
}

Buffer deleteSound() {
    Buffer b = buffer(0.4f);
    addSweep(b, 0, 700, 120, 0.3f, 0.004f, 0.12f, 0.8f, 0.2f);
    Rng r(14);
    Biquad bp;
    float grain = 1.0f;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        // Every 110 samples, about 5 ms, the noise gets a new random level and a lower band, which
        // makes it grainy. The centre falls from 1500 Hz to about 500 Hz at 0.4 s; a buffer of 0.6
        // s or more would take it to zero.
        if (i % 110 == 0) {
            bp.set(Biquad::Kind::Bandpass, 1500 - 2500 * t, 1.5f, kRate);
            grain = r.uniform();
        }
        b[i] += 0.9f * grain * bp.process(r.white()) * decay(t, 0.1f);
    }
    normalize(b, 0.6f);
    return b;
}

Buffer engineLoop() {
    const float len = 3.0f, fade = 0.4f;
    // The buffer holds the loop plus the fade, 66150 + 8820 samples, and makeLoop is given both
    // counts. Lengthening either one has to lengthen the buffer too.
    Buffer b = buffer(len + fade);
    Rng r(15);
    BrownNoise brown;
    Biquad low, mid;
    low.set(Biquad::Kind::Lowpass, 250, 0.7f, kRate);
    mid.set(Biquad::Kind::Bandpass, 900, 0.7f, kRate);
    OnePole flutter;
    flutter.setLowpass(8, kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        // Noise slowed to below about 8 Hz wavers around 1 and scales both layers together, so the
        // rumble and the roar swell as one.
        float am = 1.0f + 6.0f * flutter.lowpass(r.white());
        b[i] = am * (0.7f * low.process(brown.next(r) * 4.0f) + 0.3f * mid.process(r.white()));
    }
    makeLoop(b, size_t(len * kRate), size_t(fade * kRate));
    normalize(b, 0.6f);
    return b;
}

Buffer solidBoosterLoop() {
    const float len = 3.0f, fade = 0.4f;
    Buffer b = buffer(len + fade);
    Rng r(16);
    BrownNoise brown;
    Biquad low, hiss;
    low.set(Biquad::Kind::Lowpass, 180, 0.7f, kRate);
    hiss.set(Biquad::Kind::Bandpass, 1800, 0.5f, kRate);
    OnePole crackleHp;
    // The corner is set through setLowpass although the filter is read through highpass below; the
    // other OnePole high-passes here do the same.
    crackleHp.setLowpass(1500, kRate);
    float crackle = 0, crackleAmp = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        if (r.uniform() < 60.0f / kRate) crackleAmp = r.range(0.3f, 1.0f); // about 60 pops a second
        crackleAmp *= 0.978f;                                               // each dies in ~2 ms
        crackle = crackleHp.highpass(r.white() * crackleAmp);
        b[i] = 0.6f * low.process(brown.next(r) * 4.0f) + 0.5f * hiss.process(r.white()) + 0.5f * crackle;
    }
    makeLoop(b, size_t(len * kRate), size_t(fade * kRate));
    normalize(b, 0.65f);
    return b;
}

Buffer windLoop() {
    const float len = 6.0f, fade = 0.5f;
    Buffer b = buffer(len + fade);
    Rng r(17);
    Biquad bp;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        // Both sweeps repeat within the loop, so the seam only has to hide the noise.
        float sweep = 0.5f + 0.3f * std::sin(kTwoPi * t / len) + 0.2f * std::sin(kTwoPi * 2 * t / len + 1.3f);
        // The sweep stays within 0..1, so the centre moves between 380 and 900 Hz. Setting the
        // filter every 64 samples, about 3 ms, follows that slow motion without recomputing it for
        // each sample.
        if (i % 64 == 0) bp.set(Biquad::Kind::Bandpass, 380 + 520 * sweep, 1.6f, kRate);
        float gust = 0.55f + 0.45f * sweep;
        b[i] = gust * bp.process(r.white());
    }
    makeLoop(b, size_t(len * kRate), size_t(fade * kRate));
    normalize(b, 0.5f);
    return b;
}

Buffer oceanLoop() {
    const float len = 8.0f, fade = 0.5f;
    Buffer b = buffer(len + fade);
    Rng r(18);
    PinkNoise pink;
    Biquad lp;
    OnePole foamHp;
    foamHp.setLowpass(2500, kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        // Two waves per loop: a quick swell, a long wash back.
        float ph = std::fmod(t / (len / 2), 1.0f);
        // The swell is a quarter sine reaching 1 at ph = 0.3, or 1.2 s into a 4 s wave. The wash
        // starts at exactly 1 there, since (1 - 0.3) / 0.7 = 1, and the (1 - ph) factor brings it
        // to 0 at the end, so neither join jumps.
        float e = ph < 0.3f ? std::sin(ph / 0.3f * kTwoPi * 0.25f) : std::exp(-(ph - 0.3f) * 4.0f) * (1 - ph) / 0.7f;
        if (i % 64 == 0) lp.set(Biquad::Kind::Lowpass, 300 + 1800 * e, 0.7f, kRate);
        // Squaring e keeps the foam near the crest: at half height it has only a quarter of its
        // full level.
        b[i] = (0.3f + 0.7f * e) * lp.process(pink.next(r) * 3.0f) + 0.2f * e * e * foamHp.highpass(r.white());
    }
    makeLoop(b, size_t(len * kRate), size_t(fade * kRate));
    normalize(b, 0.55f);
    return b;
}

Buffer splash() {
    Buffer b = buffer(1.0f);
    Rng r(19);
    Biquad lp;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        // The cutoff drops from 6000 Hz towards 600 Hz and passes about 2590 Hz at 0.2 s, so the
        // splash dulls as it fades.
        if (i % 64 == 0) lp.set(Biquad::Kind::Lowpass, 600 + 5400 * std::exp(-t / 0.2f), 0.8f, kRate);
        b[i] = lp.process(r.white()) * std::min(1.0f, t / 0.003f) * decay(t, 0.25f);
    }
    // Twelve short chirps, each rising 30% in pitch within 30 ms, sound as bubbles. The latest
    // starts by 0.7 s, which leaves six of the longest time constants before the buffer ends.
    for (int k = 0; k < 12; ++k) {
        float start = r.range(0.05f, 0.7f), f = r.range(600, 1500);
        addSweep(b, start, f, f * 1.3f, 0.03f, 0.002f, r.range(0.02f, 0.05f), r.range(0.05f, 0.12f));
    }
    normalize(b, 0.75f);
    return b;
}

Buffer sonicBoom() {
    Buffer b = buffer(1.6f);
    // The double bang of a shock wave passing: two N-shaped pressure pulses.
    for (float start : {0.02f, 0.14f}) {
        size_t s = size_t(start * kRate), n = size_t(0.015f * kRate);
        // Each pulse falls in a straight line from +1 to almost -1 over 330 samples. The write has
        // no bounds check, so start plus 15 ms must fit in the buffer.
        for (size_t i = 0; i < n; ++i) b[s + i] += 1.0f - 2.0f * float(i) / float(n);
    }
    Biquad lp;
    lp.set(Biquad::Kind::Lowpass, 600, 0.7f, kRate);
    // The pulses are softened before the rumble is added, so the rumble passes only through its
    // own filter.
    for (float& v : b) v = lp.process(v);
    Rng r(20);
    BrownNoise brown;
    Biquad rumble;
    rumble.set(Biquad::Kind::Lowpass, 120, 0.7f, kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        b[i] += 0.8f * rumble.process(brown.next(r) * 4.0f) * std::min(1.0f, t / 0.03f) * decay(t, 0.5f);
    }
    normalize(b, 0.9f);
    return b;
}

Buffer explosion() {
    Buffer b = buffer(3.0f);
    Rng r(21);
    Biquad lp, rumble;
    rumble.set(Biquad::Kind::Lowpass, 140, 0.7f, kRate);
    BrownNoise brown;
    float crackleAmp = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        if (i % 64 == 0) lp.set(Biquad::Kind::Lowpass, 200 + 2800 * std::exp(-t / 0.3f), 0.7f, kRate);
        float bang = lp.process(r.white()) * std::min(1.0f, t / 0.004f) * decay(t, 0.5f);
        // The chance of a pop falls steadily, from 60 a second at the start to none at 1.5 s,
        // about 45 pops in all.
        if (t < 1.5f && r.uniform() < 40.0f * (1.5f - t) / kRate) crackleAmp = r.range(0.2f, 0.6f);
        crackleAmp *= 0.97f;
        b[i] = bang + crackleAmp * r.white() + 0.9f * rumble.process(brown.next(r) * 4.0f) * decay(t, 1.0f);
    }
    addSweep(b, 0, 70, 35, 0.6f, 0.003f, 0.35f, 0.9f);
    normalize(b, 0.9f);
    return b;
}

Buffer separation() {
    Buffer b = buffer(0.6f);
    Rng r(22);
    OnePole hp;
    hp.setLowpass(1000, kRate);
    Biquad lp;
    lp.set(Biquad::Kind::Lowpass, 800, 0.7f, kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        // One noise value feeds both filters, so the sharp tick and the longer thump come from the
        // same burst.
        float t = timeOf(i), w = r.white();
        b[i] = 0.8f * hp.highpass(w) * decay(t, 0.008f) + 1.2f * lp.process(w) * decay(t, 0.04f);
    }
    addMode(b, 0.005f, 820, 0.15f, 0.18f);
    addMode(b, 0.005f, 1960, 0.1f, 0.12f);
    addMode(b, 0.005f, 3330, 0.06f, 0.08f);
    addMode(b, 0, 90, 0.08f, 0.6f);
    normalize(b, 0.8f);
    return b;
}

Buffer parachute() {
    Buffer b = buffer(1.2f);
    Rng r(23);
    Biquad bp;
    bp.set(Biquad::Kind::Bandpass, 500, 0.8f, kRate);
    OnePole hp;
    hp.setLowpass(2000, kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        float rise = t < 0.15f ? t / 0.15f : decay(t - 0.15f, 0.35f);
        // The 18 Hz flutter cuts the level by up to 30% at first, and its depth fades with the
        // decay.
        float flutter = 1.0f - 0.3f * decay(t, 0.5f) * (0.5f + 0.5f * std::sin(kTwoPi * 18 * t));
        b[i] = 1.5f * bp.process(r.white()) * rise * flutter;
        if (t >= 0.15f) b[i] += 0.5f * hp.highpass(r.white()) * decay(t - 0.15f, 0.01f); // the canopy snaps open
    }
    normalize(b, 0.7f);
    return b;
}

Buffer legs() {
    Buffer b = buffer(0.9f);
    double phase = 0;
    OnePole lp;
    lp.setLowpass(1500, kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        if (t > 0.75f) break;
        float f = (220 + 110 * std::min(1.0f, t / 0.6f)) * (1 + 0.01f * std::sin(kTwoPi * 6 * t));
        phase += f / kRate;
        float p = float(phase - std::floor(phase)), v = 0;
        // Six harmonics at 1/k strength give a buzzy, motor-like tone. The highest stays near 2000
        // Hz, far below half the sample rate, so nothing aliases.
        for (int k = 1; k <= 6; ++k) v += std::sin(kTwoPi * p * k) / float(k);
        b[i] = 0.5f * lp.lowpass(v) * envelope(t, 0.04f, 0.65f, 0.1f);
    }
    // The closing clunk begins at 0.7 s, just before the motor stops at 0.75 s, so the two
    // overlap.
    addMode(b, 0.7f, 120, 0.05f, 0.7f);
    addMode(b, 0.7f, 2300, 0.01f, 0.2f);
    normalize(b, 0.6f);
    return b;
}

Buffer warningBeep() {
    Buffer b = buffer(0.5f);
    for (float start : {0.0f, 0.2f}) {
        size_t s = size_t(start * kRate);
        for (size_t i = s; i < b.size(); ++i) {
            float t = timeOf(i - s);
            if (t > 0.13f) break;
            // The three times add up to 0.13 s, the point where the loop above breaks off; change
            // them together. The second beep starts at 0.2 s, which leaves a 70 ms gap.
            float env = envelope(t, 0.005f, 0.115f, 0.01f);
            b[i] += env * (std::sin(kTwoPi * 880 * t) + 0.3f * std::sin(kTwoPi * 2640 * t) +
                           0.12f * std::sin(kTwoPi * 4400 * t));
        }
    }
    normalize(b, 0.55f);
    return b;
}

struct Recipe {
    std::string_view name;
    Buffer (*make)();
    bool loop;
};
// Indexed by the enum's value, so the rows must keep the order of SoundEffect. A missing row would
// still compile and leave a null make at the end.
constexpr std::array<Recipe, size_t(SoundEffect::Count)> kRecipes = {{
    {"ButtonClick", click, false},
    {"PartInstantiate", partInstantiate, false},
    {"Connect", connect, false},
    {"Delete", deleteSound, false},
    {"EngineLoop", engineLoop, true},
    {"SolidBoosterLoop", solidBoosterLoop, true},
    {"WindLoop", windLoop, true},
    {"OceanLoop", oceanLoop, true},
    {"Splash", splash, false},
    {"SonicBoom", sonicBoom, false},
    {"Explosion", explosion, false},
    {"Separation", separation, false},
    {"Parachute", parachute, false},
    {"Legs", legs, false},
    {"WarningBeep", warningBeep, false},
}};

// The mutex guards both containers; take it before reading or changing either.
struct Cache {
    std::mutex mutex;
    std::array<std::shared_ptr<AudioClip>, size_t(SoundEffect::Count)> effects;
    std::vector<std::shared_ptr<AudioClip>> songs;
};
Cache& cache() {
    static Cache c;
    return c;
}
} // namespace

std::string_view Synth::effectName(SoundEffect which) {
    // A negative value turns into a huge size_t, so the one comparison below rejects both ends of
    // the range, Count included.
    auto i = size_t(which);
    return i < kRecipes.size() ? kRecipes[i].name : std::string_view();
}

bool Synth::isLoop(SoundEffect which) {
    auto i = size_t(which);
    return i < kRecipes.size() && kRecipes[i].loop;
}

std::shared_ptr<AudioClip> Synth::synthesize(SoundEffect which) {
    auto i = size_t(which);
    if (i >= kRecipes.size()) return nullptr;
    // The clip is not told whether it loops; callers learn that from isLoop.
    return AudioClip::fromFloat(std::string(kRecipes[i].name), kSampleRate, 1, kRecipes[i].make());
}

std::shared_ptr<AudioClip> Synth::effect(SoundEffect which) {
    auto i = size_t(which);
    if (i >= kRecipes.size()) return nullptr;
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // The recipe runs with the lock held, so a second thread asking meanwhile waits and gets the
    // same clip. synthesize must therefore never lock this mutex itself.
    if (!c.effects[i]) c.effects[i] = synthesize(which);
    return c.effects[i];
}

void Synth::makeAllEffects() {
    // effect locks for each item, so holding the lock around this loop would deadlock.
    for (size_t i = 0; i < kRecipes.size(); ++i) effect(SoundEffect(i));
}

const std::vector<std::shared_ptr<AudioClip>>& Synth::songs() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // The callback captures i by value because it can run long after this loop has ended. The
    // frame count is cut to a whole number.
    if (c.songs.empty())
        for (int i = 0; i < SongComposer::kSongCount; ++i)
            c.songs.push_back(AudioClip::lazy(SongComposer::title(i), kSampleRate, 1,
                                              int64_t(SongComposer::length(i) * kSampleRate),
                                              [i] { return SongComposer::render(i, kSampleRate); }));
    return c.songs;
}

void Synth::resetStatics() {
    // Clips still held elsewhere live on through their shared_ptr, but a reference obtained from
    // songs() sees its vector emptied.
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.effects = {};
    c.songs.clear();
}

} // namespace zelvar
