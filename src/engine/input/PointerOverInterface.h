#pragma once
#include "engine/math/Vec2.h"

#include <functional>

namespace zelvar {

/// The question "is this pointer over an interface element?", answered by whoever owns the
/// interface (the event system installs its hit test here). With nothing installed the answer
/// is always no, so scene input works without an interface.
class PointerOverInterface {
public:
    /// pointerId: a finger id (0 and up), or -1, -2, -3 for the left, right, middle mouse button
    /// (as in PointerEvent); screenPosition in pixels from the bottom left.
    using Query = std::function<bool(int pointerId, Vec2 screenPosition)>;

    static void install(Query query);
    static void uninstall();
    static bool installed();
    static bool isOver(int pointerId, Vec2 screenPosition);
    static void resetStatics() { uninstall(); }
};

} // namespace zelvar
