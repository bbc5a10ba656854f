#include "engine/audio/SongComposer.h"
#include "engine/audio/Synth.h"
#include "engine/audio/VoiceMixer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace zelvar;

// One 10 ms buffer of 44.1 kHz stereo output with N sources playing: the audio callback's work.
static void BM_MixVoices10ms(benchmark::State& state) {
    const int voices = int(state.range(0));
    constexpr int kFrames = 441;
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < int(SoundEffect::Count); ++i) clips.push_back(Synth::effect(SoundEffect(i)));
    std::vector<MixVoice> v;
    for (int i = 0; i < voices; ++i) {
        MixVoice m;
        m.clip = clips[size_t(i) % clips.size()];
        m.loop = true; // keep every voice busy for the whole run
        m.gain = 0.5f;
        m.targetGain = 0.4f;
        m.position = double(i * 37);
        v.push_back(m);
    }
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        VoiceMixer::mix(v, out.data(), kFrames, 2, 44100);
        VoiceMixer::clampOutput(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(voices) * kFrames);
}
BENCHMARK(BM_MixVoices10ms)->Arg(1)->Arg(8)->Arg(32);

// Making every effect clip, as the game does at start-up.
static void BM_SynthesizeAllEffects(benchmark::State& state) {
    for (auto _ : state) {
        size_t bytes = 0;
        for (int i = 0; i < int(SoundEffect::Count); ++i) bytes += Synth::synthesize(SoundEffect(i))->memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SynthesizeAllEffects)->Unit(benchmark::kMillisecond);

// One song, for scale: it is made on a worker thread, not at start-up.
static void BM_RenderSong(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SongComposer::render(int(state.range(0)), Synth::kSampleRate).data());
}
BENCHMARK(BM_RenderSong)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
