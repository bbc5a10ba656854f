/*
 * Brings crafts into the flight scene from files and writes them back. On start the world file is
 * read into the manager's records, then either the persistent build is launched or a recorded
 * craft is flown again. Launching and re-creating share one path: an empty craft is made first,
 * then filled part by part from the catalogue, and pipes are connected last. Saving joins the
 * parked records with the tagged crafts of the scene. The world must be loaded before a craft is
 * made, since new names are checked against its records.
 */
#include "world/SpaceCraftLoading.h"

#include "assembly/PartCatalogue.h"
#include "assembly/PartsList.h"
#include "flight/ManeuverPlan.h"
#include "assembly/VABMode.h"
#include "craft/CraftFiles.h"
#include "craft/GameFolders.h"
#include "craft/RocketSave.h"
#include "craft/SpaceCraftUtility.h"
#include "craft/Utility.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/render/Material.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"
#include "world/HiddenSpacecraftsManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace ZelvarG {

using namespace zelvar;
namespace fs = std::filesystem;
using Utility::SpaceCraftUtility;

namespace {

constexpr const char* kBuildExtension = ".build";
// Name of the scene object that parents new crafts; start() also falls back to it as the manager's
// object when none is set.
constexpr const char* kSpacecrafts = "Spacecrafts";
// InstantiateSpaceCraft sets this tag and SaveWorld collects the live crafts by it, so a craft
// without it would not be saved.
constexpr const char* kCraftTag = "SpaceCraft";

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// A world whose damaged craft entries are left out (each with a log line). False only when the
/// file as a whole cannot be read: not JSON, or its own members damaged.
bool readWorld(const fs::path& path, World& out, std::string& error, bool quiet = false,
               std::vector<CraftFiles::Json>* unread = nullptr) {
    std::string text;
    CraftFiles::Json json;
    if (!CraftFiles::loadText(path, text, error) || !CraftFiles::parse(text, json, error)) return false;
    CraftFiles::Json crafts = CraftFiles::Json::array();
    if (json.is_object())
        if (auto it = json.find("SpaceCrafts"); it != json.end() && it->is_array()) {
            // The craft list is moved out and an empty one left in its place, so the parse below
            // judges only the world's own members and a single damaged craft cannot fail the whole
            // file.
            crafts = std::move(*it);
            *it = CraftFiles::Json::array();
        }
    if (!CraftFiles::fromJson(json, out, error)) {
        error = "\"" + path.string() + "\": " + error;
        return false;
    }
    for (std::size_t i = 0; i < crafts.size(); ++i) {
        // Each entry is wrapped in a world of its own, so the same World parser reads it and a
        // failure stays with that one entry. The entry is copied here, which leaves the raw JSON
        // intact for `unread`.
        CraftFiles::Json one = {{"SpaceCrafts", CraftFiles::Json::array({crafts[i]})}};
        World entry;
        std::string why;
        if (!CraftFiles::fromJson(one, entry, why) || entry.SpaceCrafts.size() != 1) {
            if (!quiet) Log::warning("SpaceCraftLoading: craft ", i, " of \"", path.string(), "\" skipped: ", why);
            if (unread) unread->push_back(std::move(crafts[i]));
            continue;
        }
        const SpaceCrafts& sc = entry.SpaceCrafts[0];
        // Checked apart from the parse, because one NaN or infinite component would spread into
        // every position worked out from it.
        if (!finite(sc.position) || !finite(sc.velocity) || !finite(sc.rotation)) {
            if (!quiet) Log::warning("SpaceCraftLoading: craft ", i, " (\"", sc.buildName, "\") of \"", path.string(),
                         "\" skipped: its place or motion is not a number");
            if (unread) unread->push_back(std::move(crafts[i]));
            continue;
        }
        // Two records of one name would share, and overwrite, one build-data file.
        if (std::any_of(out.SpaceCrafts.begin(), out.SpaceCrafts.end(),
                        [&](const SpaceCrafts& o) { return o.buildName == sc.buildName; })) {
            if (!quiet) Log::warning("SpaceCraftLoading: craft ", i, " (\"", sc.buildName, "\") of \"", path.string(),
                         "\" skipped: an earlier craft carries the same name");
            if (unread) unread->push_back(std::move(crafts[i]));
            continue;
        }
        // Only entries that passed every check arrive here, so of two records with one name the
        // earlier in the file wins and the later goes to `unread`.
        out.SpaceCrafts.push_back(entry.SpaceCrafts[0]);
    }
    return true;
}

} // namespace

