#include "scenes/PaletteUi.h"

#include "assembly/ChangePartSelection.h"
#include "assembly/PInstantiate.h"
#include "assembly/PartCatalogue.h"
#include "assembly/PartsList.h"
#include "assembly/RAUCore.h"
#include "assembly/ShowWhileDragging.h"
#include "assembly/TrashCanRAU.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/UiBuild.h"

#include <algorithm>
#include <array>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
using zelvar::ui::RectTransform;

namespace {

constexpr std::array<const char*, ChangePartSelection::kTabs> kTabNames{"Basic", "Engines", "Tanks", "Structure",
                                                                        "Utility"};
constexpr float kMargin = 8.0f;
constexpr float kTabSize = 72.0f;
constexpr float kTabStep = 80.0f;
constexpr float kColumnX = kMargin + kTabSize + 12.0f;
/// Where the information panel starts below the screen's top edge [canvas units].
constexpr float kInfoPanelTop = 180.0f;
constexpr Rgba kStrip{0.05f, 0.06f, 0.09f, 0.82f};
constexpr Rgba kButtonPlate{1.0f, 1.0f, 1.0f, 0.07f};
constexpr Rgba kEraserRed{0.91f, 0.07f, 0.14f, 1.0f};

/// `fixed`: a text of the interface itself, translated with the scene; the others are filled in
/// later (part names, which stay as the catalogue names them, and texts already translated).
ui::Text* label(SceneObject* parent, const std::string& name, const std::string& s, float size, TextAnchor a,
                bool fixed = true) {
    ui::Text* t = DefaultControls::text(parent, name, s, size, DefaultControls::kLight, a);
    if (fixed) t->object()->tag = kTranslatable;
    return t;
}

/// Catalogue parts listed in tab i, as the palette lists them.
int buttonsInTab(const PartsList& pl, int tab) {
    int n = 0;
    for (std::size_t k = 0; k < pl.size(); ++k)
        if (pl.PartsType[k] == tab || (tab == 0 && pl.IsBasicPart[k])) ++n;
    return n;
}

/// The icon of the first part a tab lists, for the tab button.
std::shared_ptr<Texture> tabIcon(const PartsList& pl, int tab) {
    for (std::size_t k = 0; k < pl.size(); ++k)
        if (pl.PartsType[k] == tab || (tab == 0 && pl.IsBasicPart[k]))
            return pl.sprite(k);
    return nullptr;
}

SceneObject* buttonPrefab(SceneObject* parent) {
    ui::Image* plate = DefaultControls::panel(parent, "ButtonPrefab", kButtonPlate);
    rt(plate)->place({0.5f, 1.0f}, {0, -2}, {ChangePartSelection::kRow - 4, ChangePartSelection::kRow - 4});
    SceneObject* o = plate->object();
    o->addComponent<PInstantiate>();
    ui::Image* icon = DefaultControls::image(o, "Icon", Rgba::white());
    icon->raycastTarget = false;
    rt(icon)->place({0.5f, 1.0f}, {0, -2}, {54, 54});
    // Two lines under the icon; longer names in other languages shrink, down to the floor.
    ui::Text* name = label(o, "Name", "", 13.0f, TextAnchor::MiddleCenter, false);
    name->shrinkToFit = true;
    rt(name)->stretch(2, 1, 2, 55);
    o->setActive(false);
    return o;
}

SceneObject* tabButton(SceneObject* parent, ChangePartSelection& palette, const PartsList& pl, int tab) {
    RectTransform* root = DefaultControls::element(parent, std::string("Tab") + std::to_string(tab));
    root->place({0, 1}, {kMargin, -kMargin - kTabStep * float(tab)}, {kTabSize, kTabSize});
    SceneObject* o = root->object();
    ui::Image* plate = DefaultControls::panel(o, "Plate", tab == 0 ? ChangePartSelection::kTabChosen
                                                                    : ChangePartSelection::kTabIdle);
    rt(plate)->stretch();
    ui::Image* icon = DefaultControls::image(o, "Icon", Rgba::white());
    icon->texture = tabIcon(pl, tab);
    icon->raycastTarget = false;
    rt(icon)->place({0.5f, 1.0f}, {0, -2}, {52, 52});
    ui::Text* name = label(o, "Name", kTabNames[std::size_t(tab)], 14.0f, TextAnchor::MiddleCenter);
    name->wrap = false;
    name->shrinkToFit = true; // the tab names run longer in other languages
    rt(name)->stretch(3, 2, 3, 54);
    auto* button = o->addComponent<ui::Button>();
    button->targetGraphic = plate;
    Ref<ChangePartSelection> target(&palette);
    button->onClick.addListener([target, tab] {
        if (target) target->SelectGridPart(tab);
    });
    return o;
}

SceneObject* eraserButton(SceneObject* parent) {
    ui::Image* plate = DefaultControls::panel(parent, "Eraser", ChangePartSelection::kTabIdle);
    const float y = -kMargin - kTabStep * float(ChangePartSelection::kTabs) - 12.0f;
    rt(plate)->place({0, 1}, {kMargin, y}, {kTabSize, kTabSize});
    SceneObject* o = plate->object();
    o->addComponent<PInstantiate>()->Part = -1;
    // A rubber: a red block with a light sleeve, tilted.
    RectTransform* rubber = DefaultControls::element(o, "Rubber");
    rubber->place({0.5f, 1.0f}, {0, -12}, {44, 26});
    rubber->object()->setLocalEulerAngles({0, 0, 25});
    ui::Image* tip = DefaultControls::panel(rubber->object(), "Tip", kEraserRed);
    tip->raycastTarget = false;
    rt(tip)->stretch();
    ui::Image* sleeve = DefaultControls::image(rubber->object(), "Sleeve", {0.2f, 0.45f, 0.85f, 1});
    sleeve->raycastTarget = false;
    rt(sleeve)->stretch(22, 0, 0, 0);
    ui::Text* name = label(o, "Name", "Eraser", 14.0f, TextAnchor::MiddleCenter);
    name->wrap = false;
    name->shrinkToFit = true;
    rt(name)->stretch(3, 2, 3, 54);
    return o;
}

/// The information panel: child 0 the texts (name, description, mass line), child 1 the icon
/// frame with the icon at its child 0. Nothing on it takes the pointer, so a finger sliding off
/// the palette over it is already on the scene.
SceneObject* infoPanel(SceneObject* parent) {
    ui::Image* back = DefaultControls::panel(parent, "ViewItem", DefaultControls::kPanel);
    back->raycastTarget = false;
    // Below the two rows of tools at the top, so its title is never under them.
    rt(back)->place({0, 1}, {kColumnX + ChangePartSelection::kRow + 12.0f, -kInfoPanelTop}, {460, 216});
    SceneObject* o = back->object();

    RectTransform* texts = DefaultControls::element(o, "Texts");
    texts->stretch(150, 12, 14, 12);
    ui::Text* name = label(texts->object(), "Name", "", 24.0f, TextAnchor::UpperLeft, false);
    rt(name)->stretch(0, 160, 0, 0);
    ui::Text* description = label(texts->object(), "Description", "", 15.0f, TextAnchor::UpperLeft, false);
    description->color = {0.8f, 0.83f, 0.9f, 1};
    rt(description)->stretch(0, 34, 0, 36);
    ui::Text* mass = label(texts->object(), "Mass", "", 17.0f, TextAnchor::LowerLeft, false);
    rt(mass)->stretch(0, 0, 0, 164);

    ui::Image* frame = DefaultControls::panel(o, "IconFrame", {1, 1, 1, 0.08f});
    frame->raycastTarget = false;
    rt(frame)->place({0, 0.5f}, {12, 0}, {128, 128});
    ui::Image* icon = DefaultControls::image(frame->object(), "Icon", Rgba::white());
    icon->raycastTarget = false;
    rt(icon)->stretch(4, 4, 4, 4);
    o->setActive(false);
    return o;
}

} // namespace

