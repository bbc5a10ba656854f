/*
 * Lists the crafts of the world and carries out the player's commands on them. Collect takes a
 * snapshot from the manager's live children and parked records, Refresh stores it and finds the
 * selection again by name, and showRows draws the current page. Fly, rename and end work on fresh
 * entries and call the manager in one form for a live object and another for a record index. While
 * the panel is open, update repeats the refresh on a timer and closes the panel once the map view
 * is left.
 */
#include "flightui/CraftList.h"

#include "craft/SpaceCraftUtility.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "flight/KeplerMath.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "shell/CallScene.h"
#include "shell/TranslationManager.h"
#include "world/HiddenSpacecraftsManager.h"

#include <algorithm>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::Ref;
using zelvar::Rgba;
using zelvar::SceneObject;
namespace ui = zelvar::ui;

namespace {

constexpr Rgba kRow{1, 1, 1, 0.06f};
constexpr Rgba kRowSelected{0.0f, 0.47f, 0.82f, 0.9f};
constexpr Rgba kFlownText{0.55f, 0.85f, 1.0f, 1};
constexpr Rgba kRowText{0.93f, 0.94f, 0.97f, 1};
constexpr float kRefreshTime = 0.5f;

// An object awaiting destruction can still be among the children, so it is ruled out too.
bool alive(const SceneObject* o) { return o && o->activeInHierarchy() && !o->destroyPending(); }

void errorWindow(const std::string& title, const std::string& description) {
    CallScene::GenerateWindow("Error", "Red", title, description, 0);
}

} // namespace

HiddenSpacecraftsManager* CraftList::manager() const {
    SceneObject* crafts = scene()->find("Spacecrafts");
    return crafts ? crafts->getComponent<HiddenSpacecraftsManager>() : nullptr;
}

// Live crafts come first, then the records that are not active. An entry's record index is tied to
// the current order of AllSpacecrafts, so it should be used soon after collecting.
std::vector<CraftList::Entry> CraftList::Collect(HiddenSpacecraftsManager& m) {
    std::vector<Entry> out;
    const SceneObject* focused = RocketManagement::RocketFocused.get();
    for (SceneObject* c : m.object()->children()) {
        const PartGravity* g = alive(c) ? c->getComponent<PartGravity>() : nullptr;
        if (!g) continue;
        Entry e;
        e.name = c->name;
        e.live = true;
        e.focused = c == focused;
        e.craft = c;
        // Without a nearest planet the entry keeps its defaults: an empty planet name and the
        // Escape state.
        if (SceneObject* p = g->NearestPlanet.get()) {
            e.planet = p->name;
            const gravity* body = p->getComponent<gravity>();
            // The subtraction is done in double and narrowed afterwards, because the difference of
            // two large positions would lose precision in float.
            const zelvar::Vec3 rel = (DVec3(c->position()) - Utility::SpaceCraftUtility::PlanetPosition(*p)).toVec3();
            e.state = ParkedCraft::Classify(rel, g->totalVelocity, body ? double(body->M) * double(KeplerMath::G) : 0.0,
                                            body ? body->Radius : 0.0f);
        }
        out.push_back(std::move(e));
    }
    // Brings the flown craft to the front; the stable form leaves the others in the manager's
    // order.
    std::stable_partition(out.begin(), out.end(), [](const Entry& e) { return e.focused; });
    for (std::size_t i = 0; i < m.AllSpacecrafts.size(); ++i) {
        // An active record is skipped, since its craft is expected among the live children. A
        // record beyond the end of isActive counts as parked.
        if (i < m.isActive.size() && m.isActive[i]) continue;
        const SpaceCrafts& r = m.AllSpacecrafts[i];
        Entry e;
        e.name = r.buildName;
        e.planet = r.trajectory_elements.ReferencePlanet;
        e.record = int(i);
        const std::optional<ParkedCraft::Place> place = m.PlaceOf(int(i));
        // When no place can be worked out, the stored position and velocity are classified with
        // zero for the body's gravity and radius.
        e.state = place ? place->state : ParkedCraft::Classify(r.position, r.velocity, 0.0, 0.0f);
        out.push_back(std::move(e));
    }
    return out;
}

