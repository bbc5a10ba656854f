#pragma once
#include <vector>

namespace zelvar {

class Scene;

/// Something the frame loop calls at its fixed points besides the scene (input, interface, renderer).
class FrameHook {
public:
    virtual ~FrameHook() = default;
    virtual void pollInput() {}
    /// After the fixed steps, before update: pointer events for the interface.
    virtual void interfaceEvents(Scene&) {}
    /// After deferred destruction.
    virtual void render(Scene&) {}
};

/// One frame of the game, in the order every system relies on:
/// input; fixed steps from an accumulator (fixedUpdate, then scene extensions such as physics);
/// interface events; update; lateUpdate; due invokes and tasks; deferred destruction; render;
/// then a pending scene change.
class FrameLoop {
public:
    static void addHook(FrameHook* hook);
    static void removeHook(FrameHook* hook);
    /// Runs one frame of the active scene. `realDelta` is the clock's frame time [s]; a forced
    /// frame time (Time::forcedFrameTime) replaces it.
    static void runFrame(float realDelta);
    /// Leftover scaled time not yet consumed by fixed steps [s].
    static double accumulator() { return accumulator_; }
    static void resetStatics();

private:
    static inline std::vector<FrameHook*> hooks_;
    static inline double accumulator_ = 0.0;
};

} // namespace zelvar
