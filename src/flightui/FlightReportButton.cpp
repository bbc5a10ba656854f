/*
 * Switches the referenced button on while the game is paused or no craft is focused, writing its
 * state just when it changes.
 */
#include "flightui/FlightReportButton.h"

#include "engine/core/SceneObject.h"
#include "flight/RocketManagement.h"
#include "shell/CallScene.h"

namespace ZelvarG {

void FlightReportButton::update() {
    zelvar::SceneObject* b = button.get();
    if (!b) return;
    const bool show = CallScene::GamePaused || !RocketManagement::RocketFocused;
    if (b->activeSelf() != show) b->setActive(show);
}

} // namespace ZelvarG
