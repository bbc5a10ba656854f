/*
 * Assembles the map's burn planner: a ManeuverPlanner component on its own object, the lines it
 * draws with, a panel of buttons and a layer of grips over the map. The builder hands the planner
 * pointers to the parts it made, and clicks come back through listeners that call the planner
 * through a Ref. The grips take another path, from each ManeuverHandle to one shared
 * ManeuverNodeEditor and from there to the planner. The panel and the grips start inactive and
 * wait for other code to show them.
 */
#include "scenes/ManeuverPlannerUi.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flight/ManeuverPlan.h"
#include "flight/RocketManagement.h"
#include "flightui/KeplerZelvarRenderer.h"
#include "flightui/ManeuverHandle.h"
#include "flightui/ManeuverNodeEditor.h"
#include "flightui/ManeuverPlanner.h"
#include "scenes/UiBuild.h"

#include <string>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

constexpr Rgba kDim{0.16f, 0.2f, 0.28f, 0.92f};
constexpr int kMapLayer = 14;
// The predicted path in orange, against the current orbit's blue.
constexpr Rgba kPlanned{1.0f, 0.62f, 0.15f, 1};

// Makes a dark button for the panel and finds its caption among the children to style it. `words`
// is true for captions that need the translation tag, false for symbols such as "▶" or "+".
ui::Button* button(SceneObject* parent, const std::string& name, const std::string& label, Vec2 pos, Vec2 size,
                   bool words) {
    ui::Button* b = DefaultControls::button(parent, name, label);
    rt(b)->place(kTopLeft, pos, size);
    b->getComponent<ui::Image>()->color = kDim;
    ui::Text* t = b->object()->getComponentInChildren<ui::Text>();
    t->fontSize = 16.0f;
    if (words) t->object()->tag = kTranslatable;
    return b;
}

// The burn directions' usual colours: prograde yellow-green, normal purple, radial cyan.
constexpr Rgba kAxisColours[3] = {{0.78f, 0.92f, 0.18f, 1}, {0.72f, 0.36f, 0.98f, 1}, {0.25f, 0.9f, 0.95f, 1}};
constexpr Rgba kNodeColour{1.0f, 0.62f, 0.15f, 1};
constexpr int kNodeMarkers = 8;

// Builds one round grip and links it to the editor; `kind` is the number that tells the grips
// apart. The disc comes back inactive and centred, so its place on the map has to be set later.
ui::Image* grip(SceneObject* parent, const std::string& name, Rgba colour, float size, bool ring, int kind,
                ManeuverNodeEditor* editor) {
    ui::Image* disc = DefaultControls::disc(parent, name, colour);
    rt(disc)->place(kCentre, {0, 0}, {size, size});
    // The negative direction of each pair is a ring, the positive one a full disc.
    if (ring) {
        ui::Image* hole = DefaultControls::disc(disc->object(), "Hole", {0.02f, 0.03f, 0.06f, 1});
        rt(hole)->place(kCentre, {0, 0}, {size * 0.5f, size * 0.5f});
        hole->raycastTarget = false;
    }
    auto* h = disc->object()->addComponent<ManeuverHandle>();
    h->grip = kind;
    h->editor = editor;
    disc->object()->setActive(false);
    return disc;
}

/// The grips on the map, behind every other control so that none of them covers one.
void buildNodeGrips(SceneObject* canvas, ManeuverPlanner* planner) {
    SceneObject* holder = DefaultControls::element(canvas, "ManeuverHandles")->object();
    rt(holder)->stretch();
    // Just after the underwater overlay, which the flight controller finds as the canvas's first child.
    holder->setSiblingIndex(1);
    auto* editor = holder->addComponent<ManeuverNodeEditor>();
    editor->planner = planner;
    // others[i] holds the marker of kind kOtherNode + i, while its name counts from 1: index 0 is
    // "NodeMarker1".
    for (int i = 0; i < kNodeMarkers; ++i)
        editor->others.push_back(
            grip(holder, "NodeMarker" + std::to_string(i + 1), kNodeColour * 0.8f, 16, false, ManeuverHandle::kOtherNode + i, editor)
                ->object());
    // Pairs of positive and negative direction, in the order of kAxisColours. The index gives the
    // rest: i = 3 is the antinormal, with colour 3 / 2 = 1 (purple) and a ring because 3 % 2 is 1.
    const char* names[6] = {"HandlePrograde", "HandleRetrograde", "HandleNormal", "HandleAntinormal", "HandleRadialOut", "HandleRadialIn"};
    for (int i = 0; i < 6; ++i) {
        ui::Image* stem = DefaultControls::image(holder, std::string(names[i]) + "Stem", kAxisColours[i / 2] * Rgba(1, 1, 1, 0.55f));
        rt(stem)->place(kCentre, {0, 0}, {60, 2});
        // With the pivot in the middle of the left edge, turning or lengthening the stem keeps
        // that end where it is.
        rt(stem)->pivot = {0.0f, 0.5f};
        stem->raycastTarget = false;
        stem->object()->setActive(false);
        editor->stems.push_back(stem->object());
    }
    editor->node = grip(holder, "NodeGrip", kNodeColour, 22, true, ManeuverHandle::kNode, editor)->object();
    // The loop index doubles as the handle's kind, and handles[i] pairs with stems[i], so both
    // lists must keep the order of `names`.
    for (int i = 0; i < 6; ++i) editor->handles.push_back(grip(holder, names[i], kAxisColours[i / 2], 26, i % 2 == 1, i, editor)->object());
}

} // namespace

