// The assembly core's resize bar, tank filling, paint and fairing view.
#include "assembly/ColorSelect.h"
#include "assembly/FairingRefit.h"
#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "assembly/RadialSymmetry.h"
#include "assembly/VABMode.h"
#include "craft/Utility.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/FloatText.h"
#include "engine/math/MathUtil.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "partbehaviours/pipeManager.h"

#include <cmath>

namespace ZelvarG {

using zelvar::FloatText;
using zelvar::MathUtil;
using zelvar::SceneObject;
namespace ui = zelvar::ui;

namespace {

constexpr float kMolesPerVolume = 100.0f;

SceneObject* row(const zelvar::Ref<SceneObject>& bar, int i) {
    if (!bar || i < 0 || i > 1) return nullptr;
    return bar->child(size_t(i));
}

ui::InputField* sizeField(const zelvar::Ref<SceneObject>& bar, int i) {
    SceneObject* r = row(bar, i);
    SceneObject* c = r ? r->child(0) : nullptr;
    return c ? c->getComponent<ui::InputField>() : nullptr;
}

ui::Slider* sizeSlider(const zelvar::Ref<SceneObject>& bar, int i) {
    SceneObject* r = row(bar, i);
    SceneObject* c = r ? r->child(1) : nullptr;
    return c ? c->getComponent<ui::Slider>() : nullptr;
}

ColorSelect* paintRow(const zelvar::Ref<SceneObject>& bar) {
    SceneObject* r = bar ? bar->child(2) : nullptr;
    return r ? r->getComponent<ColorSelect>() : nullptr;
}

// A size the part can take. "nan", "inf", zero and negative sizes are refused as well as text:
// a part of no width would divide its next resize by zero.
bool readSize(const ui::InputField* field, float& size) {
    float v = 0.0f;
    if (!field || !FloatText::parse(field->text(), v) || !std::isfinite(v) || v <= 0.0f) return false;
    size = v;
    return true;
}

// The bar speaks in real metres, a cylinder's diameter and its full height, while a part keeps
// half extents (the build files' Width and Height): shown = 2 x kept.
constexpr float kShownPerKept = 2.0f;

float sliderSteps(float metres) { return MathUtil::roundHalfEven(metres); }

// The see-through material for a fairing: index 0 for fairings of "C" containers, 1 otherwise.
std::shared_ptr<zelvar::Material> seeThrough(const SceneObject& part, const std::vector<std::shared_ptr<zelvar::Material>>& m) {
    const auto* pm = part.getComponent<pipeManager>();
    const auto& formula = pm ? pm->fluidContent.chemical_formula : std::vector<std::string>{};
    const size_t k = (!formula.empty() && formula[0] == "C") ? 0 : 1;
    return k < m.size() ? m[k] : nullptr;
}

} // namespace

void RAUCore::SetAdaptableSettings(float width, float height) {
    const float size[2] = {width * kShownPerKept, height * kShownPerKept};
    for (int i = 0; i < 2; ++i) {
        // Without notifying: the bar's own listeners would write the rounded slider back.
        if (ui::InputField* f = sizeField(AdaptableSettingsBar, i)) f->setTextWithoutNotify(FloatText::format(size[i]));
        if (ui::Slider* s = sizeSlider(AdaptableSettingsBar, i)) s->setValueWithoutNotify(sliderSteps(size[i]));
    }
}

bool RAUCore::AdaptableSettingsFilled() const {
    float w = 0.0f, h = 0.0f;
    return readSize(sizeField(AdaptableSettingsBar, 0), w) && readSize(sizeField(AdaptableSettingsBar, 1), h);
}

void RAUCore::ChangeAdaptablePart() {
    VABMode* vm = selectedPart();
    if (!vm || !vm->adaptModel) return;
    float width = 0.0f, height = 0.0f;
    if (!readSize(sizeField(AdaptableSettingsBar, 0), width) || !readSize(sizeField(AdaptableSettingsBar, 1), height)) {
        // Nothing to resize to (a bar never filled yet, or a bad entry): the part keeps its size,
        // but a tank is still full.
        SetTankSettings();
        return;
    }
    // A part of a radial set is resized and painted with its set.
    std::vector<VABMode*> set{vm};
    for (SceneObject* o : RadialSymmetry::Others(*scene(), *selected()))
        if (auto* other = o->getComponent<VABMode>()) set.push_back(other);
    for (VABMode* m : set) {
        m->AdaptObject(width / kShownPerKept, height / kShownPerKept);
        if (ColorSelect* paint = paintRow(AdaptableSettingsBar); paint && m->TankColor && Parts) {
            const int c = paint->selectedColor;
            if (auto mat = Parts->paint(c)) m->SetColor(c, std::move(mat));
        }
    }
    SetTankSettings();
    // A repainted fairing stays see-through while the view is on.
    if (FairingVisible && vm->BecomeInvisible && vm->TankColor)
        if (auto mat = seeThrough(*selected(), InvisibleMaterial)) vm->TankColor->setMaterial(std::move(mat));
    UpdateFairings();
}

void RAUCore::SetTextAdaptable(int i) {
    ui::InputField* f = sizeField(AdaptableSettingsBar, i);
    ui::Slider* s = sizeSlider(AdaptableSettingsBar, i);
    if (f && s) f->setTextWithoutNotify(FloatText::format(s->value()));
}

void RAUCore::SetSliderAdaptable(int i) {
    ui::Slider* s = sizeSlider(AdaptableSettingsBar, i);
    float size = 0.0f;
    if (!s || !readSize(sizeField(AdaptableSettingsBar, i), size)) return;
    s->setValueWithoutNotify(sliderSteps(size));
}

void RAUCore::SetTankSettings() {
    VABMode* vm = selectedPart();
    auto* pm = selected() ? selected()->getComponent<pipeManager>() : nullptr;
    if (!vm || !pm || !pm->typeOfTank) return;
    FluidContent full;
    full.moles = {vm->actualVolume * kMolesPerVolume};
    full.chemical_formula = pm->fluidContent.chemical_formula;
    pm->fluidContent = std::move(full);
    pm->updateMass(*vm);
}

void RAUCore::SetPaintColor(int c) { SelectedPaint = c; }

void RAUCore::UpdateFairings() {
    for (SceneObject* o : scene()->findAllWithTag(Utility::Utility::kPartTag))
        for (const auto& c : o->components())
            if (auto* refit = dynamic_cast<FairingRefit*>(c.get())) refit->AdaptFairing();
}

void RAUCore::FairingVisibility(bool set) {
    FairingVisible = set;
    RefreshFairingVisibility();
}

void RAUCore::RefreshFairingVisibility() {
    for (SceneObject* o : scene()->findAllWithTag(Utility::Utility::kPartTag)) {
        auto* vm = o->getComponent<VABMode>();
        if (!vm || !vm->BecomeInvisible || !vm->TankColor) continue;
        std::shared_ptr<zelvar::Material> mat =
            FairingVisible ? seeThrough(*o, InvisibleMaterial) : (Parts ? Parts->paint(vm->TankPaint) : nullptr);
        if (mat) vm->TankColor->setMaterial(std::move(mat));
    }
}

} // namespace ZelvarG
