#include "engine/audio/SongComposer.h"

#include "engine/audio/Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace zelvar {

namespace {
using namespace dsp;

constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kLydian = {0, 2, 4, 6, 7, 9, 11};

enum class Lead { ElectricPiano, Flute, Bell };

struct Style {
    std::string_view title;
    int tonic;                  // MIDI note of the key's root near the middle of the keyboard
    std::array<int, 7> scale;
    float bpm;
    std::array<int, 4> verse;   // scale degree of each bar's chord
    std::array<int, 4> bridge;
    std::string_view form;      // I intro, A verse, a verse with arpeggio, B bridge, O outro
    Lead lead;
    bool drums;
    uint32_t seed;
};

constexpr Style kStyles[SongComposer::kSongCount] = {
    {"First Light", 62, kMajor, 72, {0, 4, 5, 3}, {5, 3, 0, 4}, "IAaBaO", Lead::ElectricPiano, false, 101},
    {"Night Side", 57, kMinor, 64, {0, 5, 2, 6}, {3, 0, 5, 6}, "IAaBaO", Lead::Flute, false, 202},
    {"Long Orbit", 65, kLydian, 80, {0, 5, 1, 4}, {3, 4, 2, 5}, "IAaBaBaO", Lead::Bell, true, 303},
};

constexpr double kTail = 4.0; // reverb and echoes after the last bar [s]

int sectionBars(char s) {
    switch (s) {
    case 'I': return 4;
    case 'O': return 6;
    default: return 8;
    }
}

int totalBars(const Style& st) {
    int n = 0;
    for (char s : st.form) n += sectionBars(s);
    return n;
}

double barSeconds(const Style& st) { return 4.0 * 60.0 / st.bpm; }

enum class Inst { Pad, Bass, Lead, Arp, Kick, Shaker };

struct Note {
    double start = 0, length = 0;
    float midi = 60, velocity = 1;
    Inst inst = Inst::Pad;
};

// A scale degree (any integer; 7 is the tonic an octave up) as a MIDI note.
float pitchOf(const Style& st, int degree, int octave) {
    int o = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - o * 7;
    return float(st.tonic + 12 * (o + octave) + st.scale[size_t(d)]);
}

// Two bars of melody on an eighth-note grid: onset slot, length in slots, scale step from the chord root.
struct MotifNote {
    int slot, length, offset;
};
using Motif = std::vector<MotifNote>;

Motif makeMotif(Rng& r) {
    // Never destroyed: a song still being made on a worker thread may read it while the
    // program's statics are torn down.
    static const auto& kRhythms = *new std::vector<std::vector<std::pair<int, int>>>{
        {{0, 3}, {3, 1}, {4, 4}, {8, 2}, {10, 2}, {12, 4}},
        {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},
        {{1, 1}, {2, 2}, {4, 3}, {7, 1}, {8, 4}, {12, 2}, {14, 2}},
        {{0, 4}, {4, 2}, {6, 2}, {8, 3}, {11, 1}, {12, 4}},
        {{0, 2}, {2, 1}, {3, 3}, {6, 2}, {8, 4}, {12, 3}, {15, 1}},
    };
    const auto& rhythm = kRhythms[size_t(r.rangeInt(0, int(kRhythms.size())))];
    Motif m;
    int offset = std::array<int, 3>{0, 2, 4}[size_t(r.rangeInt(0, 3))];
    for (auto [slot, len] : rhythm) {
        if (!m.empty()) {
            static constexpr int kSteps[] = {-2, -1, -1, 1, 1, 2, 0, 3};
            offset += kSteps[r.rangeInt(0, 8)];
        }
        // Strong beats land on chord tones.
        if (slot % 4 == 0) {
            int best = offset, bestDist = 99;
            for (int tone : {-3, 0, 2, 4, 7, 9}) {
                int dist = std::abs(tone - offset);
                if (dist < bestDist) best = tone, bestDist = dist;
            }
            offset = best;
        }
        offset = std::clamp(offset, -3, 9);
        m.push_back({slot, len, offset});
    }
    return m;
}

// The answering half of a phrase: the motif's start, then a close on a long chord tone.
Motif answer(const Motif& m, Rng& r) {
    Motif a;
    for (const auto& n : m)
        if (n.slot < 8) a.push_back(n);
    int close = r.uniform() < 0.6f ? 0 : 2;
    a.push_back({8, 8, close});
    return a;
}

// Small changes for a later verse: passing tones moved by a step.
Motif ornament(const Motif& m, Rng& r) {
    Motif o = m;
    for (auto& n : o)
        if (n.slot % 4 != 0 && r.uniform() < 0.4f) n.offset += r.uniform() < 0.5f ? -1 : 1;
    return o;
}

std::vector<Note> compose(const Style& st) {
    Rng r(st.seed);
    const double bar = barSeconds(st), beat = bar / 4, slot = beat / 2;
    Motif verse = makeMotif(r), bridge = makeMotif(r);
    Motif verseAnswer = answer(verse, r), bridgeAnswer = answer(bridge, r);
    Motif verseLate = ornament(verse, r);

    std::vector<Note> notes;
    int barIndex = 0;
    const int bars = totalBars(st);
    int sectionIndex = 0;
    for (char section : st.form) {
        const int n = sectionBars(section);
        const auto& prog = section == 'B' ? st.bridge : st.verse;
        const bool laterVerse = section == 'a' && sectionIndex > 2;
        for (int k = 0; k < n; ++k, ++barIndex) {
            const double t0 = barIndex * bar;
            const int root = prog[size_t(k % 4)];
            // Intro swells in, outro dies away.
            float level = 1.0f;
            if (section == 'I') level = 0.55f + 0.45f * float(k) / float(n);
            if (section == 'O') level = 1.0f - 0.6f * float(k) / float(n);

            // Pad: root, third, fifth and a seventh (a ninth in the bridge) held through the bar.
            for (int tone : {0, 2, 4, section == 'B' ? 8 : 6})
                notes.push_back({t0, bar, pitchOf(st, root + tone, tone == 0 ? -1 : 0) - 12, 0.9f * level, Inst::Pad});

            if (section != 'I' && !(section == 'O' && k >= n - 2)) {
                const float b = pitchOf(st, root, -2);
                if (section == 'a' || section == 'B') {
                    notes.push_back({t0, 2 * beat, b, level, Inst::Bass});
                    notes.push_back({t0 + 2 * beat, 1.5 * beat, pitchOf(st, root + 4, -2), 0.85f * level, Inst::Bass});
                    notes.push_back({t0 + 3.5 * beat, 0.5 * beat, b, 0.7f * level, Inst::Bass});
                } else {
                    notes.push_back({t0, 4 * beat, b, level, Inst::Bass});
                }
            }

            // Melody: two-bar motifs, every second pair an answer.
            if (section == 'A' || section == 'a' || section == 'B' || (section == 'O' && k < 2)) {
                const bool second = (k / 2) % 2 == 1;
                const Motif& m = section == 'B' ? (second ? bridgeAnswer : bridge)
                                 : second      ? verseAnswer
                                 : laterVerse  ? verseLate
                                               : verse;
                const int half = k % 2; // which bar of the motif
                // Keep each bar near the middle of the melody range.
                int shift = 0;
                if (root > 3) shift = -7;
                for (const auto& mn : m) {
                    if (mn.slot / 8 != half) continue;
                    float vel = (mn.slot % 4 == 0 ? 1.0f : 0.8f) * r.range(0.88f, 1.0f) * level;
                    notes.push_back({t0 + (mn.slot % 8) * slot, mn.length * slot * 0.95,
                                     pitchOf(st, root + mn.offset + shift, 1), vel, Inst::Lead});
                }
            }

            if (section == 'a' || (section == 'B' && st.drums)) {
                static constexpr int kArp[8] = {0, 2, 4, 7, 9, 7, 4, 2};
                for (int e = 0; e < 8; ++e)
                    notes.push_back({t0 + e * slot, slot * 1.5, pitchOf(st, root + kArp[e], 0),
                                     (e % 2 == 0 ? 0.55f : 0.4f) * level, Inst::Arp});
            }

            if (st.drums && (section == 'a' || section == 'B')) {
                for (int b = 0; b < 4; b += 2) notes.push_back({t0 + b * beat, beat, 0, 0.8f, Inst::Kick});
                for (int e = 1; e < 8; e += 2) notes.push_back({t0 + e * slot, slot, 0, r.range(0.5f, 0.8f), Inst::Shaker});
            }
        }
        ++sectionIndex;
    }
    // The last chord rings out under the tail.
    const double end = bars * bar;
    const int finalRoot = 0;
    for (int tone : {0, 2, 4, 7})
        notes.push_back({end, 2 * bar, pitchOf(st, finalRoot + tone, 0) - 12, 0.5f, Inst::Pad});
    return notes;
}

struct Tables {
    Wavetable sine = Wavetable::fromHarmonics({1});
    Wavetable pad = Wavetable::fromHarmonics({1, 0.35f, 0.18f, 0.08f, 0.05f, 0.02f});
    Wavetable bass = Wavetable::fromHarmonics({1, 0.25f, 0.08f});
};
const Tables& tables() {
    static const Tables& t = *new Tables; // never destroyed, as kRhythms above
    return t;
}

// Renders one note into `bus` (which may be shorter than the note).
void renderNote(const Note& n, const Style& st, std::vector<float>& bus, float rate, Rng& noise) {
    const Tables& tb = tables();
    const float f = midiToHz(n.midi);
    const size_t s0 = size_t(n.start * rate);
    if (s0 >= bus.size()) return;
    float release = 0.3f, amp = 0.1f;
    switch (n.inst) {
    case Inst::Pad: release = 1.8f; amp = 0.055f; break;
    case Inst::Bass: release = 0.3f; amp = 0.2f; break;
    case Inst::Lead: release = st.lead == Lead::Flute ? 0.3f : 1.2f; amp = 0.14f; break;
    case Inst::Arp: release = 0.8f; amp = 0.06f; break;
    case Inst::Kick: release = 0.0f; amp = 0.3f; break;
    case Inst::Shaker: release = 0.0f; amp = 0.035f; break;
    }
    // A note that runs past the end of a partial render is cut, never reshaped.
    const size_t full = size_t((n.length + release) * rate) + 1;
    const size_t count = std::min(bus.size() - s0, full);
    const float len = float(n.length), dt = 1.0f / rate;
    amp *= n.velocity;
    switch (n.inst) {
    case Inst::Pad: {
        // Two voices a few cents apart and a slow swell: a soft, moving chord.
        // The level moves slowly, so it is worked out every 32 samples and ramped between.
        const double f1 = f * 1.003, f2 = f * 0.997;
        auto level = [&](float t) { return amp * envelope(t, 0.9f, len, release) * (1.0f + 0.08f * tb.sine.at(0.23 * t + f * 0.001)); };
        for (size_t b = 0; b < count; b += 32) {
            const size_t end = std::min(full, b + 32);
            float g = level(float(b) * dt);
            const float dg = (level(float(end) * dt) - g) / float(end - b);
            for (size_t i = b; i < std::min(end, count); ++i, g += dg) {
                double t = double(i) * dt;
                bus[s0 + i] += g * (tb.pad.at(f1 * t) + tb.pad.at(f2 * t + 0.37));
            }
        }
        break;
    }
    case Inst::Bass: {
        float body = 1.0f;
        const float k = std::exp(-dt / 0.3f);
        for (size_t i = 0; i < count; ++i) {
            float t = float(i) * dt;
            body *= k;
            bus[s0 + i] += amp * envelope(t, 0.015f, len, release) * (0.7f + 0.3f * body) * tb.bass.at(double(f) * t);
        }
        break;
    }
    case Inst::Lead: {
        if (st.lead == Lead::Flute) {
            // A breathy sine with vibrato that grows in after the attack.
            OnePole breath;
            breath.setLowpass(1800, rate);
            double phase = 0;
            for (size_t i = 0; i < count; ++i) {
                float t = float(i) * dt;
                float vib = 1.0f + 0.004f * std::min(1.0f, std::max(0.0f, t - 0.3f) * 2) * tb.sine.at(5.0 * t);
                phase += f * vib * dt;
                float v = tb.sine.at(phase) + 0.15f * tb.sine.at(2 * phase) + 0.25f * breath.lowpass(noise.white());
                bus[s0 + i] += amp * 0.9f * envelope(t, 0.07f, len, release) * v;
            }
        } else {
            // Two-operator FM: a modulator at ratio × f, its depth falling away after the strike.
            const bool bell = st.lead == Lead::Bell;
            const float ratio = bell ? 3.5f : 1.0f, tauIndex = bell ? 0.15f : 0.5f;
            // Sidebands reach about f + (index + 1) × ratio × f; past half the sample rate they
            // fold back as harsh noise, so high notes get a gentler strike.
            const float ceiling = std::max(0.3f, (0.43f * rate - f) / (ratio * f) - 1.0f);
            const float index0 = std::min(bell ? 2.2f : 1.6f, ceiling);
            const float tauAmp = bell ? 0.8f : 1.1f;
            const float kIndex = std::exp(-dt / tauIndex), kAmp = std::exp(-dt / tauAmp);
            float index = index0, body = 1.0f;
            for (size_t i = 0; i < count; ++i) {
                float t = float(i) * dt;
                index *= kIndex;
                body *= kAmp;
                float mod = tb.sine.at(double(f) * ratio * t);
                float v = tb.sine.at(double(f) * t + (index + 0.15f) * mod * 0.159f);
                float gate = t <= len ? 1.0f : std::max(0.0f, 1.0f - (t - len) / release);
                bus[s0 + i] += amp * std::min(1.0f, t / 0.006f) * body * gate * v;
            }
        }
        break;
    }
    case Inst::Arp: {
        // A pluck: each harmonic dies faster than the one below it.
        float h[4] = {1, 0.5f, 0.3f, 0.15f};
        float k[4];
        for (int j = 0; j < 4; ++j) k[j] = std::exp(-dt / (0.6f / float(j + 1)));
        for (size_t i = 0; i < count; ++i) {
            float t = float(i) * dt, v = 0;
            for (int j = 0; j < 4; ++j) {
                h[j] *= k[j];
                v += h[j] * tb.sine.at(double(f) * (j + 1) * t);
            }
            bus[s0 + i] += amp * std::min(1.0f, t / 0.003f) * v;
        }
        break;
    }
    case Inst::Kick: {
        double phase = 0;
        const float k = std::exp(-dt / 0.18f);
        float body = 1.0f;
        for (size_t i = 0; i < count; ++i) {
            float t = float(i) * dt;
            float fk = 50.0f + 70.0f * std::exp(-t / 0.03f);
            phase += fk * dt;
            body *= k;
            bus[s0 + i] += amp * std::min(1.0f, t / 0.002f) * body * tb.sine.at(phase);
        }
        break;
    }
    case Inst::Shaker: {
        OnePole hp;
        hp.setLowpass(5000, rate);
        const float k = std::exp(-dt / 0.03f);
        float body = 1.0f;
        for (size_t i = 0; i < count; ++i) {
            float t = float(i) * dt;
            body *= k;
            bus[s0 + i] += amp * std::min(1.0f, t / 0.002f) * body * hp.highpass(noise.white());
        }
        break;
    }
    }
}
} // namespace