// Looked up anew on each call rather than cached, so callers must expect nullptr when the object
// or its component is absent.
HiddenSpacecraftsManager* SpaceCraftLoading::manager() const {
    SceneObject* o = SpacecraftManager.get();
    return o ? o->getComponent<HiddenSpacecraftsManager>() : nullptr;
}

std::optional<fs::path> SpaceCraftLoading::worldFile(const std::string& name, std::string* error) {
    // The empty extension makes this a folder name: each world has a folder of its own, and the
    // file inside has the same name for every world.
    auto folder = GameFolders::namedFile(GameFolders::kWorldsFolder, name, "", error);
    if (!folder) return std::nullopt;
    return *folder / GameFolders::kWorldFileName;
}

std::optional<fs::path> SpaceCraftLoading::buildDataFile(const std::string& craftName, std::string* error) {
    return GameFolders::namedFile(GameFolders::kSpaceCraftsFolder, craftName, kBuildExtension, error);
}

// Looks at both places a name can live: objects under the spacecraft parent and the manager's
// records, which include parked crafts with no object in the scene. An object already waiting to
// be destroyed no longer holds its name.
bool SpaceCraftLoading::nameTaken(const std::string& name) const {
    if (SceneObject* parent = scene()->find(kSpacecrafts))
        for (const SceneObject* c : parent->children())
            if (c->name == name && !c->destroyPending()) return true;
    if (const HiddenSpacecraftsManager* m = manager())
        for (const SpaceCrafts& r : m->AllSpacecrafts)
            if (r.buildName == name) return true;
    return false;
}

void SpaceCraftLoading::awake() {
    if (!PartsPrefab) PartsPrefab = PartCatalogue::shared();
    if (SceneObject* base = scene()->find("Zelvar_DefaultConstructionBase")) cbase = base;
    // The launch scene opened first in this run (started straight into flight) launches the
    // construction in progress as if the building had asked for it.
    firstScene_ = Time::frameCount == 0;
    // The handler captures a Ref and tests it on each event instead of relying on a bare `this`,
    // because the application's handler list is not tied to this component's life.
    Ref<SpaceCraftLoading> self(this);
    appEvents_ = App::addLifecycleHandler([self](App::Lifecycle event) {
        SpaceCraftLoading* loader = self.get();
        if (!loader || !loader->isActiveAndEnabled()) return;
        // Every lifecycle event except the return to the foreground saves the world, so progress
        // is on disk before the application may be stopped.
        if (event != App::Lifecycle::EnterForeground) loader->SaveWorld();
    });
}

void SpaceCraftLoading::onDestroy() {
    // Zero means that no handler is registered; resetting it keeps a second call from removing the
    // same handler twice.
    if (appEvents_) App::removeLifecycleHandler(appEvents_);
    appEvents_ = 0;
}

void SpaceCraftLoading::start() {
    // Found here, after every object of the scene exists. Without the manager the world's parked
    // crafts would be dropped by the next save.
    if (!SpacecraftManager)
        if (SceneObject* o = scene()->find(kSpacecrafts)) SpacecraftManager = o;
    // Must come before OpenWorld: LoadWorld puts the records into this component and drops them if
    // there is none.
    if (SceneObject* o = SpacecraftManager.get(); o && !o->getComponent<HiddenSpacecraftsManager>())
        o->addComponent<HiddenSpacecraftsManager>();
    OpenWorld();
}

void SpaceCraftLoading::OpenWorld() {
    // The result is not needed: after a failed read the world is empty and a launch can still go
    // ahead. Reading first also lets nameTaken see the parked crafts before the launched one gets
    // its name.
    LoadWorld(worldName);
    if (CallScene::LoadVABRocket || firstScene_) {
        std::string error;
        auto path = DataFolder::resolve(GameFolders::kPersistentBuild, &error);
        const bool launched = path && Files::exists(*path) && LoadVABRocket();
        // Cleared whether or not the launch worked. The flag outlives the scene, so left set it
        // would launch the build again the next time the scene opens.
        CallScene::LoadVABRocket = false;
        if (!launched)
            if (SceneObject* e = Error.get()) e->setActive(true);
        return;
    }
    ResumeFocused();
}

