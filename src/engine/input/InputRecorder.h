#pragma once
#include "engine/input/InputEvent.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvar {

/// Keeps the input a run received, frame by frame, as a script ScriptedInputBackend replays:
/// every event queued to Input (by the platform backend, a script or a test) is kept with the
/// frame that first offers it, counted from the start of the recording as the script counts
/// from its installation. A run started with the recording, replayed from its first frame with
/// the same seed and frame times, receives the same events in the same frames.
class InputRecorder {
public:
    /// Drops what was kept and records from the next frame on.
    static void start();
    static void stop();
    static bool active() { return active_; }
    /// Keeps every frame's length too (a run on the clock), written as the header's "frameTimes".
    static void keepFrameTimes(bool keep);
    /// Input calls these: an event queued, and a frame's queue applied after `frameTime` [s].
    static void record(const InputEvent& event);
    static void endFrame(float frameTime = 0.0f);
    /// Frames ended since the start.
    static int64_t frames() { return frame_; }
    static size_t eventCount();

    /// Members of the script's "replay" header (the seed, the frame time, the first scene...).
    static void setHeader(std::string_view key, std::string_view value);
    static void setHeader(std::string_view key, double value);
    static void setHeader(std::string_view key, int64_t value);
    /// The recording so far as a script: {"replay": {header, "frames": N[, "frameTimes": [...]]},
    /// "events": [...]}.
    static std::string script();

    static void resetStatics();

private:
    static inline bool active_ = false;
    static inline int64_t frame_ = 0;
    static inline bool keepFrameTimes_ = false;
};

} // namespace zelvar
