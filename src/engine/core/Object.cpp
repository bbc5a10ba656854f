/*
 * Gives each Object a slot in a process-wide table and turns an (index, generation) pair back into
 * a pointer. Construction takes a reserved slot if bindNextTo named one, otherwise a free or new
 * slot. Destruction frees the slot for reuse under a new generation.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace zelvar {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    bool reserved = false;
};
// Slot 0 is never handed out, so a default Ref (index 0) never resolves.
struct SlotTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeList;
    size_t live = 0;
    bool hasPending = false;
    Object::SlotId pending;

    uint32_t allocate() {
        if (!freeList.empty()) {
            uint32_t i = freeList.back();
            freeList.pop_back();
            return i;
        }
        slots.push_back(Slot{});
        return uint32_t(slots.size() - 1);
    }
    void release(uint32_t i) {
        Slot& s = slots[i];
        s.object = nullptr;
        s.reserved = false;
        // The new generation cuts off old handles: after slot 5 is freed at generation 3, its next
        // object is (5, 4), and (5, 3) resolves to null.
        ++s.generation;
        if (s.generation == 0) s.generation = 1;
        freeList.push_back(i);
    }
};
// Never destroyed: objects held by other statics (the active scene, the prefab library) die
// after every function-local static made later than them, and still need their slots then.
SlotTable& table() {
    static SlotTable* t = new SlotTable();
    return *t;
}
} // namespace

Object::Object() { takeSlot(); }
Object::Object(const Object&) { takeSlot(); }

void Object::takeSlot() {
    auto& t = table();
    // The binding serves one construction only, so the flag is cleared before anything else.
    if (t.hasPending) {
        t.hasPending = false;
        slot_ = t.pending.index;
        assert(t.slots[slot_].reserved && t.slots[slot_].generation == t.pending.generation);
        t.slots[slot_].reserved = false;
    } else {
        slot_ = t.allocate();
    }
    t.slots[slot_].object = this;
    ++t.live;
}

Object::~Object() {
    auto& t = table();
    t.release(slot_);
    --t.live;
}

uint32_t Object::slotGeneration() const { return table().slots[slot_].generation; }

Object* Object::resolve(uint32_t index, uint32_t generation) {
    auto& t = table();
    if (index == 0 || index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    // A reserved slot already has its final generation but no object, so its handle gives null
    // until an Object binds to it.
    return s.generation == generation ? s.object : nullptr;
}

size_t Object::liveCount() { return table().live; }

Object::SlotId Object::reserveSlot() {
    auto& t = table();
    uint32_t i = t.allocate();
    t.slots[i].reserved = true;
    return {i, t.slots[i].generation};
}

void Object::releaseReserved(SlotId id) {
    auto& t = table();
    // All three checks are needed: a slot that is already bound or released must not enter the
    // free list again.
    if (id.index < t.slots.size() && t.slots[id.index].reserved && t.slots[id.index].generation == id.generation)
        t.release(id.index);
}

void Object::bindNextTo(SlotId id) {
    auto& t = table();
    t.pending = id;
    t.hasPending = true;
}

} // namespace zelvar
