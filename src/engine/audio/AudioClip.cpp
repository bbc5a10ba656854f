/*
 * Holds 16-bit PCM sound whose samples are either given up front or made once by a generator, on a
 * worker thread or in the first caller that needs them. Either way they pass through one function
 * that fits them to the frame count and then raises the ready flag. The mutex decides who takes
 * the generator, so it runs at most once. The level measurements and the WAV writer go through the
 * same accessor and may therefore wait for synthesis.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvar {

namespace {
// Low byte first, as WAV requires, whatever the host's byte order: 0x1234 is stored as 34 12.
void put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(uint8_t(v & 0xff));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t((v >> (8 * i)) & 0xff));
}
} // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, int64_t frames)
    : name_(std::move(name)), sampleRate_(std::max(1, sampleRate)), channels_(std::clamp(channels, 1, 2)),
      frames_(std::max<int64_t>(0, frames)) {}

AudioClip::~AudioClip() {
    // The worker writes into this object through a raw `this`, so the object must outlive it.
    if (worker_.valid()) worker_.wait();
}

std::shared_ptr<AudioClip> AudioClip::fromFloat(std::string name, int sampleRate, int channels,
                                                const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // NaN and infinities become silence, since clamping would let NaN through to the integer
        // conversion.
        float v = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps both ends symmetric: -1 gives -32767, and 0.5 gives 16383.5,
        // which rounds to 16384 in the default mode.
        pcm[i] = int16_t(std::lrint(v * 32767.0f));
    }
    return fromInt16(std::move(name), sampleRate, channels, std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::fromInt16(std::string name, int sampleRate, int channels,
                                                std::vector<int16_t> samples) {
    int ch = std::clamp(channels, 1, 2);
    // An incomplete last frame is dropped: 5 stereo samples make 2 frames, and fill() cuts the
    // data to 4.
    std::shared_ptr<AudioClip> c(new AudioClip(std::move(name), sampleRate, ch, int64_t(samples.size()) / ch));
    c->fill(std::move(samples));
    return c;
}

std::shared_ptr<AudioClip> AudioClip::lazy(std::string name, int sampleRate, int channels, int64_t frames,
                                           Generator generate) {
    std::shared_ptr<AudioClip> c(new AudioClip(std::move(name), sampleRate, channels, frames));
    c->generate_ = std::move(generate);
    return c;
}

void AudioClip::fill(std::vector<int16_t> samples) const {
    samples.resize(size_t(frames_) * size_t(channels_), 0);
    data_ = std::move(samples);
    // The release store must follow the move into data_; it pairs with the acquire in isReady(),
    // so whoever sees true also sees the samples.
    ready_.store(true, std::memory_order_release);
}

void AudioClip::prepare() {
    std::lock_guard lock(lazyMutex_);
    if (isReady() || worker_.valid() || !generate_) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads: the clip is made on the main thread when it is first played.
    return;
#endif
    // Taking the generator under the lock leaves worker_ as the only source, which samples() then
    // waits on.
    Generator g = std::move(generate_);
    generate_ = nullptr;
    worker_ = std::async(std::launch::async, [this, g = std::move(g)] { fill(g()); }).share();
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (isReady()) return data_;
    std::shared_future<void> w;
    {
        std::lock_guard lock(lazyMutex_);
        if (!isReady() && !worker_.valid()) {
            if (generate_) {
                Generator g = std::move(generate_);
                generate_ = nullptr;
                fill(g());
            } else {
                // With neither data, worker nor generator, the clip becomes silence of its full
                // length.
                fill({});
            }
        }
        w = worker_;
    }
    // Waits on a copy, after the lock is released, so other callers are not held up by the mutex
    // meanwhile.
    if (w.valid()) w.wait();
    return data_;
}

float AudioClip::sample(int64_t frame, int channel) const {
    if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
    return float(samples()[size_t(frame * channels_ + channel)]) / 32767.0f;
}

float AudioClip::peak() const {
    int m = 0;
    // Widening to int first matters for -32768, whose magnitude does not fit in 16 bits; the final
    // min() brings its 32768 / 32767 back to 1.
    for (int16_t s : samples()) m = std::max(m, std::abs(int(s)));
    return std::min(1.0f, float(m) / 32767.0f);
}

float AudioClip::rms() const {
    const auto& s = samples();
    if (s.empty()) return 0.0f;
    double sum = 0.0;
    for (int16_t v : s) sum += double(v) * double(v);
    return float(std::sqrt(sum / double(s.size())) / 32767.0);
}

bool AudioClip::saveWav(const std::string& path, std::string* error) const {
    const auto& s = samples();
    const uint32_t dataBytes = uint32_t(s.size() * 2);
    std::vector<unsigned char> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes - 8 = 36, plus the data.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, uint16_t(channels_));
    put32(b, uint32_t(sampleRate_));
    put32(b, uint32_t(sampleRate_ * channels_ * 2));
    put16(b, uint16_t(channels_ * 2));
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (int16_t v : s) put16(b, uint16_t(v));

    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::string message = "cannot write '" + path + "'";
        Log::error("audio: ", message);
        if (error) *error = message;
    }
    return ok;
}

} // namespace zelvar