// The pointer leads into entries, so it is invalid after the next Refresh; callers refresh first
// and choose afterwards.
const CraftList::Entry* CraftList::chosen() const {
    return selected >= 0 && std::size_t(selected) < entries.size() ? &entries[std::size_t(selected)] : nullptr;
}

void CraftList::Toggle() {
    if (SceneObject* p = Panel.get(); p && p->activeSelf())
        Close();
    else
        Open();
}

void CraftList::Open() {
    if (SceneObject* p = Panel.get()) p->setActive(true);
    Refresh();
    // The name field is filled here and in Select, not in Refresh, so the timed refresh does not
    // wipe a name being typed.
    if (const Entry* e = chosen())
        if (ui::InputField* f = NameField.get()) f->setTextWithoutNotify(e->name);
}

void CraftList::Close() {
    if (SceneObject* p = Panel.get()) p->setActive(false);
}

void CraftList::Refresh() {
    // Restarting the timer here means a refresh made by a command also delays the timed one.
    refreshIn_ = kRefreshTime;
    HiddenSpacecraftsManager* m = manager();
    entries = m ? Collect(*m) : std::vector<Entry>{};
    // Indices shift as crafts come and go, so the selection is looked up by name. If the name is
    // gone, the first entry takes over.
    selected = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == selectedName_) selected = int(i);
    if (selected < 0 && !entries.empty()) {
        selected = 0;
        selectedName_ = entries[0].name;
    }
    // Rounds up: 15 entries at 7 per page give 21 / 7 = 3 pages, and an empty list still has one.
    // The clamp brings the page back when the list has shrunk.
    const int pages = std::max(1, (int(entries.size()) + kRowsPerPage - 1) / kRowsPerPage);
    page = std::clamp(page, 0, pages - 1);
    showRows();
}

void CraftList::showRows() {
    const int pages = std::max(1, (int(entries.size()) + kRowsPerPage - 1) / kRowsPerPage);
    for (std::size_t k = 0; k < Rows.size(); ++k) {
        ui::Button* row = Rows[k].get();
        if (!row) continue;
        // Row 3 on page 2 shows entry 2 × 7 + 3 = 17; rows past the last entry are hidden.
        const std::size_t index = std::size_t(page * kRowsPerPage) + k;
        const bool shown = index < entries.size();
        row->object()->setActive(shown);
        if (!shown) continue;
        const Entry& e = entries[index];
        if (auto* img = row->getComponent<ui::Image>()) img->color = int(index) == selected ? kRowSelected : kRow;
        if (ui::Text* t = row->object()->getComponentInChildren<ui::Text>()) {
            t->text = e.name + "    " + e.planet + "    " + TranslationManager::Translate(ParkedCraft::StateText(e.state));
            if (e.focused) t->text += "    " + TranslationManager::Translate("Flying");
            t->color = e.focused && int(index) != selected ? kFlownText : kRowText;
        }
    }
    if (ui::Text* t = PageText.get()) t->text = std::to_string(page + 1) + " / " + std::to_string(pages);
}

void CraftList::Select(int row) {
    const int index = page * kRowsPerPage + row;
    // The row is tested by itself because row -1 on page 1 would otherwise give index 6, a craft
    // on the previous page.
    if (row < 0 || index < 0 || std::size_t(index) >= entries.size()) return;
    selected = index;
    selectedName_ = entries[std::size_t(index)].name;
    if (ui::InputField* f = NameField.get()) f->setTextWithoutNotify(selectedName_);
    showRows();
}

void CraftList::ChangePage(int add) {
    const int pages = std::max(1, (int(entries.size()) + kRowsPerPage - 1) / kRowsPerPage);
    page = std::clamp(page + add, 0, pages - 1);
    showRows();
}

