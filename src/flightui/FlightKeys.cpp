/*
 * Turns key presses into calls on the components beside it on the same object, once per frame.
 * LoadRocket is required; RocketManagement and WarpToNode are optional. The hold keys act as
 * toggles by reading LoadRocket's pointing flags, while roll goes straight into the shared
 * RocketGiro::yaw, which LoadRocket reads back as player input.
 */
#include "flightui/FlightKeys.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"
#include "flightui/WarpToNode.h"
#include "partbehaviours/RocketGiro.h"
#include "shell/CallScene.h"

namespace ZelvarG {

using zelvar::Input;
using zelvar::KeyCode;

void FlightKeys::update() {
    if (CallScene::GamePaused || Input::textInputActive()) return;
    LoadRocket* lr = getComponent<LoadRocket>();
    RocketManagement* rm = getComponent<RocketManagement>();
    if (!lr) return;
    if (Input::getKeyDown(KeyCode::Space)) lr->StageRocket();
    if (Input::getKeyDown(KeyCode::M)) lr->ChangeViewMode();
    if (rm && Input::getKeyDown(KeyCode::Period)) rm->ChangeSimulationTime(1);
    if (rm && Input::getKeyDown(KeyCode::Comma)) rm->ChangeSimulationTime(-1);
    if (Input::getKeyDown(KeyCode::T)) {
        if (lr->PointingRocket && lr->PointingRocketDirection) lr->PointingRocket = false;
        else lr->PointRocket(true);
    }
    if (Input::getKeyDown(KeyCode::N)) {
        // Both flags are cleared together, so no maneuver flag outlives the hold.
        if (lr->PointingRocket && lr->PointingManeuver) lr->PointingRocket = lr->PointingManeuver = false;
        else lr->PointManeuver();
    }
    if (Input::getKeyDown(KeyCode::B))
        if (auto* warp = getComponent<WarpToNode>()) warp->Toggle();
    // Roll: only key changes are written, so an on-screen roll button held meanwhile keeps its say.
    const bool q = Input::getKey(KeyCode::Q), e = Input::getKey(KeyCode::E);
    // Opposite keys cancel: E alone gives 1, Q alone -1, both 0, and letting go of Q while E stays
    // down gives 1 again.
    if (Input::getKeyDown(KeyCode::Q) || Input::getKeyDown(KeyCode::E) || Input::getKeyUp(KeyCode::Q) ||
        Input::getKeyUp(KeyCode::E))
        RocketGiro::yaw = (e ? 1 : 0) - (q ? 1 : 0);
}

} // namespace ZelvarG
