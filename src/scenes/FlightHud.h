#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// The flight cameras: "Target" (placed on the focused craft by the flight controller) and
/// "Main Camera" following it, plus the map and free cameras.
void buildFlightCameras(zelvar::Scene& scene);

/// The flight screen under `canvas`, wired to the components on "Spacecrafts" (RocketManagement,
/// LoadRocket): throttle, staging, attitude, warp selector and buttons, map, telemetry, pause.
void buildFlightHud(zelvar::Scene& scene, zelvar::SceneObject* canvas);

} // namespace ZelvarG
