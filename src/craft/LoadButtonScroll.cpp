/*
 * Runs the strip of saved designs. Each frame update puts the marker on the selected entry, lays
 * the entries out and turns pointer movement into strip movement, with a pull back beyond the
 * limits. The entry actions work on SelectedCraft and leave the file work to the RocketSave on
 * "FileSystem". Two orders matter: entries must have their places before FindLimit measures them,
 * and the marker, which hangs below the selected entry, must return to the strip's parent before
 * that entry is destroyed.
 */
#include "craft/LoadButtonScroll.h"

#include "craft/RocketSave.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Smoothing.h"
#include "engine/platform/SafeFileName.h"
#include "engine/platform/Screen.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "shell/CallScene.h"

#include <string>

namespace ZelvarG {

using namespace zelvar;

namespace {

constexpr std::string_view kBuildExtension = ".build";

RocketSave* fileSystem(const Scene& scene) {
    SceneObject* o = scene.find("FileSystem");
    RocketSave* save = o ? o->getComponent<RocketSave>() : nullptr;
    if (!save) Log::warning("LoadButtonScroll: no RocketSave on \"FileSystem\"");
    return save;
}

// Child 2 is the label RocketSave::SearchFiles writes the design's name into, so the entry
// template has to keep that child order.
SceneObject* nameLabel(SceneObject* entry) { return entry ? entry->child(2) : nullptr; }

std::string nameText(SceneObject* entry) {
    SceneObject* label = nameLabel(entry);
    const auto* text = label ? label->getComponent<ui::Text>() : nullptr;
    return text ? text->text : std::string();
}

/// The design an entry stands for: its file name without the extension. The name text shows
/// what the file says, which need not be the file's name (a damaged file keeps the template's).
std::string designOf(const SceneObject& entry) {
    std::string_view n = entry.name;
    // "Moon.build" gives "Moon"; a name without the extension comes back unchanged.
    if (n.size() >= kBuildExtension.size() && n.substr(n.size() - kBuildExtension.size()) == kBuildExtension)
        n.remove_suffix(kBuildExtension.size());
    return std::string(n);
}

// Destroyed entries stay among the children until the end of the frame, so they have to be left
// out by hand.
bool isEntry(const SceneObject* o) { return o && o->activeSelf() && !o->destroyPending(); }

} // namespace

void LoadButtonScroll::onEnable() {
    SelectedCraft.reset();
    // The marker may still hang on an entry that the next search destroys.
    if (SceneObject* marker = Select.get()) {
        marker->setParent(object()->parent(), false);
        marker->setActive(false);
    }
    // The delay leaves update some frames to lay the entries out before they are measured.
    invoke(0.5, [this] { FindLimit(); });
}

// The limit is the negated x of the rightmost active entry: entries at 0, 400 and 800 give -800.
// An empty strip gives 0, and entries left of 0 do not change it.
void LoadButtonScroll::FindLimit() {
    limitX = 0;
    for (SceneObject* entry : object()->children()) {
        if (!isEntry(entry)) continue;
        const int r = MathUtil::roundToInt(entry->localPosition().x);
        if (-r < limitX) limitX = -r;
    }
}

// The search is a case-sensitive substring match on the shown name: "rock" finds "Big rocket" but
// not "Rocket". An empty search shows the whole list again.
void LoadButtonScroll::SearchCrafts() {
    const std::string wanted = Search ? Search->text() : std::string();
    for (SceneObject* entry : object()->children()) {
        // Without this, an entry already given up for destruction could be switched back on.
        if (entry->destroyPending()) continue;
        entry->setActive(nameText(entry).find(wanted) != std::string::npos);
    }
    // Hiding entries closes the gaps, so the layout has to come before the limit is measured.
    layoutEntries();
    FindLimit();
}

// SelectedCraft stays set, so callers can go on using the entry. Whoever ends the selection for
// good must reset it as well, as DeleteCraft does; otherwise the next update puts the marker back.
void LoadButtonScroll::Unselect() {
    if (SceneObject* marker = Select.get()) {
        marker->setParent(object()->parent(), false);
        marker->setActive(false);
    }
    if (SceneObject* label = nameLabel(SelectedCraft.get())) label->setActive(true);
}

void LoadButtonScroll::LoadCraft() {
    SceneObject* entry = SelectedCraft.get();
    if (!entry) return;
    Unselect();
    if (SceneObject* root = scene()->find("Construction")) {
        // RocketSave::LoadFile adds parts to the construction without clearing it, so the old ones
        // have to go first.
        for (SceneObject* part : std::vector<SceneObject*>(root->children())) {
            // Deactivated first so that part searches later in this frame no longer see them.
            part->setActive(false);
            scene()->destroy(part);
        }
    }
    // The entry's name already ends in ".build", and LoadFile adds no extension to it.
    if (RocketSave* save = fileSystem(*scene())) save->LoadFile(entry->name, false);
}

void LoadButtonScroll::DeleteCraft() {
    SceneObject* entry = SelectedCraft.get();
    if (!entry) return;
    // Takes the marker off the entry first, since it would otherwise be destroyed along with it.
    Unselect();
    if (RocketSave* save = fileSystem(*scene())) save->DeleteCraftFile(designOf(*entry));
    // Inactive at once, so the layout and the limit stop counting the entry in this frame.
    entry->setActive(false);
    scene()->destroy(entry);
    SelectedCraft.reset();
}

void LoadButtonScroll::AskToDeleteCraft() {
    if (!SelectedCraft) return;
    SceneObject* o = scene()->find("SceneController");
    if (auto* controller = o ? o->getComponent<CallScene>() : nullptr) controller->GenerateDeleteSelectedCraftWindow();
    else Log::warning("LoadButtonScroll: no \"SceneController\" to confirm the deletion");
}

// The file is renamed first; the entry and the current design name follow only if that worked.
void LoadButtonScroll::RenameCraft() {
    SceneObject* entry = SelectedCraft.get();
    if (!entry || !InputName) return;
    const std::string newName = InputName->text();
    if (!SafeFileName::check(newName)) {
        Log::warning("LoadButtonScroll: \"", newName, "\" is not usable as a design name");
        RocketSave::OpenErrorWindow(RocketSave::kSaveErrorTitle, RocketSave::kSaveErrorText);
        return;
    }
    RocketSave* save = fileSystem(*scene());
    const std::string oldName = designOf(*entry);
    // An entry renamed without its file would stand for a design that is not there.
    if (!save || !save->RenameCraftFile(oldName, newName)) return;
    entry->name = newName + std::string(kBuildExtension);
    if (SceneObject* label = nameLabel(entry)) {
        if (auto* text = label->getComponent<ui::Text>()) text->text = newName;
        label->setActive(true); // the card shows its new name at once
    }
    // The design in the building goes by the new name from now on.
    if (RocketSave::CurrentCraftName == oldName) {
        RocketSave::CurrentCraftName = newName;
        // RocketSave::update copies this field into CurrentCraftName each frame, so an unchanged
        // field would bring the old name back.
        if (ui::InputField* field = save->RocketName.get()) field->setTextWithoutNotify(newName);
    }
}

// Only active entries are counted, so a hidden one leaves no gap: with a spacing of 400 and the
// second of three hidden, the others stand at 0 and 400.
void LoadButtonScroll::layoutEntries() {
    if (EntrySpacing == 0.0f) return;
    int k = 0;
    for (SceneObject* entry : object()->children()) {
        if (!isEntry(entry)) continue;
        Vec3 p = entry->localPosition();
        p.x = float(k++) * EntrySpacing;
        entry->setLocalPosition(p);
    }
}

void LoadButtonScroll::update() {
    SceneObject* entry = SelectedCraft.get();
    // An entry on its way out counts as no selection, which gets the marker off it in time.
    if (entry && entry->destroyPending()) entry = nullptr;
    SceneObject* marker = Select.get();
    if (entry) {
        if (marker) {
            marker->setActive(true);
            if (SceneObject* area = entry->child(0)) {
                marker->setParent(area, false);
                marker->setPosition(area->position());
            }
        }
        if (SelectedCraftOptions) SelectedCraftOptions->setActive(true);
    } else {
        if (marker) {
            marker->setParent(object()->parent(), false);
            marker->setActive(false);
        }
        if (SelectedCraftOptions) SelectedCraftOptions->setActive(false);
    }

    layoutEntries();

    const float pointerX = Input::mousePosition().x;
    if (Input::getMouseButton(0)) {
        const float width = Screen::width > 0 ? float(Screen::width) : 1280.0f;
        // Pixels are scaled to a strip 1280 units wide: on a 2560 px screen, a pointer going from
        // 500 to 480 gives 20 / 2560 * 1280 = 10, times Multiplier. The first held frame has no
        // previous position and gives 0, so the strip does not jump.
        posX = mousePosX == 0.0f ? 0.0f : Multiplier * ((mousePosX - pointerX) / width * 1280.0f);
        mousePosX = pointerX;
    } else {
        mousePosX = 0.0f;
    }
    if (Input::getMouseButtonDown(0)) initialXPos = pointerX;

    Vec3 p = object()->localPosition();
    const float x = p.x;
    // The pull starts 300 units beyond a limit but grows with the square of the distance from the
    // limit itself. With minimX 300, x 700 and Smoothness 0.0001, the distance is 400 and posX
    // loses 16.
    if (x - 300.0f > float(minimX)) posX -= Smoothness * (x - float(minimX)) * (x - float(minimX));
    if (x + 300.0f < float(limitX)) posX += Smoothness * (float(limitX) - x) * (float(limitX) - x);
    p.x = x + posX;
    object()->setLocalPosition(p);
    // Damped after it was applied, so the strip glides to a stop once the pointer is released.
    // With LerpSmoothness 2 the smoothing time is two frames long.
    posX = Smoothing::smoothDamp(posX, 0.0f, currentvelocity, Time::deltaTime * LerpSmoothness, Time::deltaTime);
}

} // namespace ZelvarG
