/*
 * Builds two canvas overlays: the size and paint bar with its see-through toggle, and the piping
 * layer with its handle template and hint. User input goes through listeners to RAUCore or
 * ColorSelect, while small components read the current state back every frame to show or hide the
 * bar, set the toggle and place the paint mark. Rows, fields and layers are reached by child
 * index, so the order in which they are created matters more than their place on screen. Listeners
 * hold a Ref to their target and test it before use.
 */
#include "scenes/PartSettingsUi.h"

#include "assembly/ColorSelect.h"
#include "assembly/PartCatalogue.h"
#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "assembly/pipingCircle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/UiBuild.h"

#include <algorithm>
#include <memory>
#include <string>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

constexpr float kMargin = 16.0f;
// Tall enough for the title, two 44 high rows, the paint caption, the swatches and the mark, which
// ends 217 below the top edge.
constexpr Vec2 kBarSize{356, 236};
constexpr Vec2 kToggleSize{356, 48};
constexpr float kSwatch = 34.0f;
// With a step of 34 + 8 = 42, eight swatches take 328 of the row's 332; a ninth would run past its
// end.
constexpr float kSwatchGap = 8.0f;
// Slider ranges in whole metres: diameters 1 to 8 m, heights 1 to 16 m.
constexpr float kMaxWidthSteps = 8.0f;
constexpr float kMaxHeightSteps = 16.0f;

// Pins a control to its parent's top-left corner, so positions further down have a negative y.
// Returns the control so that a creation call can be wrapped in it.
template <class T> T* at(T* c, Vec2 position, Vec2 size) {
    rt(c)->place(kTopLeft, position, size);
    return c;
}

ui::Text* label(SceneObject* parent, const std::string& name, const std::string& s, Vec2 position, Vec2 size,
                float fontSize = 20.0f) {
    ui::Text* t = at(DefaultControls::text(parent, name, s, fontSize, Rgba(0.8f, 0.84f, 0.92f, 1)), position, size);
    t->wrap = false;
    t->object()->tag = kTranslatable;
    return t;
}

// Shows the bar while a resizable part is selected or chosen in the palette, and keeps the
// see-through toggle in step with the view, which the core also switches off on entry.
class PartSettingsView : public Component {
public:
    Ref<RAUCore> core;
    Ref<SceneObject> bar;
    Ref<ui::Toggle> seeThrough;

    // Polls instead of waiting for events, since selection, palette choice and fairing view change
    // outside this component. It sits on the root, which stays active while the bar is hidden.
    void update() override {
        // Set without notifying, or the toggle's listener would send the core a value it already
        // has.
        if (seeThrough && seeThrough->isOn() != RAUCore::FairingVisible) seeThrough->setIsOnWithoutNotify(RAUCore::FairingVisible);
        if (!bar) return;
        const bool show = resizable(RAUCore::SelectedObject.get()) || chosenInPalette();
        if (bar->activeSelf() != show) bar->setActive(show);
    }

private:
    // False for no object, for one without VABMode, and for a part that does not adapt.
    static bool resizable(const SceneObject* o) {
        const auto* vm = o ? o->getComponent<VABMode>() : nullptr;
        return vm && vm->adaptModel;
    }
    // NextInstantiate counts from 1, with 0 or less meaning no choice: a value of 3 looks up part
    // 2.
    bool chosenInPalette() const {
        const RAUCore* c = core.get();
        if (!c || !c->Parts || c->NextInstantiate <= 0) return false;
        return resizable(c->Parts->part(size_t(c->NextInstantiate - 1)));
    }
};

// Keeps a mark under the paint button that is chosen (the one that cannot be pressed). The mark
// and the row hang from the bar's top-left corner, the buttons from the row's.
class ChosenSwatchMark : public Component {
public:
    static constexpr Vec2 kSize{18, 3};
    Ref<SceneObject> row;
    // Looks for the first button that is not interactable and moves there. When there is none, the
    // mark stays where it was.
    void lateUpdate() override {
        if (!row) return;
        const Vec3 r = row->localPosition();
        for (SceneObject* b : row->children()) {
            auto* button = b->getComponent<ui::Button>();
            if (button && !button->interactable) {
                const Vec3 p = b->localPosition();
                // Adds (34 - 18) / 2 = 8 to centre the mark across the swatch and puts it 4 below
                // the swatch's lower edge.
                object()->setLocalPosition({r.x + p.x + (kSwatch - kSize.x) * 0.5f, r.y + p.y - kSwatch - 4.0f, 0});
                return;
            }
        }
    }
};

