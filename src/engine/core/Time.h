#pragma once
#include <cstdint>

namespace zelvar {

/// Frame and physics time of the running game. Written by the frame loop only.
class Time {
public:
    /// Scaled time of the current frame [s]; during fixedUpdate it is the fixed step.
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    /// Physics step [s].
    static inline float fixedDeltaTime = 0.02f;
    /// Longest frame the game simulates; slower frames are clamped to it [s].
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline float timeScale = 1.0f;
    /// Scaled time since start [s].
    static inline double time = 0.0;
    static inline double unscaledTime = 0.0;
    /// Scaled time at the start of the current fixed step [s].
    static inline double fixedTime = 0.0;
    static inline int64_t frameCount = 0;
    static inline bool inFixedStep = false;
    /// When positive, every frame lasts exactly this long whatever the clock says [s].
    static inline float forcedFrameTime = 0.0f;

    static void resetStatics() {
        deltaTime = unscaledDeltaTime = 0.0f;
        fixedDeltaTime = 0.02f;
        maximumDeltaTime = 1.0f / 3.0f;
        timeScale = 1.0f;
        time = unscaledTime = fixedTime = 0.0;
        frameCount = 0;
        inFixedStep = false;
        forcedFrameTime = 0.0f;
    }
};

} // namespace zelvar