// Starts at the record whose name equals the saved focus, or at 0 when no name matches, and goes
// once round the list. With three records and the focus at index 2, the order tried is 2, 0, 1.
SceneObject* SpaceCraftLoading::ResumeFocused() {
    HiddenSpacecraftsManager* m = manager();
    if (!m || m->AllSpacecrafts.empty()) return nullptr;
    int focused = 0;
    for (std::size_t i = 0; i < m->AllSpacecrafts.size(); ++i)
        if (m->AllSpacecrafts[i].buildName == lastFocused_) focused = int(i);
    // When that craft cannot be re-created, the next one that can is flown instead.
    const int n = int(m->AllSpacecrafts.size());
    // Switched to, so that the world is brought to the craft rather than the craft placed at a
    // float of planetary size.
    for (int k = 0; k < n; ++k)
        if (SceneObject* craft = m->SwitchTo((focused + k) % n)) return craft;
    return nullptr;
}

bool SpaceCraftLoading::LoadVABRocket() {
    std::string error;
    auto path = DataFolder::resolve(GameFolders::kPersistentBuild, &error);
    SavedRocket build;
    if (!path || !CraftFiles::loadFile(*path, build, error)) {
        Log::warning("SpaceCraftLoading: nothing launched: ", error);
        return false;
    }
    // Every part is checked before the first craft is made, so a refused build leaves the scene as
    // it was.
    for (const Parts& p : build.Parts)
        if (!finite(p.pos) || !finite(p.rot)) {
            Log::warning("SpaceCraftLoading: nothing launched: part ", p.id, " (", p.name,
                         ") of the persistent build has a place that is not a number");
            return false;
        }
    adjustToBaseHeight(build);
    // Holds one section number per part, in the order of build.Parts. Numbers {0, 0, 1} give a
    // count of 2: the first two parts form one craft and the third another.
    const std::vector<int> sections = Utility::Utility::findSections(build);
    int count = 0;
    for (int s : sections) count = std::max(count, s + 1);
    std::vector<Vec3> centres(static_cast<std::size_t>(count));
    std::vector<int> members(static_cast<std::size_t>(count), 0);
    for (std::size_t k = 0; k < build.Parts.size(); ++k) {
        centres[std::size_t(sections[k])] = centres[std::size_t(sections[k])] + build.Parts[k].pos;
        ++members[std::size_t(sections[k])];
    }
    const SceneObject* base = cbase.get();
    const SceneObject* earth = scene()->find("Earth");
    std::vector<SceneObject*> crafts;
    for (int j = 0; j < count; ++j) {
        Vec3& c = centres[std::size_t(j)];
        // Turns the sum of places into their mean, which becomes the craft's origin. Parts at
        // heights 1 and 3 sum to 4 and give a centre of 2. The max keeps a section number without
        // parts from dividing by zero.
        c = c * (1.0f / float(std::max(1, members[std::size_t(j)])));
        // The centres are in the coordinates of the build, which the base's transform carries into
        // the scene; without a base they are taken as scene coordinates.
        const Vec3 where = base ? base->transformPoint(c) : c;
        SceneObject* craft = InstantiateSpaceCraft(build.name, where, {}, {});
        if (base) {
            // Standing on the base as in the building: the base's up points away from the
            // planet. (A look at the planet's centre with the base's radial place as the up hint
            // would leave the heading undefined: the two are the same direction.)
            craft->setRotation(base->rotation());
        } else if (earth) {
            // Without a base, up is the direction from the planet's centre to the craft. `across`
            // must not be nearly parallel to it, or the cross product would vanish, hence the
            // switch at 0.9. The double cross product strips from `across` its share along `away`:
            // for away (0, 1, 0) and across (0, 0, 1) it yields (0, 0, 1), a heading at right
            // angles to up.
            const Vec3 away = (where - earth->position()).normalized();
            const Vec3 across = std::fabs(away.z) < 0.9f ? Vec3::forward() : Vec3::right();
            craft->setRotation(Quat::lookRotation(Vec3::cross(Vec3::cross(away, across), away), away));
        }
        crafts.push_back(craft);
    }
    for (std::size_t k = 0; k < build.Parts.size(); ++k) {
        Parts& entry = build.Parts[k];
        // Places become relative to the section's centre, now the craft's origin. With the centre
        // at height 2, parts at 1 and 3 end up at -1 and +1.
        entry.pos = entry.pos - centres[std::size_t(sections[k])];
        if (!InstantiatePart(entry, crafts[std::size_t(sections[k])]))
            Log::warning("SpaceCraftLoading: part ", entry.id, " (", entry.name, ") of the launched build left out");
    }
    // Section 0 gets the focus. A build without parts makes no craft, so the method returns false
    // and OpenWorld shows the error object.
    if (!crafts.empty()) RocketManagement::RocketFocused = crafts[0];
    Utility::Utility::connectPipes(*scene());
    return !crafts.empty();
}

