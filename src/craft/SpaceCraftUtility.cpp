/*
 * Reads live spacecraft out of the scene graph, either into plain records or into a list of
 * related parts. Build data comes from a craft's direct children, flight state from the components
 * on the craft itself, and the connected-part search filters the scene's tagged parts by craft
 * before grouping them by their links. The conversions leave the scene as it is, except that
 * taking the flight state also updates the craft's own orbital elements.
 */
#include "craft/SpaceCraftUtility.h"

#include "assembly/VABMode.h"
#include "craft/RocketSave.h"
#include "flight/ManeuverPlan.h"
#include "craft/Utility.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "flight/PartGravity.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "partbehaviours/pipeManager.h"

namespace ZelvarG::Utility {

using zelvar::DVec3;
using zelvar::Scene;
using zelvar::SceneObject;

DVec3 SpaceCraftUtility::PlanetPosition(const SceneObject& planet) {
    const gravity* body = planet.getComponent<gravity>();
    const Universe* universe = body && planet.scene() ? Universe::find(*planet.scene()) : nullptr;
    return universe ? universe->worldPosition(*body) : DVec3(planet.position());
}

std::optional<SavedRocket> SpaceCraftUtility::SceneObjectToBuildData(const SceneObject& Root) {
    SavedRocket out;
    out.name = Root.name;
    for (const SceneObject* child : Root.children()) {
        const VABMode* v = child->getComponent<VABMode>();
        // One child without the component discards the whole record, so a caller gets either every
        // child or nothing.
        if (!v) return std::nullopt;
        // Parts are direct children: their local transform is their place relative to the craft.
        Parts p = RocketSave::PartRecord(*child, *v, child->localPosition(), child->localEulerAngles());
        // In flight the flow neighbours are already settled.
        if (const pipeManager* k = child->getComponent<pipeManager>()) p.piping[0].id_connected = k->connected_id;
        out.Parts.push_back(std::move(p));
    }
    return out;
}

SpaceCrafts SpaceCraftUtility::SpaceCraftToData(SceneObject& sc) {
    SpaceCrafts out;
    out.buildName = sc.name;
    out.rotation = sc.eulerAngles();
    if (const auto* plan = sc.getComponent<ManeuverPlan>()) out.maneuverNodes = plan->nodes;
    // Without this component only name, rotation, planned burns and world position are filled;
    // mass, velocity and elements keep their defaults.
    PartGravity* body = sc.getComponent<PartGravity>();
    if (!body) {
        out.position = sc.position();
        return out;
    }
    out.mass = body->M2;
    out.velocity = body->totalVelocity;
    if (SceneObject* planet = body->NearestPlanet.get()) {
        // Subtracting in double keeps the planet's position from being rounded first: a float near
        // 10,000,000 resolves only whole metres.
        out.position = (DVec3(sc.position()) - PlanetPosition(*planet)).toVec3();
        // Must precede the copy of OE below, or the record would carry the previous planet's name.
        body->OE.ReferencePlanet = planet->name;
    } else {
        out.position = sc.position();
    }
    out.trajectory_elements = body->OE;
    return out;
}

std::vector<SceneObject*> SpaceCraftUtility::FindConnectedTransforms(int id, int spcid) {
    const Scene* scene = zelvar::SceneManager::activeScene();
    return scene ? FindConnectedTransforms(id, spcid, *scene) : std::vector<SceneObject*>{};
}

std::vector<SceneObject*> SpaceCraftUtility::FindConnectedTransforms(int id, int spcid, const Scene& scene) {
    // A scratch record holding just ids and links, which is what the section search is given here.
    SavedRocket parts;
    for (SceneObject* o : scene.findAllWithTag(Utility::kPartTag)) {
        const PartGravity* body = o->parent() ? o->parent()->getComponent<PartGravity>() : nullptr;
        const VABMode* v = o->getComponent<VABMode>();
        if (!body || body->id != spcid || !v) continue;
        Parts entry;
        entry.id = v->id;
        entry.id_connected = v->id_connected;
        parts.Parts.push_back(std::move(entry));
    }
    std::size_t p = parts.Parts.size();
    // Scans backwards so the last part with a repeated id wins; p keeps the list size as its "not
    // found" value.
    for (std::size_t k = parts.Parts.size(); k-- > 0;)
        if (parts.Parts[k].id == id) {
            p = k;
            break;
        }
    if (p == parts.Parts.size()) return {};
    const std::vector<int> labels = Utility::findSections(parts);
    std::vector<SceneObject*> result;
    // Labels run parallel to the scratch list. With ids 4, 7, 9 labelled 0, 0, 1, asking for 4
    // yields only the object of 7.
    for (std::size_t k = 0; k < parts.Parts.size(); ++k)
        if (k != p && labels[k] == labels[p])
            if (SceneObject* found = Utility::idFindComplex(parts.Parts[k].id, spcid, scene)) result.push_back(found);
    return result;
}

} // namespace ZelvarG::Utility
