#include "world/HiddenSpacecraftsManager.h"

#include "craft/SpaceCraftUtility.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Files.h"
#include "flight/KeplerMath.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "world/SpaceCraftLoading.h"

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::SceneObject;
using zelvar::Vec3;
using Utility::SpaceCraftUtility;

namespace {

SceneObject* planetNamed(zelvar::Scene& scene, const std::string& name) {
    SceneObject* found = nullptr;
    for (SceneObject* p : scene.findAllWithTag("Planet"))
        if (p->name == name) found = p;
    return found;
}

bool alive(const SceneObject* o) { return o && o->activeInHierarchy() && !o->destroyPending(); }

} // namespace

void HiddenSpacecraftsManager::awake() {
    if (SceneObject* o = scene()->find("SpaceCraftLoadingSystem")) scl = o->getComponent<SpaceCraftLoading>();
}

void HiddenSpacecraftsManager::start() {
    if (!scl)
        if (SceneObject* o = scene()->find("SpaceCraftLoadingSystem")) scl = o->getComponent<SpaceCraftLoading>();
    invoke(kStartDelay, [this] { BecomeSafeToLoad(); });
}

void HiddenSpacecraftsManager::BecomeSafeToLoad() {
    if (isActive.size() < AllSpacecrafts.size()) isActive.resize(AllSpacecrafts.size(), false);
    safeToLoad = true;
}

void HiddenSpacecraftsManager::update() {
    worldTime += double(zelvar::Time::deltaTime) * double(RocketManagement::SimulationTime);
    if (safeToLoad) Manage();
}

void HiddenSpacecraftsManager::stampParkTimes() {
    // A record from a file written before worlds kept time was taken "now".
    for (SpaceCrafts& r : AllSpacecrafts)
        if (r.parkedAt < 0.0) r.parkedAt = worldTime;
}

ParkedCraft* HiddenSpacecraftsManager::motionOf(int number, const SceneObject& planet) {
    const gravity* g = planet.getComponent<gravity>();
    if (!g || number < 0 || std::size_t(number) >= AllSpacecrafts.size()) return nullptr;
    if (motion_.size() != AllSpacecrafts.size()) motion_.resize(AllSpacecrafts.size());
    const SpaceCrafts& record = AllSpacecrafts[std::size_t(number)];
    const double mu = double(g->M) * double(KeplerMath::G);
    ParkedCraft& m = motion_[std::size_t(number)];
    if (!m.describes(record, mu, g->Radius)) m = ParkedCraft(record, mu, g->Radius);
    return &m;
}

std::optional<ParkedCraft::Place> HiddenSpacecraftsManager::PlaceOf(int number) {
    if (number < 0 || std::size_t(number) >= AllSpacecrafts.size()) return std::nullopt;
    stampParkTimes();
    const SceneObject* planet = planetNamed(*scene(), AllSpacecrafts[std::size_t(number)].trajectory_elements.ReferencePlanet);
    ParkedCraft* m = planet ? motionOf(number, *planet) : nullptr;
    if (!m) return std::nullopt;
    return m->at(worldTime);
}

SpaceCrafts HiddenSpacecraftsManager::current(int number, const ParkedCraft::Place& place) const {
    SpaceCrafts r = AllSpacecrafts[std::size_t(number)];
    r.position = place.position;
    r.velocity = place.velocity;
    r.trajectory_elements.EccentricAnomaly = place.eccentricAnomaly;
    r.parkedAt = worldTime;
    return r;
}