SavedRocket& SpaceCraftLoading::adjustToBaseHeight(SavedRocket& sr) const {
    float base = 100.0f;
    for (const Parts& p : sr.Parts) {
        if (!PartsPrefab) break;
        const int index = PartsPrefab->indexOf(p.name);
        const SceneObject* templ = PartsPrefab->part(std::size_t(index));
        const VABMode* v = templ ? templ->getComponent<VABMode>() : nullptr;
        // indexOf falls back to entry 0: only a true name match counts here.
        if (!v || templ->name != p.name) continue;
        // Height is the distance from a part's place to its bottom. Parts at y 3 with height 1 and
        // y 6 with height 2 have bottoms at 2 and 4, so base becomes 2 and the parts move to 1 and
        // 4.
        const float h = v->Height;
        if (p.pos.y - h < base) base = p.pos.y - h;
        else if (p.pos.y + h < base) base = p.pos.y + h;
    }
    // The same shift goes to every part, including those the catalogue does not know, so the build
    // keeps its shape.
    for (Parts& p : sr.Parts) p.pos.y -= base;
    return sr;
}

// Appends the next free number to the name and repeats while the result is taken: after id 2,
// "Ship" becomes "Ship(3)", or "Ship(4)" if a record already holds "Ship(3)". Skipped numbers are
// used up, and the final one is also the craft's flight id.
SceneObject* SpaceCraftLoading::InstantiateSpaceCraft(const std::string& name, Vec3 position, Vec3 rotation,
                                                      Vec3 totalVelocity) {
    // A craft of the world may already carry the next number (ids restart with every scene);
    // two crafts of one name would share, and overwrite, one build-data file.
    std::string craftName;
    do {
        ++idCounter;
        craftName = name + "(" + std::to_string(idCounter) + ")";
    } while (nameTaken(craftName));
    const int n = idCounter;

    SceneObject* craft = scene()->createObject(craftName);
    // Kept inactive until its components are added and their fields set, so the flight component
    // does not go active with half its values.
    craft->setActive(false);
    craft->tag = kCraftTag;
    auto* body = craft->addComponent<RigidBody>();
    // The body is kinematic and takes no engine gravity; the starting velocity is therefore handed
    // to PartGravity below and not to the body.
    body->setKinematic(true);
    body->setDrag(0.0f);
    body->setAngularDrag(3.0f);
    body->setUseGravity(false);
    rbd = body;
    craft->setPosition(position);
    craft->setEulerAngles(rotation);
    if (SceneObject* parent = scene()->find(kSpacecrafts)) craft->setParent(parent, true);
    auto* flight = craft->addComponent<PartGravity>();
    if (ReentryMaterial) flight->ReentryMaterial = std::make_shared<Material>(*ReentryMaterial);
    flight->id = n;
    flight->rb = body;
    flight->fixVelocity = totalVelocity;
    flight->lastVelocity = totalVelocity;
    craft->setActive(true);
    return craft;
}

// Returns nullptr when there is no craft, no catalogue or no copy to be had. Trouble while
// restoring the saved details only logs a warning, and the part is still returned.
SceneObject* SpaceCraftLoading::InstantiatePart(const Parts& part, SceneObject* section) {
    if (!section || !PartsPrefab) return nullptr;
    SceneObject* o = RocketSave::CopyFromCatalogue(*scene(), *PartsPrefab, part.name, section, part.id,
                                                   part.id_connected, part.pos, part.rot);
    if (!o) return nullptr;
    if (SceneObject* first = o->child(0)) {
        first->setActive(true);
        if (auto* collider = first->getComponent<MeshCollider>()) collider->setConvex(true);
    }
    // A part whose paint or size does not fit keeps the catalogue's: in flight the part matters
    // more than its looks.
    std::string error;
    if (!RocketSave::RestorePart(*o, part, *PartsPrefab, error))
        Log::warning("SpaceCraftLoading: part ", part.id, " (", part.name, ") of \"", section->name, "\": ", error);
    // Comes after RestorePart, so the mass is updated for the part as restored and not as it
    // stands in the catalogue.
    if (auto* k = o->getComponent<pipeManager>()) k->updateMass();
    return o;
}

