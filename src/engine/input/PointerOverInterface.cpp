/*
 * Keeps one replaceable hit-test function and passes pointer questions on to it.
 */
#include "engine/input/PointerOverInterface.h"

namespace zelvar {

namespace {
PointerOverInterface::Query& query() {
    static PointerOverInterface::Query q;
    return q;
}
} // namespace

void PointerOverInterface::install(Query q) { query() = std::move(q); }
void PointerOverInterface::uninstall() { query() = nullptr; }
bool PointerOverInterface::installed() { return bool(query()); }
bool PointerOverInterface::isOver(int pointerId, Vec2 screenPosition) {
    const Query& q = query();
    // The first test is needed because calling an empty std::function throws.
    return q && q(pointerId, screenPosition);
}

} // namespace zelvar
