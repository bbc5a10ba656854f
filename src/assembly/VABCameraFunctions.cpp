/*
 * The keys and Change() set a height speed; update() moves the node by it along local y, within
 * the limits, and then damps it toward zero, so the node coasts after release.
 */
#include "assembly/VABCameraFunctions.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Smoothing.h"
#include "engine/render/Camera.h"

namespace ZelvarG {

using zelvar::Input;
using zelvar::KeyCode;

void VABCameraFunctions::update() {
    const float dt = zelvar::Time::deltaTime;
    // Letters typed into a text field are not height commands.
    if (!Input::textInputActive()) {
        if (Input::getKey(KeyCode::E)) Velocity = Speed;
        if (Input::getKey(KeyCode::Q)) Velocity = -Speed;
    }
    zelvar::Camera* cam = zelvar::Camera::main();
    const float camZ = cam ? cam->object()->localPosition().z : 0.0f;
    // The camera's local z is negative behind the node, hence the minus: Velocity 1, dt 0.02 and z
    // -20 raise it by 0.4.
    const float y = object()->localPosition().y - Velocity * dt * camZ;
    object()->setLocalPosition({0.0f, zelvar::MathUtil::clamp(y, LimitHeightMin, LimitHeightMax), 0.0f});
    Velocity = zelvar::Smoothing::smoothDamp(Velocity, 0.0f, currentvelocity, dt * DecreaseValue, dt);
}

void VABCameraFunctions::Change(float Direction) { Velocity = Speed * Direction; }

} // namespace ZelvarG