SceneObject* buildPalette(Scene& scene, SceneObject* canvas, RAUCore& core) {
    (void)scene;
    if (!core.Parts) core.Parts = PartCatalogue::shared();
    std::shared_ptr<PartsList> pl = core.Parts;

    RectTransform* root = DefaultControls::element(canvas, "Palette");
    root->stretch();
    SceneObject* o = root->object();
    auto* palette = o->addComponent<ChangePartSelection>();
    palette->PL = pl;
    auto* click = o->addComponent<AudioSource>();
    click->clip = Synth::effect(SoundEffect::ButtonClick);

    // The strip behind tabs and column; it takes the pointer, so the palette counts as interface.
    ui::Image* strip = DefaultControls::image(o, "Strip", kStrip);
    RectTransform* stripRt = rt(strip);
    stripRt->anchorMin = {0, 0};
    stripRt->anchorMax = {0, 1};
    stripRt->pivot = {0, 0.5f};
    stripRt->sizeDelta = {kColumnX + ChangePartSelection::kRow + kMargin, 0};

    int tallest = 1;
    if (pl)
        for (int t = 0; t < ChangePartSelection::kTabs; ++t) tallest = std::max(tallest, buttonsInTab(*pl, t));
    // The rows keep their 90 units; the column shrinks as a whole when a tab would run off the screen.
    const float room = ui::Canvas::kReferenceHeight - 2 * kMargin;
    const float fit = std::min(1.0f, room / (ChangePartSelection::kRow * float(tallest)));
    const Vec2 columnAt{kColumnX, -kMargin};
    const Vec2 columnSize{ChangePartSelection::kRow, ChangePartSelection::kRow * float(tallest)};

    ui::Image* background = DefaultControls::panel(o, "Background", {1, 1, 1, 0.05f});
    rt(background)->place({0, 1}, columnAt, {ChangePartSelection::kRow, 0});
    background->object()->setLocalScale({fit, fit, 1});
    palette->Background = rt(background);

    RectTransform* grid = DefaultControls::element(o, "ItemsGrid");
    grid->place({0, 1}, columnAt, columnSize);
    grid->object()->setLocalScale({fit, fit, 1});
    for (int t = 0; t < ChangePartSelection::kTabs; ++t) {
        RectTransform* tab = DefaultControls::element(grid->object(), std::string("Grid") + std::to_string(t));
        tab->stretch();
        tab->object()->setActive(t == 0);
    }
    palette->ItemsGrid = grid->object();

    for (int t = 0; t < ChangePartSelection::kTabs; ++t)
        palette->GridPart[std::size_t(t)] = pl ? tabButton(o, *palette, *pl, t) : nullptr;
    palette->Eraser = eraserButton(o);

    ui::Image* frame = DefaultControls::panel(o, "ItemSelected", {0.0f, 0.47f, 0.82f, 0.45f});
    frame->raycastTarget = false;
    rt(frame)->stretch();
    frame->object()->setActive(false);
    palette->ItemSelected = frame->object();

    palette->ButtonPrefab = buttonPrefab(o);
    core.ViewItem = infoPanel(o);
    return o;
}

