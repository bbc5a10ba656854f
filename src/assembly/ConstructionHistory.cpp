/*
 * Keeps undo steps as text records and finds changes by comparing records, so no editing tool has
 * to report what it did. `lateUpdate` handles the shortcuts, decides whether a comparison is
 * worthwhile and, when the text differs from `current_`, pushes the old text to `undo_`. `Undo`
 * and `Redo` move texts between the two stacks through `current_` and call `restore`, which
 * replaces the parts. `known_` tells whether `current_` is a valid base to compare with; while it
 * is false, the next record is adopted without making a step.
 */
#include "assembly/ConstructionHistory.h"

#include "assembly/RAUCore.h"
#include "craft/CraftFiles.h"
#include "craft/RocketSave.h"
#include "craft/SavedRocket.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "shell/CallScene.h"

#include <algorithm>
#include <vector>

namespace ZelvarG {

using zelvar::Input;
using zelvar::KeyCode;
using zelvar::SceneObject;

namespace {
/// As the scene's find by name (active objects only), without a search while the object lives.
SceneObject* kept(zelvar::Ref<SceneObject>& cache, const zelvar::Scene& scene, const char* name) {
    // An inactive object gives null but stays cached, so it is returned again without a search
    // once it is active.
    SceneObject* o = cache.get();
    if (!o) cache = zelvar::Ref<SceneObject>(o = scene.find(name));
    return o && o->activeInHierarchy() ? o : nullptr;
}
} // namespace

SceneObject* ConstructionHistory::construction() const { return kept(construction_, *scene(), "Construction"); }

SceneObject* ConstructionHistory::coreObject() const { return kept(core_, *scene(), "RAUCore"); }

bool ConstructionHistory::capture(std::string& out) const {
    const SceneObject* root = construction();
    if (!root) return false;
    SavedRocket record;
    float height = 0.0f;
    std::string error;
    // Failure here means no record, and callers then leave the history as it was. The height is
    // computed by the call but not needed.
    if (!RocketSave::BuildRecord(*root, RocketSave::CurrentCraftName, record, height, error)) return false;
    out = CraftFiles::write(record);
    return true;
}

bool ConstructionHistory::busy() const {
    if (Input::getMouseButton(0) || Input::touchCount() > 0) return true;
    return partInHand();
}

bool ConstructionHistory::partInHand() const {
    if (CallScene::loadScene) return true;
    SceneObject* coreObject = this->coreObject();
    RAUCore* core = coreObject ? coreObject->getComponent<RAUCore>() : nullptr;
    // A part in hand is one step when it is put down, not one per frame of the drag.
    return core && RAUCore::SelectedObject && !core->selectedFixed && RAUCore::Tool == ToolTypes::Build;
}

void ConstructionHistory::start() { Reset(); }

void ConstructionHistory::Reset() {
    undo_.clear();
    redo_.clear();
    // If no record can be made yet, `known_` stays false and `lateUpdate` takes the first one that
    // succeeds as the start.
    known_ = capture(current_);
}

bool ConstructionHistory::somethingHappened() {
    bool event = Input::anyKeyDown() || !Input::inputString().empty();
    for (int b = 0; b < 3; ++b) event = event || Input::getMouseButtonDown(b) || Input::getMouseButtonUp(b);
    const int touches = Input::touchCount();
    event = event || touches != lastTouches_;
    lastTouches_ = touches;
    const SceneObject* root = construction();
    const std::size_t parts = root ? root->childCount() : 0;
    event = event || parts != lastParts_;
    lastParts_ = parts;
    // An event opens a window of 8 frames: its own and the next 7. Each new event refills it.
    if (event) watch_ = kWatchFrames;
    if (watch_ == 0) return false;
    --watch_;
    return true;
}

void ConstructionHistory::lateUpdate() {
    keys();
    // Called before the early returns so that input and the touch and part counts are followed on
    // every frame, including those where no comparison is made.
    const bool look = somethingHappened();
    if (settle_ > 0) {
        --settle_;
        return;
    }
    if (busy()) {
        // The change shows when the player lets go, which is itself an event; until then keep
        // looking so a long drag's end is not missed.
        watch_ = std::max(watch_, 1);
        return;
    }
    if (!look) return;
    std::string now;
    if (!capture(now)) return;
    // Adopts the record without pushing a step; this is the case after a restore or a failed first
    // capture.
    if (!known_) {
        current_ = std::move(now);
        known_ = true;
        return;
    }
    if (now == current_) return;
    // The old text must be moved out before `current_` is replaced below. A new change also ends
    // the redo line, as those steps followed from a state that has been left.
    undo_.push_back(std::move(current_));
    // The 201st step drops the oldest one.
    if (undo_.size() > kMaxSteps) undo_.pop_front();
    redo_.clear();
    current_ = std::move(now);
}

void ConstructionHistory::keys() {
    const bool ctrl = Input::getKey(KeyCode::LeftControl) || Input::getKey(KeyCode::RightControl);
    if (!ctrl) return;
    // Ctrl+Z in a text field is the field's.
    if (auto* es = zelvar::ui::EventSystem::of(*scene()))
        if (SceneObject* s = es->selected())
            if (auto* f = s->getComponent<zelvar::ui::InputField>(); f && f->isFocused()) return;
    const bool shift = Input::getKey(KeyCode::LeftShift) || Input::getKey(KeyCode::RightShift);
    // Ctrl+Shift+Z and Ctrl+Y both redo.
    if (Input::getKeyDown(KeyCode::Z)) shift ? Redo() : Undo();
    else if (Input::getKeyDown(KeyCode::Y)) Redo();
}

bool ConstructionHistory::Undo() {
    // Only a part in hand or a scene change blocks the step; a merely held button, which `busy`
    // counts, does not.
    if (undo_.empty() || partInHand()) return false;
    std::string target = std::move(undo_.back());
    undo_.pop_back();
    // With undo [A, B] and current C, one call leaves undo [A], current B and redo [C].
    redo_.push_back(current_);
    current_ = target;
    return restore(target);
}

bool ConstructionHistory::Redo() {
    if (redo_.empty() || partInHand()) return false;
    std::string target = std::move(redo_.back());
    redo_.pop_back();
    // Needs no trimming: a redo step came from the undo stack, so both together stay within
    // `kMaxSteps`.
    undo_.push_back(current_);
    current_ = target;
    return restore(target);
}

bool ConstructionHistory::restore(const std::string& text) {
    SavedRocket record;
    std::string error;
    // The text is parsed before any part is removed, so an unreadable step leaves the construction
    // standing.
    if (!CraftFiles::read(text, record, error)) {
        zelvar::Log::warning("ConstructionHistory: a kept step cannot be read: ", error);
        return false;
    }
    SceneObject* coreObject = this->coreObject();
    if (RAUCore* core = coreObject ? coreObject->getComponent<RAUCore>() : nullptr) {
        // The selection is dropped while its part still exists, since every part is about to be
        // destroyed.
        core->Deselect();
        if (RAUCore::Tool == ToolTypes::Piping) core->DeletePipingCircles();
    }
    // Loops over a copy of the child list, so changes to the real list during the loop cannot
    // upset it.
    if (SceneObject* root = construction())
        for (SceneObject* part : std::vector<SceneObject*>(root->children())) {
            // Hidden at once: destruction waits for the end of the frame, the rebuilt parts do not.
            part->setActive(false);
            scene()->destroy(part);
        }
    SceneObject* files = scene()->find("FileSystem");
    RocketSave* save = files ? files->getComponent<RocketSave>() : nullptr;
    const bool ok = save && save->LoadRecord(record, false);
    // The pipe circles were deleted above with the old parts; `FindPipes` runs only now that the
    // rebuilt parts are in place.
    if (coreObject && RAUCore::Tool == ToolTypes::Piping)
        if (RAUCore* core = coreObject->getComponent<RAUCore>()) core->FindPipes();
    // The rebuilt construction is taken afresh at the next check, so the step is not counted twice.
    known_ = false;
    // After a shortcut, the same `lateUpdate` uses up this one frame and returns, so the next
    // record is made a frame later, when the old parts are gone.
    settle_ = 1;
    return ok;
}

} // namespace ZelvarG