SceneObject* buildManeuverPlanner(Scene& scene, SceneObject* canvas) {
    SceneObject* o = scene.createObject("ManeuverPlanner");
    auto* planner = o->addComponent<ManeuverPlanner>();
    // Copied once, so the orbit renderer has to be in the scene with its scale set before this
    // runs. Without it the planner keeps its own default.
    if (SceneObject* orbits = scene.find("Orbits_Renderer"))
        if (auto* k = orbits->getComponent<KeplerZelvarRenderer>()) planner->scaleFactor = k->scaleFactor;
    for (int i = 0; i < 3; ++i) {
        SceneObject* lineObj = scene.createObject("PlannedPath" + std::to_string(i + 1), o);
        lineObj->setLayer(kMapLayer);
        auto* line = lineObj->addComponent<LineRenderer>();
        line->setColor(kPlanned);
        planner->lines.push_back(line);
    }

    ui::Image* panel = DefaultControls::panel(canvas, "ManeuverPanel", DefaultControls::kPanel);
    // Bottom centre, between the holds and the stick: the top right holds the fuel gauge, the
    // craft list button and the stage button in the map view as well.
    rt(panel)->place(kBottom, {0, 12}, {380, ManeuverPlanner::kFullHeight});
    SceneObject* p = panel->object();
    planner->panel = p;
    // The listeners hold this Ref and test it on each click, because the buttons hang on the
    // canvas and can outlive the planner's object.
    Ref<ManeuverPlanner> ref(planner);
    button(p, "AddNode", "Add node", {6, -6}, {128, 36}, true)->onClick.addListener([ref] {
        if (!ref) return;
        ref->addNode();
        ref->frameSelected();
    });
    button(p, "DeleteNode", "Delete node", {140, -6}, {128, 36}, true)->onClick.addListener([ref] {
        if (ref) ref->removeNode();
    });
    button(p, "NextNode", "▶", {274, -6}, {100, 36}, false)->onClick.addListener([ref] {
        if (!ref) return;
        SceneObject* craft = RocketManagement::RocketFocused.get();
        const auto* plan = craft ? craft->getComponent<ManeuverPlan>() : nullptr;
        // Wraps round at the end: with three nodes, selected 2 becomes (2 + 1) % 3 = 0. The empty
        // test also keeps the remainder from dividing by zero.
        if (plan && !plan->nodes.empty()) ref->selected = (ref->selected + 1) % plan->nodes.size();
        ref->frameSelected();
    });
    const struct {
        const char* label;
        int component;
        float small, large;
        const char* name;
    } rows[] = {{"Prograde", 0, 10, 100, "NodePrograde"},
                {"Normal", 1, 10, 100, "NodeNormal"},
                {"Radial", 2, 10, 100, "NodeRadial"},
                {"Node time", 3, 60, 600, "NodeTime"}};
    for (int i = 0; i < 4; ++i) {
        const auto& row = rows[i];
        // Rows start at -46, -82, -118 and -154; each is 32 high, so the last ends at -186, just
        // above the readout at -190.
        const float y = -46.0f - i * 36.0f;
        ui::Text* label = DefaultControls::text(p, std::string(row.name) + "Label", row.label, 15.0f);
        rt(label)->place(kTopLeft, {8, y}, {120, 32});
        label->object()->tag = kTranslatable;
        planner->stepControls.push_back(label->object()->ref());
        const struct {
            const char* text;
            float step;
        } steps[] = {{"−−", -row.large}, {"−", -row.small}, {"+", row.small}, {"++", row.large}};
        for (int k = 0; k < 4; ++k) {
            ui::Button* b = button(p, std::string(row.name) + std::to_string(k), steps[k].text, {130.0f + k * 61.0f, y}, {57, 32}, false);
            // The component and step are copied into the listener, since `rows` and `steps` are
            // gone once the builder returns.
            b->onClick.addListener([ref, c = row.component, s = steps[k].step] {
                if (ref) ref->nudge(c, s);
            });
            planner->stepControls.push_back(b->object()->ref());
        }
    }
    planner->readout = DefaultControls::text(p, "NodeReadout", "", 13.0f, DefaultControls::kLight, TextAnchor::UpperLeft);
    rt(planner->readout.get())->place(kTopLeft, {8, -190}, {364, 48});
    p->setActive(false);
    buildNodeGrips(canvas, planner);
    return o;
}

} // namespace ZelvarG
