/*
 * Creates the stage list's button and panel and hands the controls to a StagePanel component,
 * which fills them. All rows are made in advance and start hidden, so showing a design only
 * switches rows on and writes into them. The rows are added from top to bottom, because StagePanel
 * matches them to the stages by index.
 */
#include "scenes/StagePanelUi.h"

#include "assembly/PartCatalogue.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/RocketAssemblyHud.h"
#include "scenes/StagePanel.h"
#include "scenes/UiBuild.h"

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {
constexpr Rgba kDim{0.16f, 0.2f, 0.28f, 0.92f};
constexpr float kRowHeight = 50.0f;
// A longer stage list does not add rows; the "MoreStages" line gives the number left out.
constexpr int kRows = 7;
constexpr float kWidth = 340.0f;
} // namespace

SceneObject* buildStagePanel(SceneObject* canvas) {
    using L = AssemblyLayout;
    // Under the selection toggle, clear of the tool bar and of the drop area in the middle.
    const float left = L::kPaletteWidth;
    const float top = -L::kMargin - 142.0f;
    ui::Button* toggle = DefaultControls::button(canvas, "StagesButton", "Stages");
    rt(toggle)->place(kTopLeft, {left, top}, {128, 44});
    toggle->getComponent<ui::Image>()->color = kDim;
    ui::Text* label = toggle->object()->getComponentInChildren<ui::Text>();
    label->fontSize = 20.0f;
    label->object()->tag = kTranslatable;

    ui::Image* panelImage = DefaultControls::panel(canvas, "StagePanel", DefaultControls::kPanel);
    // Sized for the fullest case, 44 + 7 * 50 + 26 = 420; refresh() later cuts the height to the
    // rows in use.
    rt(panelImage)->place(kTopLeft, {left, top - 52.0f}, {kWidth, 44.0f + kRows * kRowHeight + 26.0f});
    SceneObject* panel = panelImage->object();
    auto* stages = panel->addComponent<StagePanel>();
    // Both heights must agree with the row positions below, since refresh() computes the panel's
    // height from them.
    stages->rowHeight = kRowHeight;
    stages->headerHeight = 44.0f;
    stages->catalogue = PartCatalogue::shared();

    stages->total = DefaultControls::text(panel, "TotalDeltaV", "", 20.0f, DefaultControls::kLight, TextAnchor::MiddleLeft);
    rt(stages->total.get())->place(kTopLeft, {12, -6}, {kWidth - 24, 32});
    for (int i = 0; i < kRows; ++i) {
        StagePanel::Row row;
        ui::RectTransform* r = DefaultControls::element(panel, "Stage" + std::to_string(i + 1));
        // The third row, i = 2, starts at -144. Rows are 4 units lower than their spacing, which
        // leaves a gap between the plates.
        r->place(kTopLeft, {6, -44.0f - i * kRowHeight}, {kWidth - 12, kRowHeight - 4});
        row.root = r->object();
        ui::Image* plate = DefaultControls::image(r->object(), "Plate", Rgba(1, 1, 1, 0.06f));
        rt(plate)->stretch();
        plate->raycastTarget = false;
        row.icon = DefaultControls::image(r->object(), "Icon", Rgba::white());
        row.icon->raycastTarget = false;
        rt(row.icon.get())->place(kTopLeft, {4, -2}, {42, 42});
        row.count = DefaultControls::text(r->object(), "Count", "", 15.0f, DefaultControls::kLight, TextAnchor::MiddleLeft);
        rt(row.count.get())->place(kTopLeft, {50, -2}, {44, 42});
        row.figures = DefaultControls::text(r->object(), "Figures", "", 15.0f, DefaultControls::kLight, TextAnchor::MiddleLeft);
        row.figures->wrap = false;
        // Begins at 94 and is 340 - 12 - 98 = 230 wide, so it ends 4 units before the row's right
        // edge.
        rt(row.figures.get())->place(kTopLeft, {94, -2}, {kWidth - 12 - 98, 42});
        row.root->setActive(false);
        stages->rows.push_back(row);
    }
    stages->more = DefaultControls::text(panel, "MoreStages", "", 15.0f, DefaultControls::kLight, TextAnchor::MiddleCenter);
    // Hangs on the bottom edge, so it moves along when the panel's height changes.
    rt(stages->more.get())->place(kBottom, {0, 2}, {kWidth - 24, 22});
    stages->more->object()->setActive(false);
    panel->setActive(false);

    toggle->onClick.addListener([p = Ref<SceneObject>(panel)] {
        if (!p) return;
        p->setActive(!p->activeSelf());
        // Fills the list in the same click, so no outdated figures appear before the next
        // update().
        if (p->activeSelf())
            if (auto* s = p->getComponent<StagePanel>()) s->refresh();
    });
    return panel;
}

} // namespace ZelvarG
