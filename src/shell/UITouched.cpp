#include "shell/UITouched.h"

#include "engine/input/Input.h"
#include "engine/input/PointerOverInterface.h"

namespace ZelvarG {

using zelvar::Input;

void UITouched::CheckUITouched() {
    LastUIT = UIT;
    UIT = false;
    if (Input::touchCount() > 0) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            zelvar::Touch t = Input::getTouch(i);
            if (zelvar::PointerOverInterface::isOver(t.fingerId, t.position)) UIT = true;
        }
    } else if (Input::getMouseButton(0) || Input::getMouseButtonDown(0)) {
        UIT = IsPointerOverUIObject();
    }
    // Kept through the frame of the release, so the release of a press that began on a control
    // (which may have closed its window) is never taken for a tap on the scene.
    if (Input::getMouseButtonDown(0)) UITD = UIT;
    else if (!Input::getMouseButton(0) && !Input::getMouseButtonUp(0)) UITD = false;
}

bool UITouched::IsPointerOverUIObject() {
    // The primary pointer is the left mouse button, which the first touch drives on a touch screen.
    return zelvar::PointerOverInterface::isOver(-1, Input::mousePosition());
}

} // namespace ZelvarG
