/*
 * Keeps parts that stand round another part's vertical axis together as a set. PlaceSet clones the
 * part at equal angles and stamps the clones with a shared set number, the id of the part they
 * came from. Others finds the members again by comparing that number, and RemoveOthers uses it to
 * unlink and destroy them. Connections are ids held by both parts, so they have to be added and
 * removed on both sides. Set number 0 means the part belongs to no set.
 */
#include "assembly/RadialSymmetry.h"

#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "craft/Utility.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <iterator>

namespace ZelvarG {

using zelvar::Quat;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

// Safe to repeat: a link to itself or one already in a's list is skipped, so no id is entered
// twice.
void link(VABMode& a, VABMode& b) {
    if (a.id == b.id || std::count(a.id_connected.begin(), a.id_connected.end(), b.id)) return;
    a.id_connected.push_back(b.id);
    b.id_connected.push_back(a.id);
}

// The neighbours' lists are cleaned before a's own is cleared, since a's list is what names them.
void unlinkAll(const zelvar::Scene& scene, VABMode& a) {
    for (int other : a.id_connected)
        if (SceneObject* o = Utility::Utility::idFind(other, scene))
            if (auto* v = o->getComponent<VABMode>()) std::erase(v->id_connected, a.id);
    a.id_connected.clear();
}

} // namespace

void RadialSymmetry::Next() {
    const int* at = std::find(std::begin(kChoices), std::end(kChoices), Count);
    // A Count that is not among the choices restarts the cycle as well: 3 steps to 4, while 8 and
    // 5 both go to 1.
    Count = (at == std::end(kChoices) || at + 1 == std::end(kChoices)) ? kChoices[0] : *(at + 1);
}

std::vector<SceneObject*> RadialSymmetry::Others(const zelvar::Scene& scene, const SceneObject& part) {
    std::vector<SceneObject*> out;
    const auto* v = part.getComponent<VABMode>();
    if (!v || v->symmetrySet == 0) return out;
    for (SceneObject* o : scene.findAllWithTag(Utility::Utility::kPartTag))
        if (o != &part)
            if (auto* w = o->getComponent<VABMode>(); w && w->symmetrySet == v->symmetrySet) out.push_back(o);
    return out;
}

void RadialSymmetry::RemoveOthers(zelvar::Scene& scene, SceneObject& part) {
    for (SceneObject* o : Others(scene, part)) {
        // Others returns only parts that have a VABMode, so the pointer can be dereferenced
        // without a test.
        unlinkAll(scene, *o->getComponent<VABMode>());
        o->setActive(false); // gone for the searches of this frame already
        scene.destroy(o);
    }
    if (auto* v = part.getComponent<VABMode>()) {
        v->symmetrySet = 0;
        v->symmetryCount = 1;
    }
}

void RadialSymmetry::PlaceSet(zelvar::Scene& scene, SceneObject& part, SceneObject& target) {
    auto* v = part.getComponent<VABMode>();
    auto* t = target.getComponent<VABMode>();
    SceneObject* root = part.parent();
    if (!v || !t || !root) return;
    const int count = v->symmetryCount > 1 ? v->symmetryCount : Count;
    if (count <= 1) return;
    v->symmetrySet = v->id;
    v->symmetryCount = count;
    const Vec3 axis = target.position();
    // The part itself stands at angle 0, so copies start at 1: a count of 4 places them at 90, 180
    // and 270 degrees.
    for (int i = 1; i < count; ++i) {
        const Quat turn = Quat::euler(0.0f, 360.0f * float(i) / float(count), 0.0f);
        SceneObject* copy = scene.instantiate(part, root);
        copy->name = part.name;
        copy->setPosition(axis + turn * (part.position() - axis));
        copy->setRotation(turn * part.rotation());
        auto* c = copy->getComponent<VABMode>();
        // The new id must be in place before link stores it, and connections taken over from the
        // original are dropped because its neighbours do not list this copy.
        c->id = Utility::Utility::generateID(scene);
        c->id_connected.clear();
        c->symmetrySet = v->symmetrySet;
        c->symmetryCount = count;
        c->attachPoint = axis + turn * (v->attachPoint - axis);
        c->attachNormal = turn * v->attachNormal;
        c->attachKind = v->attachKind;
        // Its own highlight, as every part has.
        if (v->IndividualHighlight) {
            c->IndividualHighlight = std::make_shared<zelvar::Material>(*v->IndividualHighlight);
            if (SceneObject* col = c->collisionChild())
                if (auto* r = col->getComponent<zelvar::MeshRenderer>()) r->setMaterial(c->IndividualHighlight);
        }
        if (SceneObject* col = c->collisionChild()) col->setLayer(RAUCore::kPartLayer);
        link(*c, *t);
        Utility::Utility::updatePipe(c->id, scene);
    }
}

} // namespace ZelvarG