// Builds one number field and slider pair. `index` tells the core which dimension changed, 0 for
// the width and 1 for the height.
void sizeRow(SceneObject* bar, const std::string& name, const std::string& caption, float y, float maxSteps,
             int index, RAUCore& core) {
    ui::RectTransform* rowRt = DefaultControls::element(bar, name);
    rowRt->place(kTopLeft, {12, y}, {kBarSize.x - 24, 44});
    SceneObject* row = rowRt->object();

    // The field and then the slider are created before the captions, so they become children 0 and
    // 1 of the row.
    ui::InputField* field = at(DefaultControls::inputField(row, name + "Field", "0"), {100, 0}, {70, 44});
    ui::Slider* slider = at(DefaultControls::slider(row, name + "Slider"), {196, -7}, {136, 30});
    label(row, "Label", caption, {0, 0}, {96, 44});
    label(row, "Unit", "m", {173, 0}, {20, 44});

    // The range is set before the listener is attached, so a value change it causes cannot resize
    // a part during building.
    slider->minValue = 1.0f;
    slider->maxValue = maxSteps;
    slider->wholeNumbers = true;
    Ref<RAUCore> c = &core;
    // The field is brought in line with the slider first, then the part is changed; the field's
    // listener below does the same the other way round.
    slider->onValueChanged.addListener([c, index](float) {
        if (!c) return;
        c->SetTextAdaptable(index);
        c->ChangeAdaptablePart();
    });
    // Acts when editing ends, so typing 12 does not first resize the part to 1.
    field->onEndEdit.addListener([c, index](const std::string&) {
        if (!c) return;
        c->SetSliderAdaptable(index);
        c->ChangeAdaptablePart();
    });
}

// Without a parts list the row is still built, only empty, so it keeps its child index in the bar.
void paintRow(SceneObject* bar, float y, const PartsList* parts) {
    ui::RectTransform* rowRt = DefaultControls::element(bar, "PaintRow");
    rowRt->place(kTopLeft, {12, y}, {kBarSize.x - 24, kSwatch});
    SceneObject* row = rowRt->object();
    auto* select = row->addComponent<ColorSelect>();
    Ref<ColorSelect> sel = select;

    const size_t n = parts ? parts->PaintTypes.size() : 0;
    for (size_t k = 0; k < n; ++k) {
        const auto& mat = parts->PaintTypes[k];
        // A missing material still gets a white swatch, which keeps button positions equal to
        // paint indices.
        const Rgba base = mat ? mat->color() : Rgba::white();
        ui::Image* swatch = DefaultControls::disc(row, "Paint" + std::to_string(k), {base.r, base.g, base.b, 1});
        rt(swatch)->place(kTopLeft, {float(k) * (kSwatch + kSwatchGap), 0}, {kSwatch, kSwatch});
        // A patterned paint shows its second colour as a dot in the middle.
        if (mat && mat->getColor("_PaintColor").a > 0.0f) {
            const Rgba p = mat->getColor("_PaintColor");
            ui::Image* dot = DefaultControls::disc(swatch->object(), "Pattern", {p.r, p.g, p.b, 1});
            rt(dot)->sizeDelta = {kSwatch * 0.45f, kSwatch * 0.45f};
            // Clicks on the dot must reach the swatch button beneath it.
            dot->raycastTarget = false;
        }
        auto* button = swatch->object()->addComponent<ui::Button>();
        // The chosen swatch is the one that cannot be pressed: it shows bright, the others dimmed.
        button->normalColor = {0.62f, 0.62f, 0.62f, 1};
        button->highlightedColor = {0.9f, 0.9f, 0.9f, 1};
        button->disabledColor = Rgba::white();
        // Starts with the current colour's button locked. A negative selectedColor becomes a huge
        // size_t and matches no button.
        button->interactable = k != size_t(select->selectedColor);
        const int index = int(k);
        button->onClick.addListener([sel, index] {
            if (sel) sel->SelectColor(index);
        });
    }

    // Belongs to the bar, not the row, whose children are the paint buttons in order.
    ui::Image* mark = DefaultControls::image(bar, "ChosenPaint", DefaultControls::kLight);
    rt(mark)->place(kTopLeft, {0, 0}, ChosenSwatchMark::kSize);
    mark->raycastTarget = false;
    mark->object()->addComponent<ChosenSwatchMark>()->row = row;
}

// The colour's alpha sets how much of the fairing remains visible; the callers use 0.16 and 0.12.
std::shared_ptr<Material> seeThroughMaterial(Rgba c, const char* name) {
    auto m = std::make_shared<Material>("highlight");
    m->name = name;
    m->setColor(c);
    return m;
}

} // namespace