// Reads and checks the whole build before creating anything, so nullptr means that no object was
// left behind. The record supplies place, motion and maneuver nodes; the build-data file supplies
// the parts. The name gets a new number like any other: "Ship(1)" returns as "Ship(1)(3)" when 3
// is next.
SceneObject* SpaceCraftLoading::LoadFullSpacecraft(const SpaceCrafts& sc) {
    std::string error;
    auto path = buildDataFile(sc.buildName, &error);
    SavedRocket build;
    if (!path || !CraftFiles::loadFile(*path, build, error)) {
        Log::warning("SpaceCraftLoading: craft \"", sc.buildName, "\" not re-created: ", error);
        return nullptr;
    }
    if (build.Parts.empty()) return nullptr;
    for (const Parts& p : build.Parts)
        if (!finite(p.pos) || !finite(p.rot)) {
            Log::warning("SpaceCraftLoading: craft \"", sc.buildName, "\" not re-created: part ", p.id,
                         " has a place that is not a number");
            return nullptr;
        }
    // Saved positions are relative to a planet. The one named in the record is preferred, then the
    // first one tagged as a planet, and with no planet at all the origin is zero.
    SceneObject* planet = nullptr;
    std::vector<SceneObject*> planets = scene()->findAllWithTag("Planet");
    for (SceneObject* p : planets)
        if (p->name == sc.trajectory_elements.ReferencePlanet) planet = p;
    if (!planet && !planets.empty()) planet = planets.front();
    const DVec3 origin = planet ? SpaceCraftUtility::PlanetPosition(*planet) : DVec3{};
    // The sum is made in doubles and narrowed once at the end, because at planetary distances
    // floats are coarse: around 6,000,000 m neighbouring values lie 0.5 m apart.
    SceneObject* craft =
        InstantiateSpaceCraft(sc.buildName, (DVec3(sc.position) + origin).toVec3(), sc.rotation, sc.velocity);
    if (!sc.maneuverNodes.empty()) craft->addComponent<ManeuverPlan>()->nodes = sc.maneuverNodes;
    for (const Parts& entry : build.Parts)
        if (!InstantiatePart(entry, craft)) break;
    Utility::Utility::connectPipes(*scene());
    return craft;
}

bool SpaceCraftLoading::SaveSpaceCraftBuildData(SceneObject& Root) {
    std::string error;
    auto path = buildDataFile(Root.name, &error);
    if (!path) {
        Log::warning("SpaceCraftLoading: build data not written: ", error);
        return false;
    }
    // The craft is converted before the disk is touched, so one holding a foreign object leaves
    // its earlier build data unchanged.
    std::optional<SavedRocket> build = SpaceCraftUtility::SceneObjectToBuildData(Root);
    if (!build) {
        Log::warning("SpaceCraftLoading: \"", Root.name, "\" holds an object that is not a part; build data not written");
        return false;
    }
    if (auto r = Files::createFolder(path->parent_path()); !r) {
        Log::warning("SpaceCraftLoading: build data not written: ", r.error);
        return false;
    }
    if (!CraftFiles::saveFile(*path, *build, error)) {
        Log::warning("SpaceCraftLoading: build data not written: ", error);
        return false;
    }
    return true;
}

