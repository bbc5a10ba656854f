#pragma once

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// The flight scene's sunlight: the "Sun" light under the star, aimed every frame (SunLight) at
/// "Player", a point at the world origin where the focused craft is kept, so that its direction
/// follows the bodies along their orbits (and so turns faster under time warp); SunVisibility
/// switches the main camera's lens flare off while a planet hides the star. The star's own
/// turning speed is 0: the day is the orbit's. Without a star the light shines straight down.
zelvar::SceneObject* buildFlightSun(zelvar::Scene& scene, zelvar::SceneObject* star);

} // namespace ZelvarG
