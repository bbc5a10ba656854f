/*
 * Advances the clock, polls the hooks, spends scaled time in fixed steps, then takes the active
 * scene through its phases. Time not used by a fixed step stays in accumulator_ for the next
 * frame. Without an active scene the clock and input still run, but nothing is accumulated.
 */
#include "engine/core/FrameLoop.h"

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace zelvar {

void FrameLoop::addHook(FrameHook* hook) {
    if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
}

void FrameLoop::removeHook(FrameHook* hook) { std::erase(hooks_, hook); }

void FrameLoop::runFrame(float realDelta) {
    float dt = Time::forcedFrameTime > 0.0f ? Time::forcedFrameTime : realDelta;
    dt = std::clamp(dt, 0.0f, Time::maximumDeltaTime);
    ++Time::frameCount;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::unscaledTime += dt;
    Time::time += Time::deltaTime;

    SceneManager::inFrame = true;
    for (auto* h : hooks_) h->pollInput();

    Scene* scene = SceneManager::activeScene();
    if (scene) {
        accumulator_ += Time::deltaTime;
        const float step = Time::fixedDeltaTime;
        const float frameDelta = Time::deltaTime;
        // A tiny epsilon keeps 0.02 s frames from skipping steps through rounding.
        while (step > 0.0f && accumulator_ + 1e-7 >= step) {
            // With a step of 0.02 and 0.05 accumulated, two steps run and about 0.01 is left over.
            accumulator_ -= step;
            Time::fixedTime += step;
            Time::inFixedStep = true;
            // Code run by a fixed step reads the step length from Time::deltaTime; the frame's own
            // value is put back after the loop.
            Time::deltaTime = step;
            scene->runFixedUpdate(step);
            Time::inFixedStep = false;
        }
        Time::deltaTime = frameDelta;

        for (auto* h : hooks_) h->interfaceEvents(*scene);
        scene->runUpdate();
        scene->runLateUpdate();
        scene->runDelayed();
        scene->flushDestroyed();
        for (auto* h : hooks_) h->render(*scene);
    }
    SceneManager::inFrame = false;
    SceneManager::endOfFrame();
}

void FrameLoop::resetStatics() {
    hooks_.clear();
    accumulator_ = 0.0;
}

} // namespace zelvar
