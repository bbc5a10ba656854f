/*
 * Forwards a grip's presses, drags and releases to the node editor, with the pointer's id, and
 * does nothing without an editor.
 */
#include "flightui/ManeuverHandle.h"

#include "flightui/ManeuverNodeEditor.h"

namespace ZelvarG {

void ManeuverHandle::onPointerDown(zelvar::PointerEvent& e) {
    if (editor) editor->grab(grip, e.pointerId, e.position);
}

void ManeuverHandle::onDrag(zelvar::PointerEvent& e) {
    if (editor) editor->dragTo(e.pointerId, e.position);
}

void ManeuverHandle::onPointerUp(zelvar::PointerEvent& e) {
    if (editor) editor->letGo(e.pointerId);
}

} // namespace ZelvarG
