#pragma once
#include "engine/audio/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvar {

class AudioSource;
class FrameHook;

enum class AudioBackend {
    Auto, ///< SDL when a device opens, otherwise none
    Null, ///< no output
};

/// The process-wide audio: the output device and the sources that play.
///
/// Once per frame (its frame hook runs after everything else in the frame) it advances every
/// playing source by the unscaled frame time, works out each one's gain through its mixer,
/// and hands the voices to the device. A device that cannot be opened never stops the game:
/// the null device takes its place and this is logged once.
class AudioSystem {
public:
    static void init(AudioBackend backend = AudioBackend::Auto);
    /// Closes the device; the null device remains.
    static void shutdown();
    static AudioDevice& device();
    static void setDevice(std::unique_ptr<AudioDevice> device);
    /// Advances the sources by dt [s] and submits the voices.
    static void update(float dt);
    /// Add to the frame loop to run update every frame.
    static FrameHook& frameHook();
    static size_t sourceCount();
    /// Closes the device and forgets every source (tests).
    static void resetStatics();

private:
    friend class AudioSource;
    static void registerSource(AudioSource* source);
    static void unregisterSource(AudioSource* source);
    static uint64_t nextVoiceId();
};

} // namespace zelvar
