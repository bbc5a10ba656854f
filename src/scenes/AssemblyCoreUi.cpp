#include "scenes/AssemblyCoreUi.h"

#include "assembly/PartAxisReadout.h"
#include "assembly/RAUCore.h"
#include "assembly/SelectTool.h"
#include "assembly/SimmetryMode.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/UiBuild.h"

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

constexpr float kMargin = 16.0f;
/// Left-anchored controls start right of the part palette, which fills the left edge.
constexpr float kLeft = 206.0f;
constexpr Rgba kButton{0.16f, 0.2f, 0.28f, 0.95f};

ui::Text* labelOf(ui::Button* b) { return b->object()->getComponentInChildren<ui::Text>(); }

// A dark rounded button whose label the translation pass may rewrite.
ui::Button* button(SceneObject* parent, const std::string& name, const std::string& label, Vec2 size, float fontSize) {
    ui::Button* b = DefaultControls::button(parent, name, label);
    b->getComponent<ui::Image>()->color = kButton;
    rt(b)->sizeDelta = size;
    ui::Text* t = labelOf(b);
    t->fontSize = fontSize;
    t->object()->tag = kTranslatable;
    return b;
}

} // namespace

SceneObject* buildToolBar(Scene&, SceneObject* canvas, RAUCore&) {
    constexpr Vec2 kButtonSize{120, 56};
    constexpr float kStep = 128.0f;
    ui::Image* bar = DefaultControls::panel(canvas, "ToolBar", DefaultControls::kPanel);
    rt(bar)->place(kTopLeft, {kLeft, -kMargin}, {3 * kStep + 8, 72});
    SceneObject* root = bar->object();

    // Behind the buttons; its zero local position is the build button's place.
    ui::Image* selector = DefaultControls::panel(root, "Selector", DefaultControls::kAccent);
    rt(selector)->sizeDelta = kButtonSize + Vec2{8, 8};
    selector->raycastTarget = false;

    ui::RectTransform* tools = DefaultControls::element(root, "Tools");
    tools->stretch();
    auto* selectTool = root->addComponent<SelectTool>();
    const char* names[] = {"Pipes", "Build", "Move"};
    for (int i = 0; i < 3; ++i) {
        ui::Button* b = button(tools->object(), std::string("Tool") + names[i], names[i], kButtonSize, 24.0f);
        b->object()->setLocalPosition({kStep * float(i - 1), 0, 0});
        // The chosen tool's button is not clickable; it keeps its look and the selector marks it.
        b->disabledColor = Rgba(1, 1, 1, 0.0f);
        b->onClick.addListener([bar = Ref<SelectTool>(selectTool), i] {
            if (bar) bar->SetTarget(i);
        });
    }
    selectTool->ToolsTransform = tools->object();
    selectTool->Selector = selector->object();
    return root;
}

SceneObject* buildSubdivisionButton(Scene&, SceneObject* canvas) {
    ui::Button* b = button(canvas, "Simmetry", "Grid", {76, 72}, 16.0f);
    rt(b)->place(kTopLeft, {kLeft + 3 * 128 + 8 + 12, -kMargin}, {76, 72});
    rt(labelOf(b))->stretch(0, 4, 0, 50);
    // A dark well, so the ramp's transparent corner still reads as a grid.
    ui::Image* well = DefaultControls::image(b->object(), "IconWell", Rgba(0, 0, 0, 0.55f));
    rt(well)->place({0.5f, 1}, {0, -8}, {42, 42});
    well->raycastTarget = false;
    ui::Image* icon = DefaultControls::image(well->object(), "Icon", Rgba::white());
    rt(icon)->stretch(3, 3, 3, 3);
    icon->raycastTarget = false;
    auto* mode = b->object()->addComponent<SimmetryMode>();
    mode->image = icon;
    mode->SetSimmetryImage();
    b->onClick.addListener([mode = Ref<SimmetryMode>(mode)] {
        if (mode) mode->ChangeSimmetry();
    });
    return b->object();
}

