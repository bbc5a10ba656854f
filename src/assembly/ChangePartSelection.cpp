/*
 * Builds the palette's buttons once and afterwards only shows, hides and marks them. `start`
 * clones `ButtonPrefab` under each tab's grid for the matching parts of `PL`, then `layoutTab`
 * shows the current tab and sizes the backdrop. `SelectGridPart` hides the old tab, moves `SGP`
 * and lays out the new one. `update` runs every frame and puts the highlight frame wherever the
 * static `ItemSelectedID` points within tab `SGP`, so changing that number is enough to move the
 * frame.
 */
#include "assembly/ChangePartSelection.h"

#include "assembly/PInstantiate.h"
#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ZelvarG {

using zelvar::SceneObject;

namespace {

void tint(const zelvar::Ref<SceneObject>& tab, zelvar::Rgba c) {
    if (!tab) return;
    if (SceneObject* o = tab->child(0))
        if (auto* img = o->getComponent<zelvar::ui::Image>()) img->color = c;
}

} // namespace

// Searches by name only while the cached reference is empty, so a core that was not found is
// looked for again on the next call. The result can be null.
RAUCore* ChangePartSelection::core() {
    if (!core_)
        if (SceneObject* o = scene()->find("RAUCore")) core_ = o->getComponent<RAUCore>();
    return core_.get();
}

void ChangePartSelection::start() {
    ItemSelectedID = -2;
    // The buttons must exist before `layoutTab`, which takes the backdrop's height from their
    // number.
    buildButtons();
    TargetPart = GridPart.empty() ? zelvar::Ref<SceneObject>() : GridPart[0];
    layoutTab();
}

void ChangePartSelection::buildButtons() {
    if (!ItemsGrid || !ButtonPrefab || !PL) return;
    const SceneObject& prefab = *ButtonPrefab;
    for (std::size_t i = 0; i < ItemsGrid->childCount(); ++i) {
        SceneObject* grid = ItemsGrid->child(i);
        int row = 0;
        for (std::size_t k = 0; k < PL->size(); ++k) {
            // The two lists may be shorter than the catalogue; a part past their end counts as not
            // basic or as having no tab.
            const bool basic = k < PL->IsBasicPart.size() && PL->IsBasicPart[k];
            const bool own = k < PL->PartsType.size() && PL->PartsType[k] == int(i);
            const SceneObject* part = PL->part(k);
            // Tab 0 also collects the basic parts of other types: a basic part of type 2 gets one
            // button in tab 0 and another in tab 2.
            if (!part || (!own && !(basic && i == 0))) continue;
            SceneObject* button = scene()->instantiate(prefab, grid);
            button->setActive(true);
            button->name = part->name;
            // The catalogue index, not the row: skipped parts make the two differ.
            if (auto* p = button->getComponent<PInstantiate>()) p->Part = int(k);
            if (SceneObject* icon = button->child(0))
                if (auto* img = icon->getComponent<zelvar::ui::Image>())
                    img->texture = PL->sprite(k);
            // The label is translated for display with the scene; the button keeps the part's name.
            if (SceneObject* label = button->child(1))
                if (auto* t = label->getComponent<zelvar::ui::Text>()) {
                    t->text = button->name;
                    label->tag = "TranslatableText";
                }
            // One row per button, from the top of the tab's column.
            if (auto* rt = button->getComponent<zelvar::ui::RectTransform>())
                rt->setAnchoredPosition(rt->anchoredPosition() - zelvar::Vec2{0, kRow * float(row)});
            // Counts only buttons actually made, so skipped parts leave no gap. Row 2 sits 180
            // units below the prefab's own position.
            ++row;
        }
    }
}

void ChangePartSelection::layoutTab() {
    SceneObject* grid = ItemsGrid ? ItemsGrid->child(std::size_t(SGP)) : nullptr;
    const std::size_t count = grid ? grid->childCount() : 0;
    // Three buttons give a backdrop 90 wide and 270 high; a missing grid gives height 0.
    if (Background) Background->sizeDelta = {kRow, kRow * float(count)};
    if (grid) grid->setActive(true);
    if (RAUCore* c = core()) c->NextInstantiate = -1;
}

void ChangePartSelection::SelectGridPart(int Index) {
    // Pressing the current tab again changes nothing: no sound, and the marked button stays
    // marked.
    if (Index == SGP) return;
    // Must run while `SGP` still names the old tab, because `layoutTab` shows the new grid but
    // hides none.
    if (SGP >= 0 && SGP < kTabs && ItemsGrid)
        if (SceneObject* old = ItemsGrid->child(std::size_t(SGP))) old->setActive(false);
    // Moves the frame to the new tab's first button at the next `update`.
    ItemSelectedID = 0;
    if (SGP >= 0 && std::size_t(SGP) < GridPart.size()) tint(GridPart[std::size_t(SGP)], kTabIdle);
    SGP = Index;
    TargetPart = Index >= 0 && std::size_t(Index) < GridPart.size() ? GridPart[std::size_t(Index)]
                                                                    : zelvar::Ref<SceneObject>();
    tint(TargetPart, kTabChosen);
    if (auto* sound = getComponent<zelvar::AudioSource>()) sound->play();
    layoutTab();
}

void ChangePartSelection::update() {
    if (!ItemSelected) return;
    SceneObject* target = nullptr;
    // -1 marks the eraser and 0 up a button of the current tab. Anything lower leaves `target`
    // null, which hides the frame.
    if (ItemSelectedID == -1) {
        target = Eraser.get();
    } else if (ItemSelectedID >= 0 && ItemsGrid) {
        if (SceneObject* grid = ItemsGrid->child(std::size_t(SGP))) target = grid->child(std::size_t(ItemSelectedID));
    }
    if (!target) {
        ItemSelected->setActive(false);
        return;
    }
    // The frame rides on the button it marks, so it sits over it whatever the layout.
    if (ItemSelected->parent() != target) {
        ItemSelected->setParent(target, false);
        ItemSelected->setLocalPosition(zelvar::Vec3::zero());
    }
    ItemSelected->setActive(true);
}

} // namespace ZelvarG
