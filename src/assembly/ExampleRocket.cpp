#include "assembly/ExampleRocket.h"

#include "assembly/PartsList.h"
#include "assembly/VABMode.h"
#include "craft/CraftFiles.h"
#include "craft/RocketSave.h"
#include "craft/Utility.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/render/MeshRenderer.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"

#include <cmath>
#include <vector>

namespace ZelvarG {

using namespace zelvar;

namespace {

struct Placement {
    const char* name;
    Vec3 position;
    Vec3 rotation;
    /// Size of a resizable part (0: the template's).
    float width = 0, height = 0;
    /// Paint style of a paintable part (-1: the template's).
    int paint = -1;
    /// Index into the placements of each part it is attached to (earlier ones only).
    std::vector<int> attachedTo;
};

// Bottom to top. Each part's centre is the top of the one below plus its own half height
// (Lifter 0.6, C tank 1.75, separator 0.06, Vacuum 0.45, N tank 0.75, pod 0.55, parachute 0.15),
// written out so that the file holds round numbers.
const std::vector<Placement>& placements() {
    static const std::vector<Placement> p = [] {
        const float lower = 1.75f, upper = 0.75f;
        std::vector<Placement> v{
            {"Lifter Engine", {0, 0.6f, 0}, {}, 0, 0, -1, {}},
            {"C Fuel Tank", {0, 2.95f, 0}, {}, 0.625f, lower, 2, {0}},
            {"Stage Separator", {0, 4.76f, 0}, {}, 0, 0, -1, {1}},
            {"Vacuum Engine", {0, 5.27f, 0}, {}, 0, 0, -1, {2}},
            {"N Fuel Tank", {0, 6.47f, 0}, {}, 0.625f, upper, 3, {3}},
            {"Command Pod", {0, 7.77f, 0}, {}, 0, 0, -1, {4}},
            {"Parachute", {0, 8.47f, 0}, {}, 0, 0, -1, {5}},
        };
        // Four fins round the foot of the lower tank, roots on its skin, chords upright and edge
        // on to the flow (air loads act at the centre of mass, so a fin that met the flow
        // broadside would only add drag): each stands off by its half span, its forward axis
        // out from the tank.
        const float finY = 1.5f, off = 1.025f; // half chord above the tank's foot; tank radius + half span
        const struct {
            Vec3 normal;
            float yaw;
        } sides[] = {{{1, 0, 0}, 90}, {{0, 0, 1}, 0}, {{-1, 0, 0}, 270}, {{0, 0, -1}, 180}};
        for (const auto& s : sides)
            v.push_back({"Fin", {s.normal.x * off, finY, s.normal.z * off}, {0, s.yaw, 0}, 0, 0, -1, {1}});
        return v;
    }();
    return p;
}

} // namespace

bool ExampleRocket::assemble(const PartsList& catalogue, SceneObject& construction, std::string& error) {
    Scene& scene = *construction.scene();
    // Parts made in the building: their collision children are the builder's to dress.
    const bool wasBuilding = CallScene::VABMode;
    CallScene::VABMode = true;
    std::vector<SceneObject*> made;
    for (const Placement& p : placements()) {
        const int k = catalogue.indexOf(p.name);
        SceneObject* templ = catalogue.part(std::size_t(k));
        if (!templ || templ->name != p.name) {
            error = std::string("the catalogue has no part \"") + p.name + "\"";
            CallScene::VABMode = wasBuilding;
            return false;
        }
        SceneObject* part = scene.instantiate(*templ, &construction);
        part->name = templ->name;
        part->setLocalPosition(p.position);
        part->setLocalEulerAngles(p.rotation);
        part->child(0)->setLayer(13);
        VABMode* v = part->getComponent<VABMode>();
        v->id = Utility::Utility::generateID(scene);
        if (v->adaptModel && p.width > 0) v->AdaptObject(p.width, p.height);
        if (v->TankColor) {
            const int paint = p.paint >= 0 ? p.paint : v->TankPaint;
            v->SetColor(paint, catalogue.paint(paint));
        }
        if (auto* pm = part->getComponent<pipeManager>(); pm && pm->typeOfTank) {
            // Tanks are always full: 100 moles per unit of volume.
            FluidContent full;
            full.chemical_formula = pm->fluidContent.chemical_formula;
            full.moles = {v->actualVolume * 100.0f};
            pm->fluidContent = full;
            pm->updateMass();
        }
        for (int other : p.attachedTo) {
            VABMode* o = made[std::size_t(other)]->getComponent<VABMode>();
            o->id_connected.push_back(v->id);
            v->id_connected.push_back(o->id);
        }
        made.push_back(part);
    }
    CallScene::VABMode = wasBuilding;
    return true;
}

SavedRocket ExampleRocket::record(const SceneObject& construction, const std::string& name) {
    SavedRocket rocket;
    float height = 0.0f;
    std::string error;
    // The example's links all name its own parts, so the record cannot fail.
    if (!RocketSave::BuildRecord(construction, name, rocket, height, error)) Log::error("ExampleRocket: ", error);
    return rocket;
}

bool ExampleRocket::text(const PartsList& catalogue, std::string& out, std::string& error) {
    Scene scene("ExampleRocket");
    SceneObject* construction = scene.createObject("Construction");
    if (!assemble(catalogue, *construction, error)) return false;
    out = CraftFiles::write(record(*construction, kName));
    if (out.empty()) {
        error = "the build file could not be written";
        return false;
    }
    return true;
}

} // namespace ZelvarG
