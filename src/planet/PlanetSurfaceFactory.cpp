/*
 * Turns a PlanetLook into the components that draw a body. The main buildPlanetSurface takes the
 * shared maps, makes the ground material, fills in a PlanetTest2 and adds sea and sky as the look
 * asks for them; the two short overloads only find the look and pass it on. The sea is made before
 * the sky because the atmosphere collects both ground materials.
 */
#include "planet/PlanetSurfaceFactory.h"

#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "flight/gravity.h"
#include "planet/AFS.h"
#include "planet/CraftGroundPatches.h"
#include "planet/PlanetMaps.h"
#include "planet/PlanetTest2.h"

#include <cmath>

namespace ZelvarG {

// Entry 0 stands for the coarse grid; each later entry is cellsAround times the size of the cells
// it splits. Radius 600000, res 32 and lodres 8 start with cells of 38710 m, so the entries are
// 2400000, 154839, 22120 and 3160, and the loop stops once the cell is 113 m, below finest.
std::vector<float> planetLodDistances(float radius, int res, int lodres, float finest, float cellsAround) {
    // Cells finer than the map's pixels only follow the curvature, which 100 m cells already do
    // to a few millimetres.
    // Cells are largest at a face's centre: 2 radii across the cube face, res − 1 cells.
    double cell = 2.0 * radius / double(std::max(1, res - 1));
    std::vector<float> d{float(radius) * 4.0f};
    while (d.size() < 6 && cell > finest) {
        d.push_back(float(cell * cellsAround));
        cell /= double(std::max(2, lodres - 1));
    }
    return d;
}

void buildPlanetSurface(zelvar::Scene& scene, zelvar::SceneObject& body, const PlanetLook& look) {
    (void)scene;
    auto maps = PlanetMaps::shared(look);
    auto mat = std::make_shared<zelvar::Material>("planet-ground");
    mat->name = body.name + " surface";
    mat->setMainTexture(maps->colourTexture);
    mat->setFloat("_OceanRadius", look.oceanRadius);
    // Same scale as the vertex colours of makeColors, (radius in planet radii − 1) × 250, so the
    // levels of ground and sea compare directly.
    if (look.oceanRadius > 0.0f && maps->planetSize > 0.0f)
        mat->setFloat("_OceanLevel", (look.oceanRadius / maps->planetSize - 1.0f) * 250.0f);
    mat->setFloat("_Atmosphere", look.hasAtmosphere ? 1.0f : 0.0f);

    auto* p = body.addComponent<PlanetTest2>();
    // PlanetTest2::Initialize copies these values to the faces once, so they have to be set before
    // it runs.
    p->hMap2 = maps->heightTexture;
    p->hScale = maps->hScale;
    p->planetSize = maps->planetSize;
    p->CalculateNormals = true;
    p->lodDistance = planetLodDistances(look.radius, p->Resolution, p->LODResolution);
    p->surfaceMat = mat;
    p->PatchesPerFrame = 12;
    p->UpdateDistance = std::max(1000000.0f, look.radius * 4.0f);
    p->ColliderRadius = 2000.0f;
    p->Geomorph = true;
    body.addComponent<CraftGroundPatches>();

    if (look.oceanRadius > 0.0f) {
        p->OceanRadius = look.oceanRadius;
        p->oceanMat = std::make_shared<zelvar::Material>("planet-ocean");
        p->oceanMat->name = body.name + " sea";
        p->oceanMat->setColor(zelvar::Rgba(look.oceanColor.x, look.oceanColor.y, look.oceanColor.z, 1.0f));
        p->oceanMat->setFloat("_Atmosphere", look.hasAtmosphere ? 1.0f : 0.0f);
    }

    if (look.hasAtmosphere) {
        zelvar::SceneObject* shell = body.scene()->createObject("Atmosphere", &body);
        auto* afs = shell->addComponent<AFS>();
        afs->planet = &body;
        afs->planetRadius = look.radius;
        afs->scattering = look.sky;
        afs->material = std::make_shared<zelvar::Material>("atmosphere-sky");
        afs->material->name = body.name + " sky";
        afs->groundMaterials.push_back(mat);
        if (p->oceanMat) afs->groundMaterials.push_back(p->oceanMat);
    }
}

void buildPlanetSurface(zelvar::Scene& scene, zelvar::SceneObject& body) {
    const auto* g = body.getComponent<gravity>();
    // A body without gravity is left without a surface, since forBody needs the component.
    if (!g) return;
    buildPlanetSurface(scene, body, PlanetLook::forBody(body.name, *g));
}

void buildPlanetSurface(zelvar::Scene& scene, zelvar::SceneObject& body, const AtmosphereScattering& sky) {
    const auto* g = body.getComponent<gravity>();
    if (!g) return;
    PlanetLook look = PlanetLook::forBody(body.name, *g);
    // Replaced before the build, which hands look.sky to the AFS.
    look.sky = sky;
    buildPlanetSurface(scene, body, look);
}

} // namespace ZelvarG