void CraftList::FlySelected() {
    HiddenSpacecraftsManager* m = manager();
    // Brings the record index and the focused flag up to date before they are used. The flown
    // craft is then left alone without a message.
    Refresh();
    const Entry* e = chosen();
    if (!m || !e || e->focused) return;
    SceneObject* flown = nullptr;
    if (e->live) {
        if (SceneObject* c = e->craft.get()) flown = m->SwitchTo(*c);
    } else {
        flown = m->SwitchTo(e->record);
    }
    // Also reached when a live craft's object has gone since the refresh.
    if (!flown) {
        errorWindow("Cannot fly this craft", "Its build data cannot be read");
        return;
    }
    selectedName_ = flown->name;
    Close();
}

void CraftList::RenameSelected() {
    HiddenSpacecraftsManager* m = manager();
    Refresh();
    const Entry* e = chosen();
    const ui::InputField* f = NameField.get();
    if (!m || !e || !f) return;
    const std::string name = f->text();
    // An unchanged name ends here, as it could otherwise be reported as taken by the craft itself.
    if (name == e->name) return;
    std::string error;
    bool done = false;
    if (e->live) {
        if (SceneObject* c = e->craft.get()) done = m->RenameCraft(*c, name, error);
    } else {
        done = m->RenameRecord(e->record, name, error);
    }
    if (!done) {
        errorWindow("Cannot rename",
                    m->NameTaken(name) ? "Another craft of this world is already called so" : "This name cannot be used for a craft");
        return;
    }
    // Must come before Refresh, which would look for the old name and fall back to the first
    // entry.
    selectedName_ = name;
    Refresh();
}

void CraftList::AskEndSelected() {
    Refresh();
    const Entry* e = chosen();
    if (!e) return;
    if (e->focused) {
        errorWindow("Cannot end this craft", "Fly another craft first");
        return;
    }
    SceneObject* w = CallScene::GenerateWindow("Confirmation", "Red", "End craft?", "This removes the craft and its build from the world", 0);
    // Relies on the window's layout: child 0 is the panel and the panel's child 3 the button. If
    // either is absent, no confirm action is attached.
    SceneObject* panel = w ? w->child(0) : nullptr;
    SceneObject* button = panel ? panel->child(3) : nullptr;
    ui::Button* b = button ? button->getComponent<ui::Button>() : nullptr;
    if (!b) return;
    if (ui::Text* t = button->getComponentInChildren<ui::Text>()) t->text = TranslationManager::Translate("Confirm");
    // The craft asked about, whatever is selected by the time the player confirms.
    b->onClick.addListener([self = Ref<CraftList>(this), name = e->name] {
        if (CraftList* list = self.get()) list->endNamed(name);
    });
}

void CraftList::EndSelected() {
    if (const Entry* e = chosen()) endNamed(e->name);
}

// The name may refer into entries, as it does from EndSelected, so it must not be read after the
// closing Refresh.
void CraftList::endNamed(const std::string& name) {
    HiddenSpacecraftsManager* m = manager();
    if (!m) return;
    // Found anew by name: the list may have changed since the question was asked.
    const std::vector<Entry> now = Collect(*m);
    const auto e = std::find_if(now.begin(), now.end(), [&](const Entry& x) { return x.name == name; });
    // Checked again because the player may have started flying this craft while the question was
    // open.
    if (e == now.end() || e->focused) return;
    bool done = false;
    if (e->live) {
        if (SceneObject* c = e->craft.get()) done = m->EndCraft(*c);
    } else {
        done = m->EndRecord(e->record);
    }
    // Cleared only if the ended craft is still the selected one, so a later choice by the player
    // survives.
    if (done && selectedName_ == name) selectedName_.clear();
    Refresh();
}

void CraftList::update() {
    const bool map = LoadRocket::ViewMode == LoadRocket::ViewModes::Map;
    // The button is switched only when its state differs from the view mode.
    if (SceneObject* b = OpenButton.get(); b && b->activeSelf() != map) b->setActive(map);
    SceneObject* p = Panel.get();
    if (!p || !p->activeSelf()) return;
    if (!map) {
        Close();
        return;
    }
    refreshIn_ -= zelvar::Time::deltaTime;
    if (refreshIn_ <= 0.0f) Refresh();
}

} // namespace ZelvarG
