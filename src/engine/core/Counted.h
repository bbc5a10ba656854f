#pragma once
#include <cstdint>

namespace zelvar {

/// A value field that counts the assignments that change it. The count is shared by every field
/// declared with the same CounterTag, so a reader can tell at a glance that one of a thousand
/// such fields may have changed, without visiting them. It reads as the value itself.
template <class T, class CounterTag> class Counted {
public:
    using value_type = T;

    Counted() = default;
    Counted(T value) : value_(value) {}
    Counted(const Counted&) = default;
    Counted& operator=(const Counted& other) { return set(other.value_); }
    Counted& operator=(T value) { return set(value); }
    Counted& operator+=(T d) { return set(value_ + d); }
    Counted& operator-=(T d) { return set(value_ - d); }
    Counted& operator*=(T d) { return set(value_ * d); }
    Counted& operator/=(T d) { return set(value_ / d); }

    operator T() const { return value_; }
    T get() const { return value_; }

    /// Grows with every change of any field of this CounterTag.
    static uint64_t changes() { return changes_; }

private:
    Counted& set(T value) {
        // A NaN never equals itself, so assigning one always counts: a reader recomputes once too often, never too rarely.
        if (!(value == value_)) ++changes_;
        value_ = value;
        return *this;
    }

    T value_{};
    static inline uint64_t changes_ = 0;
};

template <class T> struct IsCounted { static constexpr bool value = false; };
template <class T, class Tag> struct IsCounted<Counted<T, Tag>> { static constexpr bool value = true; };

} // namespace zelvar
