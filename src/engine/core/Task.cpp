/*
 * Advances coroutines by polling: each step checks the stored wait and resumes the body only once
 * it is met. The free functions build the waits, measured from the current frame or scaled time.
 */
#include "engine/core/Task.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <exception>

namespace zelvar {

void Task::promise_type::unhandled_exception() {
    // The exception ends here, so the task counts as done and a parent awaiting it carries on.
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error("task failed: ", e.what());
    } catch (...) {
        Log::error("task failed with an unknown exception");
    }
}

bool Task::step() {
    if (done()) return false;
    auto& wait = handle_->promise().wait;
    using K = Wait::Kind;
    switch (wait.kind) {
    case K::Frame:
        if (Time::frameCount <= wait.afterFrame) return true;
        break;
    case K::Seconds:
        if (Time::time + 1e-6 < wait.untilTime) return true;
        break;
    case K::Until:
        if (wait.condition && !wait.condition()) return true;
        break;
    case K::Child: {
        auto child = wait.child;
        if (child && *child && !child->done()) {
            // The parent steps its child through a borrowed handle; when the child finishes, the
            // parent resumes in the same step.
            Task proxy;
            proxy.handle_ = child;
            bool running = proxy.step();
            proxy.handle_.reset();
            if (running) return true;
        }
        break;
    }
    case K::None: break;
    }
    // Cleared before resuming, because the body stores its next wait during resume().
    wait = Wait{};
    handle_->resume();
    return !handle_->done();
}

detail::WaitAwaiter nextFrame() { return {Task::Wait{Task::Wait::Kind::Frame, 0, Time::frameCount, {}, {}}}; }

detail::WaitAwaiter waitSeconds(double seconds) {
    return {Task::Wait{Task::Wait::Kind::Seconds, Time::time + seconds, 0, {}, {}}};
}

detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {Task::Wait{Task::Wait::Kind::Until, 0, 0, std::move(condition), {}}};
}

} // namespace zelvar
