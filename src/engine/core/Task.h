#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace zelvar {

/// Work spread over frames: a coroutine that the scene resumes once per frame.
///   Task fadeIn() { for (...) { ...; co_await nextFrame(); } }
/// It runs at once up to its first co_await. Awaiting another Task runs that one to its end first.
class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    /// What a suspended task waits for; checked once per frame.
    struct Wait {
        enum class Kind { None, Frame, Seconds, Until, Child } kind = Kind::None;
        double untilTime = 0.0;            ///< scaled Time::time to resume at [s]
        int64_t afterFrame = 0;            ///< resume in a later frame than this
        std::function<bool()> condition;   ///< for Until
        std::shared_ptr<Handle> child;     ///< for Child
    };

    struct promise_type {
        Wait wait;
        bool failed = false;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Task() = default;
    // The frame dies with its last owner (a waiting parent may share a child's frame).
    explicit Task(Handle h)
        : handle_(new Handle(h), [](Handle* p) {
              if (*p) p->destroy();
              delete p;
          }) {}
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() = default;

    bool valid() const { return handle_ && *handle_; }
    bool done() const { return !valid() || handle_->done(); }
    /// Resumes the task if what it waits for has come; true while it still runs.
    bool step();

    // co_await on a Task: the parent waits until the child is done.
    bool await_ready() const { return done(); }
    void await_suspend(std::coroutine_handle<promise_type> parent) {
        parent.promise().wait = Wait{Wait::Kind::Child, 0, 0, {}, handle_};
    }
    void await_resume() const {}

private:
    std::shared_ptr<Handle> handle_;
};

namespace detail {
struct WaitAwaiter {
    Task::Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
} // namespace detail

/// Resume in the next frame.
detail::WaitAwaiter nextFrame();
/// Resume once this much scaled time has passed [s].
detail::WaitAwaiter waitSeconds(double seconds);
/// Resume in the first frame where the condition holds (checked once per frame).
detail::WaitAwaiter waitUntil(std::function<bool()> condition);

} // namespace zelvar