SceneObject* buildTrashCan(Scene& scene, SceneObject* canvas) {
    (void)scene;
    RectTransform* root = DefaultControls::element(canvas, "TrashCanRoot");
    root->place({1, 0}, {-40, 40}, {120, 120});
    SceneObject* r = root->object();
    auto* sound = r->addComponent<AudioSource>();
    sound->clip = Synth::effect(SoundEffect::Delete);

    // The hit area stays put while the drawing grows, so the can does not flicker at its edge.
    ui::Image* area = DefaultControls::disc(r, "TrashCan", {1, 1, 1, 0});
    rt(area)->stretch();
    SceneObject* can = area->object();
    auto* trash = can->addComponent<TrashCanRAU>();

    RectTransform* body = DefaultControls::element(can, "Can");
    body->stretch();
    trash->ScaleTransform = body->object();
    ui::Image* plate = DefaultControls::disc(body->object(), "Plate", {0.62f, 0.08f, 0.12f, 0.78f});
    plate->raycastTarget = false;
    rt(plate)->stretch();
    ui::Image* bin = DefaultControls::panel(body->object(), "Bin", DefaultControls::kLight);
    bin->raycastTarget = false;
    rt(bin)->place({0.5f, 0.0f}, {0, 26}, {50, 52});
    for (int i = -1; i <= 1; ++i) {
        ui::Image* rib = DefaultControls::image(bin->object(), "Rib", {0.62f, 0.08f, 0.12f, 0.55f});
        rib->raycastTarget = false;
        rt(rib)->place({0.5f, 0.5f}, {14.0f * float(i), -2}, {5, 34});
    }
    // The lid turns about its left end, so opening lifts its right side.
    ui::Image* lid = DefaultControls::panel(body->object(), "Lid", DefaultControls::kLight);
    lid->raycastTarget = false;
    RectTransform* lidRt = rt(lid);
    lidRt->anchorMin = lidRt->anchorMax = {0.5f, 0.0f};
    lidRt->pivot = {0.0f, 0.5f};
    lidRt->sizeDelta = {64, 12};
    lidRt->setAnchoredPosition({-32, 86});
    ui::Image* handle = DefaultControls::panel(lid->object(), "Handle", DefaultControls::kLight);
    handle->raycastTarget = false;
    rt(handle)->place({0.5f, 1.0f}, {0, 7}, {20, 9});
    trash->TrashTamp = lid->object();

    r->addComponent<ShowWhileDragging>()->target = can;
    can->setActive(false);
    return r;
}

} // namespace ZelvarG
