#pragma once
#include "planet/PlanetLook.h"

#include <vector>

namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// Refinement distances for a body [m]: level l refines the cells of level l − 1 that lie
/// within `cellsAround` of their own size of the player, down to cells of about `finest`.
std::vector<float> planetLodDistances(float radius, int res, int lodres, float finest = 150.0f, float cellsAround = 4.0f);

/// Gives a body (a "Planet"-tagged object with a `gravity` component) its surface: the
/// generated maps, a PlanetTest2 with six TerrainFF faces (mesh colliders on layer 12) and,
/// for a body with an atmosphere, an "Atmosphere" child with its AFS (the sky and the ground's
/// haze). The body's "Sphere" child is hidden once all six faces have their first mesh, and the
/// stand-in ground "Zelvar_Universe/SurfaceTile" is deactivated once every surface has.
void buildPlanetSurface(zelvar::Scene& scene, zelvar::SceneObject& body, const PlanetLook& look);
/// The same with the look PlanetLook::forBody gives the body.
void buildPlanetSurface(zelvar::Scene& scene, zelvar::SceneObject& body);
/// The same with the body's scattering constants (from the solar-system file).
void buildPlanetSurface(zelvar::Scene& scene, zelvar::SceneObject& body, const AtmosphereScattering& sky);

} // namespace ZelvarG
