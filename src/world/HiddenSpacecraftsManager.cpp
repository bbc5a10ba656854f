/*
 * Swaps crafts between live objects and stored records. Once BecomeSafeToLoad has run after the
 * start delay, update calls Manage each frame, which measures from the focused craft, first
 * re-creating near records and then parking distant children. isActive runs parallel to
 * AllSpacecrafts and stops a record from being loaded twice while its craft is live. Records must
 * keep their indexes, since unloadable_ refers to them by index as well.
 */
#include "world/HiddenSpacecraftsManager.h"

#include "craft/SpaceCraftUtility.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "world/SpaceCraftLoading.h"

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::SceneObject;
using Utility::SpaceCraftUtility;

void HiddenSpacecraftsManager::awake() {
    if (SceneObject* o = scene()->find("SpaceCraftLoadingSystem")) scl = o->getComponent<SpaceCraftLoading>();
}

void HiddenSpacecraftsManager::start() {
    // A second try for a loader that was not found in awake.
    if (!scl)
        if (SceneObject* o = scene()->find("SpaceCraftLoadingSystem")) scl = o->getComponent<SpaceCraftLoading>();
    invoke(kStartDelay, [this] { BecomeSafeToLoad(); });
}

void HiddenSpacecraftsManager::BecomeSafeToLoad() {
    if (isActive.size() < AllSpacecrafts.size()) isActive.resize(AllSpacecrafts.size(), false);
    safeToLoad = true;
}

void HiddenSpacecraftsManager::update() {
    if (safeToLoad) Manage();
}

void HiddenSpacecraftsManager::Manage() {
    SceneObject* focused = RocketManagement::RocketFocused.get();
    const PartGravity* focusedBody = focused ? focused->getComponent<PartGravity>() : nullptr;
    // Without a focused craft and its nearest planet there is nothing to measure from, so nothing
    // changes this frame.
    if (!focusedBody) return;
    referencePlanet = focusedBody->NearestPlanet;
    SceneObject* planet = referencePlanet.get();
    if (!planet) return;
    // In double: a record is kept relative to its planet, which may lie at planetary distance.
    const DVec3 planetAt = SpaceCraftUtility::PlanetPosition(*planet);
    const DVec3 focusedAt(focused->position());
    for (std::size_t i = 0; i < AllSpacecrafts.size(); ++i) {
        const SpaceCrafts& record = AllSpacecrafts[i];
        if (record.trajectory_elements.ReferencePlanet != planet->name) continue;
        // Along one axis: a record at 700 with its planet at 5000 and the focused craft at 5200
        // gives 700 + 5000 - 5200 = 500, below 1000, so it is re-created.
        const DVec3 d = DVec3(record.position) + planetAt - focusedAt;
        if (d.magnitude() < double(kDistance)) ActivateSpacecraft(int(i));
    }
    // Loops over a copy, so it does not depend on what parking does to the child list.
    for (SceneObject* craft : std::vector<SceneObject*>(object()->children())) {
        if (!craft->activeInHierarchy() || craft->destroyPending()) continue;
        const PartGravity* body = craft->getComponent<PartGravity>();
        const SceneObject* near = body ? body->NearestPlanet.get() : nullptr;
        if (!near) continue;
        const float distance = (craft->position() - focused->position()).magnitude();
        // Exactly 1000 m neither parks here nor re-creates above, and the focused craft itself, at
        // distance 0, stays live.
        if (near->name != planet->name || distance > kDistance) DeactivateSpacecraft(*craft);
    }
}

SceneObject* HiddenSpacecraftsManager::ActivateSpacecraft(int number) {
    if (number < 0 || std::size_t(number) >= AllSpacecrafts.size()) return nullptr;
    if (isActive.size() < AllSpacecrafts.size()) isActive.resize(AllSpacecrafts.size(), false);
    if (isActive[std::size_t(number)]) return nullptr;
    SpaceCraftLoading* loader = scl.get();
    if (!loader) return nullptr;
    if (unloadable_.count(number)) return nullptr;
    SceneObject* craft = loader->LoadFullSpacecraft(AllSpacecrafts[std::size_t(number)]);
    // A record whose build data cannot be read stays parked, so the world file keeps it, and is
    // not tried again every frame.
    if (!craft) {
        unloadable_.insert(number);
        return nullptr;
    }
    isActive[std::size_t(number)] = true;
    return craft;
}

void HiddenSpacecraftsManager::DeactivateSpacecraft(SceneObject& sc) {
    int index = -1;
    // Records are matched by build name; with duplicates the last one is taken.
    for (std::size_t i = 0; i < AllSpacecrafts.size(); ++i)
        if (AllSpacecrafts[i].buildName == sc.name) index = int(i);
    SpaceCrafts data = SpaceCraftUtility::SpaceCraftToData(sc);
    // Evened out before the append, so one push to each list keeps them aligned: with 3 records
    // both new entries get index 3.
    if (isActive.size() < AllSpacecrafts.size()) isActive.resize(AllSpacecrafts.size(), false);
    if (index == -1) {
        AllSpacecrafts.push_back(std::move(data));
        isActive.push_back(false);
    } else {
        AllSpacecrafts[std::size_t(index)] = std::move(data);
        isActive[std::size_t(index)] = false;
    }
    // Written while the craft still exists, as it is destroyed below.
    if (SpaceCraftLoading* loader = scl.get()) loader->SaveSpaceCraftBuildData(sc);
    // Hidden at once so that nothing (a save of the world, the next search) still sees it before
    // the deferred destruction.
    sc.setActive(false);
    scene()->destroy(&sc);
}

} // namespace ZelvarG