// Creates the bar hidden, hands it to the core, and adds the component that decides when it shows.
SceneObject* buildPartSettingsBar(Scene&, SceneObject* canvas, RAUCore& core) {
    ui::RectTransform* rootRt = DefaultControls::element(canvas, "PartSettings");
    rootRt->stretch();
    SceneObject* root = rootRt->object();

    // Used here for the paints only. It may still be null, and the local shared_ptr keeps the list
    // alive while paintRow reads it through a plain pointer.
    std::shared_ptr<PartsList> catalogue = core.Parts ? core.Parts : PartCatalogue::shared();
    // Materials the core already has are kept.
    if (core.InvisibleMaterial.empty()) {
        core.InvisibleMaterial = {seeThroughMaterial({0.55f, 0.78f, 1.0f, 0.16f}, "SeeThroughFuelFairing"),
                                  seeThroughMaterial({0.92f, 0.94f, 0.98f, 0.12f}, "SeeThroughFairing")};
    }

    ui::Image* barImage = DefaultControls::panel(root, "AdaptableSettingsBar", DefaultControls::kPanel);
    // Raised by 16 + 48 + 8 = 72, which leaves a gap of 8 above the toggle panel.
    rt(barImage)->place(kBottomRight, {-kMargin, kMargin + kToggleSize.y + 8}, kBarSize);
    SceneObject* bar = barImage->object();
    // The two size rows and the paint row come first to be children 0, 1 and 2. The title is added
    // later although it sits above them.
    sizeRow(bar, "Width", "Diameter", -40, kMaxWidthSteps, 0, core);
    sizeRow(bar, "Height", "Height", -92, kMaxHeightSteps, 1, core);
    paintRow(bar, -176, catalogue.get());
    label(bar, "Title", "Size and paint", {12, -8}, {kBarSize.x - 24, 28}, 22.0f);
    label(bar, "PaintLabel", "Paint", {12, -146}, {kBarSize.x - 24, 26});
    bar->setActive(false);
    core.AdaptableSettingsBar = bar;

    ui::Image* toggleBack = DefaultControls::panel(root, "SeeThroughPanel", DefaultControls::kPanel);
    rt(toggleBack)->place(kBottomRight, {-kMargin, kMargin}, kToggleSize);
    ui::Toggle* toggle = DefaultControls::toggle(toggleBack->object(), "SeeThroughToggle", "See-through fairings");
    rt(toggle)->stretch(12, 4, 12, 4);
    toggle->object()->getComponentInChildren<ui::Text>()->object()->tag = kTranslatable;
    // Takes the current state before the listener exists, so building the bar does not switch the
    // fairings.
    toggle->setIsOnWithoutNotify(RAUCore::FairingVisible);
    Ref<RAUCore> c = &core;
    toggle->onValueChanged.addListener([c](bool on) {
        if (c) c->FairingVisibility(on);
    });

    auto* view = root->addComponent<PartSettingsView>();
    view->core = &core;
    view->bar = bar;
    view->seeThrough = toggle;
    return root;
}

// Builds the layer in a fixed child order: outlet handles, inlet handles, handle template, hint.
SceneObject* buildPipingSystem(Scene&, SceneObject* canvas) {
    ui::RectTransform* rootRt = DefaultControls::element(canvas, "PipingSystem");
    rootRt->stretch();
    SceneObject* root = rootRt->object();
    DefaultControls::element(root, "OutletHandles")->stretch();
    DefaultControls::element(root, "InletHandles")->stretch();

    ui::Image* handle = DefaultControls::disc(root, "PipeHandle", Rgba::white());
    ui::RectTransform* hrt = rt(handle);
    // Anchored to the lower left corner with a centred pivot, so a handle's position is its middle
    // measured from that corner.
    hrt->anchorMin = hrt->anchorMax = {0, 0};
    hrt->pivot = {0.5f, 0.5f};
    hrt->sizeDelta = {70, 70};
    handle->object()->addComponent<pipingCircle>();
    // Only a template, so it must not appear as a handle itself.
    handle->object()->setActive(false);

    ui::Image* hintBack = DefaultControls::panel(root, "Hint", DefaultControls::kPanel);
    // The panel takes no pointer hits, so it does not get in the way of a drag.
    hintBack->raycastTarget = false;
    rt(hintBack)->place({0.5f, 1}, {0, -80}, {640, 52});
    ui::Text* hint = DefaultControls::text(hintBack->object(), "Text", "Drag from a green outlet to an inlet to lay a pipe",
                                           20.0f, DefaultControls::kLight, TextAnchor::MiddleCenter);
    // One line where it fits; longer sentences in other languages take two, smaller.
    hint->wrap = false;
    hint->shrinkToFit = true;
    hint->object()->tag = kTranslatable;
    rt(hint)->stretch(8, 2, 8, 2);

    // Hidden last, once the whole layer is in place.
    root->setActive(false);
    return root;
}

} // namespace ZelvarG