void HiddenSpacecraftsManager::Manage() {
    SceneObject* focused = RocketManagement::RocketFocused.get();
    const PartGravity* focusedBody = focused ? focused->getComponent<PartGravity>() : nullptr;
    if (!focusedBody) return;
    referencePlanet = focusedBody->NearestPlanet;
    SceneObject* planet = referencePlanet.get();
    if (!planet) return;
    // In double: a record is kept relative to its planet, which may lie at planetary distance.
    const DVec3 planetAt = SpaceCraftUtility::PlanetPosition(*planet);
    const DVec3 focusedAt(focused->position());
    stampParkTimes();
    if (isActive.size() < AllSpacecrafts.size()) isActive.resize(AllSpacecrafts.size(), false);
    for (std::size_t i = 0; i < AllSpacecrafts.size(); ++i) {
        const SpaceCrafts& record = AllSpacecrafts[i];
        if (isActive[i] || record.trajectory_elements.ReferencePlanet != planet->name) continue;
        // Where the parked craft is by now, not where it was left.
        const ParkedCraft* m = motionOf(int(i), *planet);
        const Vec3 at = m ? m->at(worldTime).position : record.position;
        const DVec3 d = DVec3(at) + planetAt - focusedAt;
        if (d.magnitude() < double(kDistance)) ActivateSpacecraft(int(i));
    }
    for (SceneObject* craft : std::vector<SceneObject*>(object()->children())) {
        if (!craft->activeInHierarchy() || craft->destroyPending()) continue;
        const PartGravity* body = craft->getComponent<PartGravity>();
        const SceneObject* near = body ? body->NearestPlanet.get() : nullptr;
        if (!near) continue;
        const float distance = (craft->position() - focused->position()).magnitude();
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
    const std::optional<ParkedCraft::Place> place = PlaceOf(number);
    SceneObject* craft = loader->LoadFullSpacecraft(place ? current(number, *place) : AllSpacecrafts[std::size_t(number)]);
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
    for (std::size_t i = 0; i < AllSpacecrafts.size(); ++i)
        if (AllSpacecrafts[i].buildName == sc.name) index = int(i);
    SpaceCrafts data = SpaceCraftUtility::SpaceCraftToData(sc);
    data.parkedAt = worldTime;
    if (isActive.size() < AllSpacecrafts.size()) isActive.resize(AllSpacecrafts.size(), false);
    if (index == -1) {
        AllSpacecrafts.push_back(std::move(data));
        isActive.push_back(false);
    } else {
        AllSpacecrafts[std::size_t(index)] = std::move(data);
        isActive[std::size_t(index)] = false;
    }
    if (SpaceCraftLoading* loader = scl.get()) loader->SaveSpaceCraftBuildData(sc);
    // Hidden at once so that nothing (a save of the world, the next search) still sees it before
    // the deferred destruction.
    sc.setActive(false);
    scene()->destroy(&sc);
}

bool HiddenSpacecraftsManager::NameTaken(const std::string& name) const {
    for (const SpaceCrafts& r : AllSpacecrafts)
        if (r.buildName == name) return true;
    for (const SceneObject* c : object()->children())
        if (c->name == name && !c->destroyPending()) return true;
    return false;
}

SceneObject* HiddenSpacecraftsManager::SwitchTo(SceneObject& craft) {
    if (!alive(&craft) || craft.parent() != object() || !craft.getComponent<PartGravity>()) return nullptr;
    SceneObject* old = RocketManagement::RocketFocused.get();
    RocketManagement::RocketFocused = &craft;
    if (alive(old) && old != &craft) {
        const PartGravity* a = old->getComponent<PartGravity>();
        const PartGravity* b = craft.getComponent<PartGravity>();
        const bool samePlanet = a && b && a->NearestPlanet && b->NearestPlanet && a->NearestPlanet->name == b->NearestPlanet->name;
        if (!samePlanet || (old->position() - craft.position()).magnitude() > kDistance) DeactivateSpacecraft(*old);
    }
    return &craft;
}

SceneObject* HiddenSpacecraftsManager::SwitchTo(int number) {
    if (number < 0 || std::size_t(number) >= AllSpacecrafts.size()) return nullptr;
    if (isActive.size() < AllSpacecrafts.size()) isActive.resize(AllSpacecrafts.size(), false);
    if (isActive[std::size_t(number)] || unloadable_.count(number) || !scl) return nullptr;
    const std::string planetName = AllSpacecrafts[std::size_t(number)].trajectory_elements.ReferencePlanet;
    SceneObject* planet = planetNamed(*scene(), planetName);
    const std::optional<ParkedCraft::Place> place = PlaceOf(number);
    // Where the craft comes back, in double: the world is brought there before it is made, so
    // that it is not placed at a float of planetary size.
    const DVec3 target = planet ? DVec3(place ? place->position : AllSpacecrafts[std::size_t(number)].position) +
                                      SpaceCraftUtility::PlanetPosition(*planet)
                                : DVec3();
    for (SceneObject* c : std::vector<SceneObject*>(object()->children())) {
        if (!alive(c)) continue;
        const PartGravity* g = c->getComponent<PartGravity>();
        const bool samePlanet = g && g->NearestPlanet && g->NearestPlanet->name == planetName;
        if (!samePlanet || (DVec3(c->position()) - target).magnitude() > double(kDistance)) DeactivateSpacecraft(*c);
    }
    Universe* universe = Universe::find(*scene());
    if (universe && planet) {
        universe->move(-target);
        for (SceneObject* c : object()->children())
            if (alive(c)) c->setPosition((DVec3(c->position()) - target).toVec3());
    }
    SceneObject* craft = ActivateSpacecraft(number);
    if (craft) RocketManagement::RocketFocused = craft;
    return craft;
}

bool HiddenSpacecraftsManager::RenameRecord(int number, const std::string& name, std::string& error) {
    if (number < 0 || std::size_t(number) >= AllSpacecrafts.size()) return false;
    SpaceCrafts& record = AllSpacecrafts[std::size_t(number)];
    if (name == record.buildName) return true;
    const auto to = SpaceCraftLoading::buildDataFile(name, &error);
    if (!to) return false;
    if (NameTaken(name)) {
        error = "Another craft of this world is already called so.";
        return false;
    }
    const auto from = SpaceCraftLoading::buildDataFile(record.buildName);
    if (from && zelvar::Files::exists(*from))
        if (const zelvar::FileResult moved = zelvar::Files::move(*from, *to); !moved) {
            error = moved.error;
            return false;
        }
    record.buildName = name;
    if (SpaceCraftLoading* loader = scl.get()) loader->SaveWorld();
    return true;
}

bool HiddenSpacecraftsManager::RenameCraft(SceneObject& craft, const std::string& name, std::string& error) {
    if (!alive(&craft) || craft.parent() != object()) return false;
    if (name == craft.name) return true;
    const auto to = SpaceCraftLoading::buildDataFile(name, &error);
    if (!to) return false;
    if (NameTaken(name)) {
        error = "Another craft of this world is already called so.";
        return false;
    }
    const auto from = SpaceCraftLoading::buildDataFile(craft.name);
    if (from && zelvar::Files::exists(*from))
        if (const zelvar::FileResult moved = zelvar::Files::move(*from, *to); !moved) {
            error = moved.error;
            return false;
        }
    craft.name = name;
    if (SpaceCraftLoading* loader = scl.get()) loader->SaveWorld();
    return true;
}

bool HiddenSpacecraftsManager::EndRecord(int number) {
    if (number < 0 || std::size_t(number) >= AllSpacecrafts.size()) return false;
    if (isActive.size() < AllSpacecrafts.size()) isActive.resize(AllSpacecrafts.size(), false);
    if (isActive[std::size_t(number)]) return false;
    if (const auto file = SpaceCraftLoading::buildDataFile(AllSpacecrafts[std::size_t(number)].buildName))
        if (zelvar::Files::exists(*file))
            if (const zelvar::FileResult removed = zelvar::Files::remove(*file); !removed)
                zelvar::Log::warning("HiddenSpacecraftsManager: ", removed.error);
    AllSpacecrafts.erase(AllSpacecrafts.begin() + number);
    isActive.erase(isActive.begin() + number);
    if (std::size_t(number) < motion_.size()) motion_.erase(motion_.begin() + number);
    std::set<int> shifted;
    for (int k : unloadable_)
        if (k != number) shifted.insert(k > number ? k - 1 : k);
    unloadable_ = std::move(shifted);
    if (SpaceCraftLoading* loader = scl.get()) loader->SaveWorld();
    return true;
}

bool HiddenSpacecraftsManager::EndCraft(SceneObject& craft) {
    if (!alive(&craft) || craft.parent() != object() || &craft == RocketManagement::RocketFocused.get()) return false;
    if (const auto file = SpaceCraftLoading::buildDataFile(craft.name))
        if (zelvar::Files::exists(*file))
            if (const zelvar::FileResult removed = zelvar::Files::remove(*file); !removed)
                zelvar::Log::warning("HiddenSpacecraftsManager: ", removed.error);
    craft.setActive(false);
    scene()->destroy(&craft);
    if (SpaceCraftLoading* loader = scl.get()) loader->SaveWorld();
    return true;
}

} // namespace ZelvarG