std::string SongComposer::title(int index) {
    return index >= 0 && index < kSongCount ? std::string(kStyles[index].title) : std::string();
}

double SongComposer::length(int index) {
    if (index < 0 || index >= kSongCount) return 0.0;
    return totalBars(kStyles[index]) * barSeconds(kStyles[index]) + kTail;
}

std::vector<int16_t> SongComposer::render(int index, int sampleRate, double maxSeconds) {
    if (index < 0 || index >= kSongCount || sampleRate <= 0) return {};
    const Style& st = kStyles[index];
    const float rate = float(sampleRate);
    size_t total = size_t(length(index) * sampleRate);
    size_t n = maxSeconds > 0 ? std::min(total, size_t(maxSeconds * sampleRate)) : total;

    std::vector<float> pad(n, 0.0f), bass(n, 0.0f), lead(n, 0.0f), arp(n, 0.0f), drums(n, 0.0f);
    const std::vector<Note> notes = compose(st);
    for (size_t k = 0; k < notes.size(); ++k) {
        const Note& note = notes[k];
        if (note.start * sampleRate >= double(n)) continue;
        Rng noise(st.seed ^ uint32_t(k * 7919 + 1)); // each note its own, so a cut note changes no other
        std::vector<float>* bus = &pad;
        switch (note.inst) {
        case Inst::Pad: bus = &pad; break;
        case Inst::Bass: bus = &bass; break;
        case Inst::Lead: bus = &lead; break;
        case Inst::Arp: bus = &arp; break;
        default: bus = &drums; break;
        }
        renderNote(note, st, *bus, rate, noise);
    }

    // Echo on the melody: a dotted eighth, darkening with every repeat.
    const double beat = 60.0 / st.bpm;
    DelayLine echo(size_t(0.75 * beat * sampleRate));
    OnePole echoTone;
    echoTone.setLowpass(2500, rate);
    Reverb room(rate, 1.1f);
    OnePole padTone;
    padTone.setLowpass(2200, rate);

    const double music = totalBars(st) * barSeconds(st);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        float e = echo.read();
        echo.write(lead[i] + echoTone.lowpass(e) * 0.38f);
        float leadWet = lead[i] + 0.3f * e;
        float p = padTone.lowpass(pad[i]);
        float wet = room.process(0.3f * p + 0.45f * leadWet + 0.45f * arp[i] + 0.05f * bass[i]);
        float mix = p + bass[i] + leadWet + arp[i] + drums[i] + 0.9f * wet;
        double t = double(i) / sampleRate;
        float fade = float(std::clamp(std::min(t / 2.0, (music + kTail - t) / (kTail + 4.0)), 0.0, 1.0));
        out[i] = int16_t(std::lrint(softLimit(mix * fade) * 32767.0f));
    }
    return out;
}

} // namespace zelvar