bool SpaceCraftLoading::SaveWorld() {
    std::string error;
    auto path = worldFile(worldName, &error);
    if (!path) {
        Log::warning("SpaceCraftLoading: world not written: ", error);
        return false;
    }
    // Set by LoadWorld when an unreadable file could not be moved away. Writing now would destroy
    // the only copy of it.
    if (damagedWorld_) {
        Log::warning("SpaceCraftLoading: world not written: the damaged \"", path->string(), "\" is still in place");
        return false;
    }
    World world;
    world.worldName = worldName;
    if (SceneObject* focused = RocketManagement::RocketFocused.get()) world.rocketFocused = focused->name;
    const HiddenSpacecraftsManager* m = manager();
    if (m) {
        world.worldTime = m->worldTime;
        // Active records are left out because their crafts are gathered from the scene below. An
        // index beyond the end of isActive counts as parked: LoadWorld empties that list while
        // filling the records.
        for (std::size_t i = 0; i < m->AllSpacecrafts.size(); ++i)
            if (i >= m->isActive.size() || !m->isActive[i]) {
                world.SpaceCrafts.push_back(m->AllSpacecrafts[i]);
                // A negative time marks a record without a parking time, which is stamped with the
                // present world time.
                if (world.SpaceCrafts.back().parkedAt < 0.0) world.SpaceCrafts.back().parkedAt = m->worldTime;
            }
    }
    for (SceneObject* craft : scene()->findAllWithTag(kCraftTag)) {
        // A craft whose name is no file name can never be read back: listing it would only leave
        // a record without parts.
        if (!buildDataFile(craft->name, &error)) {
            Log::warning("SpaceCraftLoading: craft left out of the world: ", error);
            continue;
        }
        world.SpaceCrafts.push_back(SpaceCraftUtility::SpaceCraftToData(*craft));
        world.SpaceCrafts.back().parkedAt = world.worldTime;
        // A craft without children is listed, but its build data is not written, so an empty
        // design never replaces an existing file. Build data goes out before the world file that
        // names it.
        if (craft->childCount() > 0) SaveSpaceCraftBuildData(*craft);
    }
    if (auto r = Files::createFolder(path->parent_path()); !r) {
        Log::warning("SpaceCraftLoading: world not written: ", r.error);
        return false;
    }
    // The entries LoadWorld could not read are passed along, so saving does not erase them from
    // the file.
    if (!CraftFiles::saveFile(*path, world, unreadCrafts_, error)) {
        Log::warning("SpaceCraftLoading: world not written: ", error);
        return false;
    }
    return true;
}

bool SpaceCraftLoading::LoadWorld(const std::string& name) {
    worldName = name;
    // Old state is cleared before anything can fail, so crafts of the previous world cannot leak
    // into this one. The name changes even when reading fails, and later saves go to the new
    // world.
    lastFocused_.clear();
    unreadCrafts_.clear();
    HiddenSpacecraftsManager* m = manager();
    if (m) {
        m->AllSpacecrafts.clear();
        m->isActive.clear();
        m->worldTime = 0.0;
    }
    std::string error;
    auto path = worldFile(name, &error);
    if (!path) {
        Log::warning("SpaceCraftLoading: world not loaded: ", error);
        return false;
    }
    // A missing file is simply a new world and counts as success.
    if (!Files::exists(*path)) {
        Log::info("Loaded World: ", name);
        return true;
    }
    World world;
    if (!readWorld(*path, world, error, false, &unreadCrafts_)) {
        // Kept aside, so the next save does not replace what the player may still recover.
        std::string moveError;
        const auto aside = Files::keepAside(*path, "the world cannot be read (" + error + "); the world starts empty",
                                            &moveError);
        if (!aside)
            Log::warning("SpaceCraftLoading: world file \"", path->string(), "\" cannot be read (", error,
                         ") nor moved aside (", moveError, "); the world starts empty");
        damagedWorld_ = !aside;
        return false;
    }
    damagedWorld_ = false;
    lastFocused_ = world.rocketFocused;
    if (m) {
        // A world written before it kept time starts at 0, and its records were taken "now".
        m->worldTime = std::isfinite(world.worldTime) && world.worldTime >= 0.0 ? world.worldTime : 0.0;
        // The negated comparison also catches NaN, which a plain `< 0.0` would let through. At
        // world time 500, parking times of -1, NaN and 900 all become 500, while 200 stays.
        for (SpaceCrafts& r : world.SpaceCrafts)
            if (!(r.parkedAt >= 0.0) || r.parkedAt > m->worldTime) r.parkedAt = m->worldTime;
        m->AllSpacecrafts = std::move(world.SpaceCrafts);
    }
    Log::info("Loaded World: ", name);
    return true;
}

// Reads the file without touching the loaded world: it logs no skipped crafts, moves no damaged
// file aside and treats every failure as false. A world whose entries are all unreadable also
// gives false.
bool SpaceCraftLoading::WorldHasCrafts(const std::string& name) {
    std::string error;
    auto path = worldFile(name, &error);
    World world;
    return path && Files::exists(*path) && readWorld(*path, world, error, true) && !world.SpaceCrafts.empty();
}

} // namespace ZelvarG
