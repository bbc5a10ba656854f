#pragma once
#include <functional>
#include <vector>

namespace zelvar::ui {

/// A list of callbacks a control calls when something happens (a click, a new value).
template <class... Args>
struct UiEvent {
    std::vector<std::function<void(Args...)>> listeners;

    void addListener(std::function<void(Args...)> fn) { listeners.push_back(std::move(fn)); }
    void removeAllListeners() { listeners.clear(); }
    /// Calls every listener in the order added; listeners added meanwhile wait for the next call.
    void invoke(Args... args) const {
        auto copy = listeners;
        for (auto& fn : copy)
            if (fn) fn(args...);
    }
};

} // namespace zelvar::ui
