// The flight screen and the flight cameras.
#include "scenes/FlightHud.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace ZelvarG {

using namespace zelvar;

void buildFlightCameras(Scene& scene) {
    SceneObject* target = scene.createObject("Target");
    SceneObject* camObj = scene.createObject("Main Camera", target);
    camObj->tag = "MainCamera";
    camObj->setLocalPosition({0, 4.0f, -30.0f});
    camObj->setLocalEulerAngles({8.0f, 0, 0});
    Camera* cam = camObj->addComponent<Camera>();
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 1.0e9f;
    cam->fieldOfView = 60.0f;
}

void buildFlightHud(Scene&, SceneObject*) {}

} // namespace ZelvarG
