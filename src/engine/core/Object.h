#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zelvar {

/// Base of everything a Ref can point at (scene objects and components). Each live Object owns
/// one slot of a process-wide generational table; the slot's generation changes when the
/// object dies, which is what makes every Ref to it test false.
class Object {
public:
    Object();
    Object(const Object&);
    Object& operator=(const Object&) { return *this; } // identity is never copied
    virtual ~Object();

    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const;

    /// Resolves (index, generation) to a live object, or nullptr.
    static Object* resolve(uint32_t index, uint32_t generation);
    /// Number of live objects (for leak checks in tests).
    static std::size_t liveCount();

    // --- used by instantiate to let references inside a copied tree point into the copy ---
    struct SlotId {
        uint32_t index = 0, generation = 0;
        bool operator==(const SlotId&) const = default;
    };
    /// Takes a slot with no object yet; the next Object constructed with `bindNextTo` set binds to it.
    static SlotId reserveSlot();
    static void releaseReserved(SlotId id);
    /// While set, the next Object constructed (or copy-constructed) takes this reserved slot.
    static void bindNextTo(SlotId id);

    struct SlotIdHash {
        std::size_t operator()(const SlotId& s) const {
            return std::hash<std::uint64_t>{}((std::uint64_t(s.index) << 32) ^ s.generation); // size_t may be 32-bit
        }
    };
    using RemapTable = std::unordered_map<SlotId, SlotId, SlotIdHash>;
    /// While a table is active, copying a Ref whose target is a key of it yields a Ref to the value.
    static const RemapTable* activeRemap() { return activeRemap_; }
    static void setActiveRemap(const RemapTable* table) { activeRemap_ = table; }

private:
    void takeSlot();
    uint32_t slot_ = 0;
    static inline thread_local const RemapTable* activeRemap_ = nullptr;
};

} // namespace zelvar