SceneObject* buildAssemblyIndicators(Scene&, SceneObject* canvas, RAUCore& core) {
    ui::Image* panel = DefaultControls::panel(canvas, "Indicators", DefaultControls::kPanel);
    rt(panel)->place(kTopRight, {-kMargin, -kMargin}, {240, 76});
    SceneObject* root = panel->object();
    auto line = [&](const std::string& name, const std::string& prefix, float y) {
        ui::Text* t = DefaultControls::text(root, name, prefix, 22.0f);
        rt(t)->place(kTopLeft, {16, y}, {208, 30});
        t->wrap = false; // rewritten every frame with the figures, so not marked for translation
        return t;
    };
    core.massIndicator = line("MassIndicator", "Mass: ", -8);
    core.volumeIndicator = line("VolumeIndicator", "Volume: ", -38);

    // Anchored at the canvas's lower-left corner: the core turns the screen point into its place.
    ui::Image* marker = DefaultControls::disc(canvas, "CenterOfMass", Rgba(1.0f, 0.8f, 0.1f, 0.95f));
    rt(marker)->place({0, 0}, {0, 0}, {26, 26});
    rt(marker)->pivot = {0.5f, 0.5f};
    marker->raycastTarget = false;
    ui::Image* dot = DefaultControls::disc(marker->object(), "Dot", DefaultControls::kInk);
    rt(dot)->sizeDelta = {10, 10};
    dot->raycastTarget = false;
    marker->setEnabled(false);
    core.CenterOfMass = marker->object();
    return root;
}

SceneObject* buildOrientationButtons(Scene&, SceneObject* canvas, RAUCore& core) {
    ui::Image* panel = DefaultControls::panel(canvas, "RotatePart", DefaultControls::kPanel);
    // Bottom centre: the resize bar and the see-through switch take the bottom right.
    rt(panel)->place({0.5f, 0}, {0, kMargin}, {300, 72});
    SceneObject* root = panel->object();
    ui::Button* axis = button(root, "PartAxis", "Axis", {138, 56}, 22.0f);
    axis->object()->setLocalPosition({-73, 0, 0});
    ui::Button* flip = button(root, "PartDirection", "Flip", {138, 56}, 22.0f);
    flip->object()->setLocalPosition({73, 0, 0});
    const Ref<RAUCore> c(&core);
    axis->onClick.addListener([c] {
        if (c) c->SetPartAxis();
    });
    flip->onClick.addListener([c] {
        if (c) c->SetPartDirection();
    });
    // A badge at each button's right end shows the armed axis and how a part will stand.
    auto* readout = root->addComponent<PartAxisReadout>();
    readout->core = c;
    auto badge = [](ui::Button* b, const char* name) {
        if (ui::Text* label = b->object()->getComponentInChildren<ui::Text>()) rt(label)->stretch(6, 0, 50, 0);
        ui::Text* t = DefaultControls::text(b->object(), name, "", 24.0f, Rgba(1.0f, 0.85f, 0.3f, 1), TextAnchor::MiddleCenter);
        rt(t)->place({1, 0.5f}, {-26, 0}, {48, 48});
        t->wrap = false;
        t->raycastTarget = false;
        return t;
    };
    readout->axisBadge = badge(axis, "AxisBadge");
    readout->senseBadge = badge(flip, "SenseBadge");
    root->setActive(false); // the core shows it while the build tool holds a part
    core.RotatePart = root;
    return root;
}

SceneObject* buildSelectTypeToggle(Scene&, SceneObject* canvas, RAUCore& core) {
    ui::Image* panel = DefaultControls::panel(canvas, "SelectType", DefaultControls::kPanel);
    rt(panel)->place(kTopLeft, {kLeft, -kMargin - 72 - 10}, {220, 52});
    ui::Toggle* toggle = DefaultControls::toggle(panel->object(), "SingleToggle", "Single part");
    rt(toggle)->stretch(12, 6, 8, 6);
    toggle->setIsOnWithoutNotify(true); // the core starts every visit with single selection
    if (auto* label = toggle->object()->find("Label")) label->tag = kTranslatable;
    toggle->onValueChanged.addListener([c = Ref<RAUCore>(&core)](bool single) {
        if (c) c->SetSelectType(single);
    });
    return panel->object();
}

} // namespace ZelvarG
