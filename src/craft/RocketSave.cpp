/*
 * Turns the parts below "Construction" into a design file and back. Saving goes from SaveFile
 * through BuildRecord and PartRecord to CraftFiles; loading goes from LoadFile to LoadRecord,
 * which makes each part with InstantiatePart and refills it with RestorePart. Both directions
 * serve the persistent build, saved on application events, and the named designs, which also get a
 * thumbnail. damagedLoad_ ties them together: it remembers a design that loaded badly, so that a
 * later save sets its file aside before replacing it. The remaining functions list, rename and
 * delete the files behind the browser's entries.
 */
#include "craft/RocketSave.h"

#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "craft/CraftFiles.h"
#include "craft/GameFolders.h"
#include "craft/LoadButtonScroll.h"
#include "craft/ThumbTaker.h"
#include "craft/Utility.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/App.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "partbehaviours/pipeManager.h"
#include "shell/CallScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ZelvarG {

using namespace zelvar;
namespace fs = std::filesystem;

namespace {

constexpr const char* kConstruction = "Construction";
constexpr const char* kButtonsStrip = "LoadCraftsButtons";
constexpr const char* kBrowser = "LoadCrafts";
constexpr const char* kBuildExtension = ".build";
constexpr const char* kThumbExtension = ".png";

/// The active object of that name, else an inactive one (the browser may be closed).
SceneObject* findAny(const Scene& scene, const std::string& name) {
    if (SceneObject* o = scene.find(name)) return o;
    for (const auto& o : scene.objects())
        if (o->name == name && !o->destroyPending()) return o.get();
    return nullptr;
}

std::optional<fs::path> persistentPath(std::string* error) {
    return DataFolder::resolve(GameFolders::kPersistentBuild, error);
}

/// The see-through view of fairings, on a core that offers it.
template <class Core> void refreshFairings(Core& core) {
    // The test works only because Core is a template parameter; with a fixed type, a missing
    // member would fail to compile instead of giving false.
    if constexpr (requires { core.RefreshFairingVisibility(); }) core.RefreshFairingVisibility();
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void activate(const Ref<SceneObject>& o) {
    if (SceneObject* p = o.get()) p->setActive(true);
}

/// After a load that stopped half way, the parts made so far may link to parts never made;
/// those links go, so the construction on screen can be saved.
void dropLinksToMissingParts(const SceneObject& root, const std::vector<Ref<SceneObject>>& made) {
    // The ids come from the live children of the root. Parts of the previous construction may
    // still hang there until the end of the frame, and counting their ids would keep links that
    // lead nowhere.
    std::vector<int> ids;
    for (const SceneObject* p : root.children())
        if (const VABMode* v = p->destroyPending() ? nullptr : p->getComponent<VABMode>()) ids.push_back(v->id);
    for (const Ref<SceneObject>& o : made) {
        VABMode* v = o ? o->getComponent<VABMode>() : nullptr;
        if (!v) continue;
        // If part 1 links to 2 and 3 and the load stopped at 3, only the link to 2 stays.
        // BuildRecord refuses to save a part with a container whose link leads to no part.
        std::erase_if(v->id_connected,
                      [&](int id) { return std::find(ids.begin(), ids.end(), id) == ids.end(); });
    }
}

} // namespace

SceneObject* RocketSave::construction() const { return scene()->find(kConstruction); }

void RocketSave::reportSaveError(const std::string& detail) const {
    Log::warning("RocketSave: ", kSaveErrorTitle, ": ", detail);
    OpenErrorWindow(kSaveErrorTitle, kSaveErrorText);
}

void RocketSave::reportReadError(const std::string& detail) const {
    Log::warning("RocketSave: ", kReadErrorTitle, ": ", detail);
    OpenErrorWindow(kReadErrorTitle, kReadErrorText);
}

// Does nothing when there is no file. The place each kept file went to is collected in KeptAside.
void RocketSave::KeepAside(const fs::path& path, const std::string& reason) {
    if (!Files::isFile(path)) return;
    std::string error;
    if (auto aside = Files::keepAside(path, reason, &error)) KeptAside.push_back(*aside);
    else Log::error("RocketSave: ", error);
}

// Called just before a file is overwritten or removed. A file that still reads well may be
// replaced; one that does not is set aside first.
void RocketSave::protectBeforeReplacing(const fs::path& path) {
    if (!Files::isFile(path)) return;
    // This file can parse without error and still have failed while its parts were made, so the
    // read test below would not notice. The mark is used up here, because the file that follows is
    // a new one.
    if (damagedLoad_ && *damagedLoad_ == path) {
        damagedLoad_.reset();
        KeepAside(path, "it could be read only in part");
        return;
    }
    // The record is read only to see whether it can be; its contents are not used.
    SavedRocket record;
    std::string error;
    if (!CraftFiles::loadFile(path, record, error)) KeepAside(path, error);
}

void RocketSave::OpenErrorWindow(const char* title, const char* text) {
    CallScene::GenerateWindow(kErrorWindow, kErrorColor, title, text, 0);
}

void RocketSave::awake() {
    std::string error;
    // With Current true the path is fixed, and the name passed here plays no part in finding the
    // file.
    if (auto path = persistentPath(&error); path && Files::exists(*path)) LoadFile("Persistent", true);
    // The platform tells the program, not the scene, that it is going away or coming back.
    Ref<RocketSave> self(this);
    // The handler holds a Ref instead of a bare this and checks it on each event, so it does
    // nothing once the component is gone or disabled.
    appEvents_ = App::addLifecycleHandler([self](App::Lifecycle event) {
        RocketSave* save = self.get();
        if (!save || !save->isActiveAndEnabled()) return;
        if (event == App::Lifecycle::Quit) save->OnApplicationQuit();
        else save->OnApplicationPause(event == App::Lifecycle::EnterBackground);
    });
}

void RocketSave::onDestroy() {
    // Zero stands for no handler registered.
    if (appEvents_) App::removeLifecycleHandler(appEvents_);
    appEvents_ = 0;
}

// The name field wins over CurrentCraftName each frame, so code that changes the name has to
// change the field too, as LoadRecord does.
void RocketSave::update() {
    if (ui::InputField* field = RocketName.get()) CurrentCraftName = field->text();
}

// The persistent build is saved on going away and on coming back alike; the argument makes no
// difference.
void RocketSave::OnApplicationPause(bool) { SaveFile(true); }

void RocketSave::OnApplicationQuit() { SaveFile(true); }

// Copies what the part itself knows. The place comes from the caller, who knows the root it is
// relative to, and piping.id_connected stays empty until BuildRecord fills it in.
Parts RocketSave::PartRecord(const SceneObject& part, const VABMode& v, Vec3 pos, Vec3 rot) {
    Parts p;
    p.name = part.name;
    p.id = v.id;
    p.id_connected = v.id_connected;
    p.pos = pos;
    p.rot = rot;
    if (v.TankColor) p.pctm.push_back({v.Width, v.Height, v.TankPaint});
    if (const auto* k = part.getComponent<pipeManager>()) {
        Piping piping;
        piping.originPipeEnd_id = k->originPipeEnd_id;
        piping.endPipeOrigin_id = k->endPipeOrigin_id;
        piping.originPipeEnd_pipemanager_id = k->originPipeEnd_pipemanager_id;
        piping.endPipeOrigin_pipemanager_id = k->endPipeOrigin_pipemanager_id;
        p.piping.push_back(std::move(piping));
        if (k->typeOfTank) p.fluid.push_back(k->fluidContent);
    }
    return p;
}

// Fills out with one record per part that hangs directly below root and has a VABMode. On false,
// out may hold only some of the parts and must not be written. height is the highest value of
// world y plus the part's Height, and at least 0.
bool RocketSave::BuildRecord(const SceneObject& root, const std::string& name, SavedRocket& out, float& height,
                             std::string& error) {
    const Scene& s = *root.scene();
    out = SavedRocket{};
    out.name = name;
    height = 0.0f;
    // Undoes the root's own rotation, so a turned construction is stored with the same angles as
    // an unturned one.
    const Quat rootTurn = root.rotation().inverse();
    const auto byId = Utility::Utility::idIndex(s);
    for (SceneObject* o : s.findAllWithTag(Utility::Utility::kPartTag)) {
        if (o->parent() != &root) continue;
        const VABMode* v = o->getComponent<VABMode>();
        if (!v) continue;
        Parts p = PartRecord(*o, *v, root.inverseTransformPoint(o->position()), (rootTurn * o->rotation()).eulerAngles());
        if (const auto* k = o->getComponent<pipeManager>()) {
            // PartRecord adds one piping entry for a part with a pipeManager, so index 0 exists
            // here.
            Piping& piping = p.piping[0];
            for (int c : v->id_connected) {
                const auto found = byId.find(c);
                SceneObject* n = found == byId.end() ? nullptr : found->second;
                // One link without a part behind it refuses the whole save. Only parts with a
                // pipeManager have their links looked up.
                if (!n) {
                    error = "part " + std::to_string(v->id) + " (" + o->name + ") is linked to id " +
                            std::to_string(c) + ", which no part carries";
                    return false;
                }
                const pipeManager* nk = n->getComponent<pipeManager>();
                // A neighbour without a container, or a link of the part to itself, is no flow
                // neighbour.
                if (!nk || c == v->id) continue;
                // If either side is attached to a tank, the two exchange propellant wherever they
                // stand.
                if (nk->attachedToTank || k->attachedToTank) {
                    piping.id_connected.push_back(c);
                    continue;
                }
                const Vec3 d = root.inverseTransformPoint(n->position()) - p.pos;
                // Otherwise the neighbour must accept a tank above it and stand almost in line
                // with this part, whatever the height between them. Sideways offsets of 0.04 and
                // 0.05 add up to 0.09 and pass; 0.08 and 0.05 make 0.13 and do not. The test is
                // one-sided: the neighbour's own record is worked out separately.
                if ((k->typeOfTank || k->typeOfSolidTank || k->typeOfEngine) && nk->connectTankAbove &&
                    std::fabs(d.x) + std::fabs(d.z) < 0.1f)
                    piping.id_connected.push_back(c);
            }
        }
        height = std::max(height, o->position().y + v->Height);
        out.Parts.push_back(std::move(p));
    }
    return true;
}

// Current selects the persistent build, otherwise the design is saved under the name in the name
// field. The record is complete before the disk is touched, so a construction that cannot be
// recorded leaves the old file alone. False also covers an empty construction, for which no design
// is written.
bool RocketSave::SaveFile(bool Current) {
    SceneObject* root = construction();
    if (!root) {
        Log::warning("RocketSave: no \"", kConstruction, "\" in the scene; nothing saved");
        return false;
    }
    std::string error;
    if (root->childCount() == 0) {
        if (!Current) {
            activate(BuildARocket);
            return false;
        }
        // An emptied construction gives up the persistent build, so the next start places the
        // example rocket.
        if (auto path = persistentPath(&error); path && Files::exists(*path)) {
            protectBeforeReplacing(*path);
            // Asked again because setting the file aside may already have taken it from its place.
            if (Files::exists(*path))
                if (auto r = Files::remove(*path); !r) Log::warning("RocketSave: ", r.error);
        }
        return false;
    }
    activate(SavingText);
    // The persistent build stores this name too, although its file name is fixed; that is how the
    // design gets its name back after a restart.
    const std::string name = RocketName ? RocketName->text() : CurrentCraftName;
    std::optional<fs::path> target = Current ? persistentPath(&error)
                                             : GameFolders::namedFile(GameFolders::kSavesFolder, name,
                                                                      kBuildExtension, &error);
    if (!target) {
        reportSaveError(error);
        return false;
    }
    SavedRocket record;
    float height = 0.0f;
    if (!BuildRecord(*root, name, record, height, error)) {
        reportSaveError(error);
        return false;
    }
    if (auto r = Files::createFolder(target->parent_path()); !r) {
        reportSaveError(r.error);
        return false;
    }
    // The last step before writing, so the old file is not set aside for a save that has already
    // failed.
    protectBeforeReplacing(*target);
    if (!CraftFiles::saveFile(*target, record, error)) {
        reportSaveError(error);
        return false;
    }
    // Only after the design is safely on disk, so a failed save leaves the old thumbnail too.
    if (!Current) {
        CurrentCraftName = name;
        if (ThumbTaker* thumb = ThumbCamera ? ThumbCamera->getComponent<ThumbTaker>() : nullptr)
            thumb->RequestThumb(ThumbTaker::CenterOfMassOf(*root), height);
        else
            Log::warning("RocketSave: no thumbnail camera; \"", name, "\" saved without a picture");
    }
    return true;
}

// Makes a copy of the catalogue template below parent, with pos and rot relative to that parent.
// Null means the catalogue gave no template for the name.
SceneObject* RocketSave::CopyFromCatalogue(Scene& scene, const PartsList& catalogue, const std::string& name,
                                          SceneObject* parent, int id, const std::vector<int>& id_connected, Vec3 pos,
                                          Vec3 rot) {
    const int index = catalogue.indexOf(name);
    const SceneObject* templ = catalogue.part(std::size_t(index));
    if (!templ) return nullptr;
    SceneObject* part = scene.instantiate(*templ, parent);
    part->setLocalPosition(pos);
    part->setLocalEulerAngles(rot);
    // PartRecord saves the object's name as the catalogue name, so it must be exactly the
    // requested one.
    part->name = name;
    part->setLayer(13);
    // Id and links come from the record, so links between parts hold after loading. The type is
    // looked up afresh and not taken from the file.
    if (VABMode* v = part->getComponent<VABMode>()) {
        v->id = id;
        v->id_connected = id_connected;
        v->type = index;
    }
    return part;
}

// Adds to the shared copy what the building needs, a highlight that can be drawn. Without a
// construction or a catalogue nothing is made; a part without VABMode is returned without a
// highlight.
SceneObject* RocketSave::InstantiatePart(const std::string& name, int id, const std::vector<int>& id_connected,
                                         Vec3 pos, Vec3 rot) {
    SceneObject* root = construction();
    if (!root || !PartsPrefab) return nullptr;
    SceneObject* part = CopyFromCatalogue(*scene(), *PartsPrefab, name, root, id, id_connected, pos, rot);
    VABMode* v = part ? part->getComponent<VABMode>() : nullptr;
    if (!v) return part;
    // Each part gets its own copy of the material, so changing one highlight leaves the other
    // parts alone.
    if (Highlight) v->IndividualHighlight = std::make_shared<Material>(*Highlight);
    if (SceneObject* first = part->child(0)) {
        if (auto* collider = first->getComponent<MeshCollider>()) {
            auto* filter = first->getComponent<MeshFilter>();
            if (!filter) filter = first->addComponent<MeshFilter>();
            // The first child draws the shape of its own collider with the highlight material. A
            // filter or renderer it already has is used again instead of adding a second one.
            filter->mesh = collider->sharedMesh();
            auto* renderer = first->getComponent<MeshRenderer>();
            if (!renderer) renderer = first->addComponent<MeshRenderer>();
            renderer->setMaterial(v->IndividualHighlight);
        }
    }
    return part;
}

// Puts paint, size, pipe links and contents back onto a freshly made part. A problem does not stop
// the work: the rest is still restored, and false is returned at the end with the first reason.
bool RocketSave::RestorePart(SceneObject& part, const Parts& entry, const PartsList& catalogue, std::string& error) {
    bool ok = true;
    auto fail = [&](std::string why) {
        // Only the first reason is kept; later ones would overwrite it.
        if (ok) error = std::move(why);
        ok = false;
    };
    VABMode* v = part.getComponent<VABMode>();
    if (v && (v->TankColor || v->adaptModel)) {
        if (entry.pctm.empty()) {
            fail("a paintable part without paint and size");
        } else {
            const PCustomize& c = entry.pctm[0];
            if (v->TankColor) {
                // The style is looked up before it is set, so an index the catalogue does not have
                // leaves the template's paint in place.
                if (auto paint = catalogue.paint(c.PaintStyle)) v->SetColor(c.PaintStyle, std::move(paint));
                else fail("no paint style " + std::to_string(c.PaintStyle));
            }
            if (v->adaptModel) {
                // A zero or negative size would poison every later resize, which divides by it.
                if (c.Width > 0.0f && c.Height > 0.0f && std::isfinite(c.Width) && std::isfinite(c.Height))
                    v->AdaptObject(c.Width, c.Height);
                else
                    fail("its size is not positive");
            }
        }
    }
    // A record without piping leaves the container as the template has it. The contents are read
    // only inside this branch, so they need a piping entry as well.
    if (!entry.piping.empty()) {
        if (auto* k = part.getComponent<pipeManager>()) {
            const Piping& pp = entry.piping[0];
            k->originPipeEnd_id = pp.originPipeEnd_id;
            k->originPipeEnd_pipemanager_id = pp.originPipeEnd_pipemanager_id;
            k->endPipeOrigin_id = pp.endPipeOrigin_id;
            k->endPipeOrigin_pipemanager_id = pp.endPipeOrigin_pipemanager_id;
            // The flow neighbours the writer worked out; engines and the propellant transfer
            // follow them in flight (the building works them out again when it saves).
            k->connected_id = pp.id_connected;
            if (!entry.fluid.empty()) {
                k->fluidContent = entry.fluid[0];
                // Has to follow the new contents, or the part would keep the mass it had before
                // them.
                k->updateMass();
            }
        }
    }
    return ok;
}

// For a design, Name is the file name with its extension, as the browser's entries carry it. With
// Current true it is ignored. Parts are added to what the construction holds, so clearing it is up
// to the caller.
bool RocketSave::LoadFile(std::string Name, bool Current) {
    std::string error;
    std::optional<fs::path> path =
        Current ? persistentPath(&error) : GameFolders::namedFile(GameFolders::kSavesFolder, Name, "", &error);
    if (!path) {
        reportReadError(error);
        return false;
    }
    // Whatever stopped the load, the file is kept: the persistent build at once (it is saved
    // over without asking), a design when something would replace it.
    const auto keep = [&](const std::string& detail) {
        if (Current) KeepAside(*path, detail);
        else if (Files::isFile(*path)) damagedLoad_ = *path;
        return false;
    };
    SavedRocket record;
    if (!CraftFiles::loadFile(*path, record, error)) {
        reportReadError(error);
        return keep(error);
    }
    // LoadRecord has already shown the error, so only the file is left to look after.
    if (!LoadRecord(record, true)) return keep("it could be read only in part");
    // The persistent build loads without the browser, so only a chosen design closes it and shows
    // the loading text.
    if (!Current) {
        if (SceneObject* browser = scene()->find(kBrowser)) browser->setActive(false);
        activate(LoadingText);
    }
    return true;
}

// Makes the parts in the order of the record and stops at the first one that fails. Parts made up
// to then stay on screen, with their links to missing parts removed. False means the error window
// has already been opened.
bool RocketSave::LoadRecord(const SavedRocket& record, bool frameCamera) {
    std::vector<Ref<SceneObject>> made;
    const auto fail = [&](const std::string& detail) {
        if (SceneObject* root = construction()) dropLinksToMissingParts(*root, made);
        reportReadError(detail);
        return false;
    };
    // The field is set along with CurrentCraftName, because update copies the field back each
    // frame.
    if (ui::InputField* field = RocketName.get()) field->setText(record.name);
    CurrentCraftName = record.name;
    Vec3 sum;
    for (const Parts& entry : record.Parts) {
        const std::string where = "part " + std::to_string(entry.id) + " (" + entry.name + ")";
        // Checked before the part is made, so a place that is not finite never reaches the scene.
        if (!finite(entry.pos) || !finite(entry.rot)) return fail(where + ": its place is not a number");
        SceneObject* part = InstantiatePart(entry.name, entry.id, entry.id_connected, entry.pos, entry.rot);
        if (!part) return fail(where + ": there is no construction or no catalogue to make it from");
        // Noted before RestorePart runs, so that a part which fails there also has its dead links
        // removed.
        made.emplace_back(part);
        std::string error;
        if (!RestorePart(*part, entry, *PartsPrefab, error)) return fail(where + ": " + error);
        sum = sum + entry.pos;
    }
    // Pipes can lead to parts that come later in the record, so they are connected only after the
    // loop.
    Utility::Utility::connectPipes(*scene());
    if (SceneObject* coreObj = scene()->find("RAUCore"))
        if (auto* core = coreObj->getComponent<RAUCore>()) refreshFairings(*core);
    // The mean below divides by the number of parts, so an empty design leaves the camera where it
    // is.
    if (frameCamera && !record.Parts.empty()) {
        SceneObject* cam = scene()->find("Main Camera");
        if (!cam) cam = scene()->findWithTag("MainCamera");
        if (cam && cam->parent()) {
            SceneObject* pivot = cam->parent();
            const Vec3 mean = sum * (1.0f / float(record.Parts.size()));
            // The pivot goes 10 units back from the mean along its own forward direction: a mean
            // of (0, 4, 0) and a forward of (0, 0, 1) give (0, 4, -10).
            pivot->setPosition(mean + pivot->forward() * -10.0f);
        }
    }
    return true;
}

// Takes the design's name without extension. A build file that cannot be removed is only logged,
// and the thumbnail is still dealt with.
void RocketSave::DeleteCraftFile(const std::string& name) {
    std::string error;
    auto build = GameFolders::namedFile(GameFolders::kSavesFolder, name, kBuildExtension, &error);
    if (!build) {
        Log::warning("RocketSave: not deleted: ", error);
        return;
    }
    if (auto r = Files::remove(*build); !r) Log::debug("RocketSave: ", r.error);
    auto thumb = GameFolders::namedFile(GameFolders::kThumbsFolder, name, kThumbExtension, &error);
    if (thumb && Files::exists(*thumb)) {
        if (auto r = Files::remove(*thumb); !r) Log::debug("RocketSave: ", r.error);
    }
}

// Both names come without extension. The build file moves first and decides the result; once it
// has moved, trouble with the stored name or the thumbnail is only logged, because the design
// already goes by its new file name.
bool RocketSave::RenameCraftFile(const std::string& oldname, const std::string& newname) {
    std::string error;
    auto from = GameFolders::namedFile(GameFolders::kSavesFolder, oldname, kBuildExtension, &error);
    // The new name is looked at only if the old one resolved, so error still holds the first
    // reason.
    auto to = from ? GameFolders::namedFile(GameFolders::kSavesFolder, newname, kBuildExtension, &error)
                   : std::nullopt;
    if (!from || !to) {
        Log::warning("RocketSave: not renamed: ", error);
        return false;
    }
    // A move replaces its target; renaming onto another design must not destroy it.
    if (Files::exists(*to) || !Files::isFile(*from)) {
        Log::debug("RocketSave: \"", oldname, "\" not renamed to \"", newname, "\"");
        return false;
    }
    if (auto r = Files::move(*from, *to); !r) {
        Log::debug("RocketSave: ", r.error);
        return false;
    }
    SavedRocket record;
    if (CraftFiles::loadFile(*to, record, error)) {
        // The name is stored inside the file as well. SearchFiles shows that one and looks for the
        // thumbnail under it, so it has to change with the file name.
        record.name = newname;
        if (!CraftFiles::saveFile(*to, record, error)) Log::debug("RocketSave: ", error);
    } else {
        Log::debug("RocketSave: ", error);
    }
    auto thumbFrom = GameFolders::namedFile(GameFolders::kThumbsFolder, oldname, kThumbExtension, &error);
    auto thumbTo = GameFolders::namedFile(GameFolders::kThumbsFolder, newname, kThumbExtension, &error);
    if (thumbFrom && thumbTo && Files::exists(*thumbFrom)) {
        if (auto r = Files::move(*thumbFrom, *thumbTo); !r) Log::debug("RocketSave: ", r.error);
    }
    return true;
}

// Rebuilds the browser's list from the saves folder, with one entry per build file. The old
// entries go first, so a missing template or an unreadable folder leaves the list empty.
void RocketSave::SearchFiles() {
    SceneObject* strip = findAny(*scene(), kButtonsStrip);
    if (!strip) {
        Log::warning("RocketSave: no \"", kButtonsStrip, "\" to list the saved designs in");
        return;
    }
    if (auto* scroll = strip->getComponent<LoadButtonScroll>()) {
        // Unselect reads SelectedCraft, so it must run before the reset. It also takes the marker
        // off an entry that is about to be destroyed.
        scroll->Unselect();
        scroll->SelectedCraft.reset();
    }
    // Hidden at once: destruction waits for the end of the frame, the new list does not.
    for (SceneObject* old : std::vector<SceneObject*>(strip->children())) {
        old->setActive(false);
        scene()->destroy(old);
    }
    const SceneObject* templ = ButtonPrefab.get();
    if (!templ) {
        Log::warning("RocketSave: no list-entry template");
        return;
    }
    std::string error;
    auto folder = DataFolder::resolve(GameFolders::kSavesFolder, &error);
    auto files = folder ? Files::listFolder(*folder, kBuildExtension, &error) : std::nullopt;
    if (!files) {
        Log::debug("RocketSave: saves not listed: ", error);
        return;
    }
    for (const std::string& file : *files) {
        SceneObject* entry = scene()->instantiate(*templ, strip);
        // The entry keeps the file name with its extension; LoadButtonScroll loads, renames and
        // deletes by it.
        entry->name = file;
        entry->setLocalScale({1, 1, 1});
        entry->setActive(true);
        SavedRocket record;
        // A damaged file keeps its entry with the template's label and picture, so it can still be
        // selected and deleted.
        if (!CraftFiles::loadFile(*folder / file, record, error)) {
            Log::debug("RocketSave: ", error);
            continue;
        }
        if (SceneObject* label = entry->child(2))
            if (auto* text = label->getComponent<ui::Text>()) text->text = record.name;
        // Found by the name stored in the record, not by the file name. A design without a picture
        // is normal, so no reason is asked for.
        auto thumb = GameFolders::namedFile(GameFolders::kThumbsFolder, record.name, kThumbExtension, nullptr);
        if (!thumb || !Files::isFile(*thumb)) continue;
        std::error_code ec;
        std::optional<zelvar::Image> picture;
        // The size is checked before the file is read into memory. On failure file_size returns
        // the largest possible value, so a file whose size cannot be read ends up in this branch
        // too.
        if (fs::file_size(*thumb, ec) > zelvar::Image::kThumbnailLimits.maxBytes || ec) {
            error = "larger than " + std::to_string(zelvar::Image::kThumbnailLimits.maxBytes) + " bytes";
        } else if (auto bytes = Files::readBytes(*thumb, &error)) {
            picture = zelvar::Image::decode(*bytes, zelvar::Image::kThumbnailLimits, &error);
        }
        // A picture that cannot be used costs only the picture; the entry stays in the list with
        // its name.
        if (!picture) {
            Log::warning("RocketSave: thumbnail ", thumb->string(), " not shown: ", error);
            continue;
        }
        if (SceneObject* area = entry->child(1))
            if (auto* image = area->getComponent<ui::Image>()) {
                image->texture = std::make_shared<Texture>(std::move(*picture));
                image->color = Rgba::white();
            }
    }
}

} // namespace ZelvarG
