/*
 * Stores a slot index and generation instead of a pointer, and looks the target up in the Object
 * table on each access. Copying also consults the active remap table, which is how
 * Scene::instantiate redirects references into a copied tree.
 */
#pragma once
#include "engine/core/Object.h"

#include <type_traits>

namespace zelvar {

/// The only way to hold another scene object or component across frames: a generational
/// handle that tests false once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            index_ = target->slotIndex();
            generation_ = target->slotGeneration();
        }
    }
    Ref(const Ref& other) : index_(other.index_), generation_(other.generation_) { remap(); }
    Ref& operator=(const Ref& other) {
        index_ = other.index_;
        generation_ = other.generation_;
        remap();
        return *this;
    }
    // This goes through the live pointer, so converting a Ref whose target is gone gives an empty
    // one.
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(Object::resolve(index_, generation_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    /// Same target (both may be gone).
    bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    // An expired Ref equals nullptr here, though its stored handle still differs from an empty
    // Ref's.
    bool operator==(const T* p) const { return get() == p; }
    void reset() { index_ = generation_ = 0; }

    uint32_t slotIndex() const { return index_; }
    uint32_t slotGeneration() const { return generation_; }

private:
    void remap() {
        if (const auto* table = Object::activeRemap(); table && index_ != 0) {
            // If the table maps (5, 2) to (9, 1), a copy of a Ref to (5, 2) refers to (9, 1).
            // Targets not in the table stay as they are.
            auto it = table->find({index_, generation_});
            if (it != table->end()) {
                index_ = it->second.index;
                generation_ = it->second.generation;
            }
        }
    }
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

} // namespace zelvar
