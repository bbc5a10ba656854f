#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelvar {

/// A sound: 16-bit PCM samples, interleaved by channel, at a sample rate.
///
/// A clip can also be lazy: its length is known at once but its samples are made on first use,
/// or on a worker thread once prepare() is called (songs, which take a while to synthesise).
/// The samples never change once made, so the audio thread may read a ready clip without locks.
class AudioClip {
public:
    using Generator = std::function<std::vector<int16_t>()>;

    /// Float samples in -1..1 (clamped), interleaved.
    static std::shared_ptr<AudioClip> fromFloat(std::string name, int sampleRate, int channels,
                                                const std::vector<float>& samples);
    static std::shared_ptr<AudioClip> fromInt16(std::string name, int sampleRate, int channels,
                                                std::vector<int16_t> samples);
    /// `generate` must return frames × channels samples; fewer are padded with silence.
    static std::shared_ptr<AudioClip> lazy(std::string name, int sampleRate, int channels, int64_t frames,
                                           Generator generate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    int64_t frames() const { return frames_; }
    /// [s]
    double length() const { return sampleRate_ > 0 ? double(frames_) / sampleRate_ : 0.0; }

    /// The samples can be read without waiting.
    bool isReady() const { return ready_.load(std::memory_order_acquire); }
    /// Starts making a lazy clip's samples on a worker thread (no effect once started or ready).
    void prepare();
    /// The interleaved samples; waits for (or makes) a lazy clip's samples first.
    const std::vector<int16_t>& samples() const;
    /// Only when isReady(): the samples without any wait (the audio thread).
    const int16_t* readySamples() const { return data_.data(); }
    /// One sample as a float in -1..1; 0 outside the clip.
    float sample(int64_t frame, int channel) const;

    /// Largest absolute sample, 0..1.
    float peak() const;
    /// Root mean square over all samples, 0..1.
    float rms() const;

    /// Writes a 16-bit PCM WAV file; false (with a log line and `error`) when it cannot.
    bool saveWav(const std::string& path, std::string* error = nullptr) const;

    /// Bytes held by the samples (0 for a lazy clip not yet made).
    size_t memoryBytes() const { return isReady() ? data_.size() * sizeof(int16_t) : 0; }

private:
    AudioClip(std::string name, int sampleRate, int channels, int64_t frames);
    void fill(std::vector<int16_t> samples) const;

    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 1;
    int64_t frames_ = 0;
    mutable std::vector<int16_t> data_;
    mutable std::atomic<bool> ready_{false};
    mutable std::mutex lazyMutex_;
    mutable Generator generate_;
    mutable std::shared_future<void> worker_;
};

} // namespace zelvar
