/*
 * Builds the map view's craft list: a button that opens it and a window with rows, paging and the
 * controls for the chosen craft. One CraftList component on the root owns the behaviour. The
 * builder stores the parts in its fields, and each press goes through onClick to one of its
 * methods. The row number passed to Select is the row's index in Rows, so the two must stay in
 * step. The window starts hidden while the root stays active.
 */
#include "scenes/CraftListUi.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "flightui/CraftList.h"
#include "scenes/UiBuild.h"

#include <string>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

constexpr Rgba kDim{0.08f, 0.1f, 0.15f, 0.82f};
constexpr Rgba kWindow{0.07f, 0.09f, 0.14f, 0.96f};
constexpr Rgba kEnd{0.7f, 0.16f, 0.12f, 1};
// At 1280 x 720 the window lies between the left column of controls (to x = 272), the attitude
// stick and stage button (from x = 1040) and the telemetry above (to y = 136 from the top).
constexpr Vec2 kPanelSize{680, 520};
// Measured from the centre of the canvas. At 1280 x 720 the window then covers x 300 to 980 and y
// 140 to 660 from the top.
constexpr Vec2 kPanelAt{0, -40};
// Under the Map button and the fuel gauge (which ends 128 from the top), above the stage button.
constexpr Vec2 kButtonAt{-12, -140};

template <class T> T* at(T* c, Vec2 anchor, Vec2 position, Vec2 size) {
    rt(c)->place(anchor, position, size);
    return c;
}

ui::Button* button(SceneObject* parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
                   Rgba color, float fontSize = 22.0f, bool translatable = true) {
    ui::Button* b = at(DefaultControls::button(parent, name, text), anchor, pos, size);
    b->getComponent<ui::Image>()->color = color;
    // Long labels shrink on one line instead of wrapping. Signs such as "<" and texts filled in at
    // run time pass translatable as false and so keep out of translation.
    if (auto* t = b->object()->getComponentInChildren<ui::Text>()) {
        t->fontSize = fontSize;
        t->wrap = false;
        t->shrinkToFit = true;
        t->object()->tag = translatable ? kTranslatable : "Untagged";
    }
    return b;
}

template <class F> void onClick(ui::Button* b, Ref<CraftList> list, F f) {
    // The Ref is copied into the listener and resolved at each press, so a press after the list is
    // destroyed does nothing.
    b->onClick.addListener([list, f] {
        if (CraftList* l = list.get()) f(*l);
    });
}

} // namespace

void buildCraftList(Scene& scene, SceneObject* canvas) {
    if (!canvas) return;
    SceneObject* root = DefaultControls::element(canvas, "CraftList")->object();
    rt(root)->stretch();
    auto* list = root->addComponent<CraftList>();
    const Ref<CraftList> self(list);

    ui::Button* open = button(root, "CraftsButton", "Crafts", kTopRight, kButtonAt, {120, 60}, kDim);
    onClick(open, self, [](CraftList& l) { l.Toggle(); });
    // Starts hidden; CraftList gets the object through OpenButton so that it can show it.
    open->object()->setActive(false);
    list->OpenButton = open->object();

    ui::Image* panel = at(DefaultControls::panel(root, "CraftListWindow", kWindow), kCentre, kPanelAt, kPanelSize);
    SceneObject* p = panel->object();
    list->Panel = p;
    ui::Text* title = at(DefaultControls::text(p, "Title", "Crafts", 26.0f, Rgba::white(), TextAnchor::MiddleLeft), kTopLeft,
                         {20, -6}, {400, 44});
    title->object()->tag = kTranslatable;
    ui::Button* close = button(p, "Close", "×", kTopRight, {-8, -8}, {44, 40}, Rgba(1, 1, 1, 0.08f), 28.0f, false);
    onClick(close, self, [](CraftList& l) { l.Close(); });

    for (int k = 0; k < CraftList::kRowsPerPage; ++k) {
        // Rows are 50 apart and 46 high, which leaves 4 between them: row 0 has its top at -56,
        // row 2 at -156.
        ui::Button* row = button(p, "Row" + std::to_string(k), "", kTopLeft, {20, -56.0f - 50.0f * float(k)},
                                 {kPanelSize.x - 40, 46}, Rgba(1, 1, 1, 0.06f), 20.0f, false);
        if (auto* t = row->object()->getComponentInChildren<ui::Text>()) t->alignment = TextAnchor::MiddleLeft;
        // k is captured by value. It is the row's place on the page, not the number of a craft.
        onClick(row, self, [k](CraftList& l) { l.Select(k); });
        list->Rows.push_back(Ref<ui::Button>(row));
    }

    // The place the row after the last would take, so the paging controls move down by themselves
    // if kRowsPerPage grows.
    const float pagingY = -56.0f - 50.0f * float(CraftList::kRowsPerPage);
    ui::Button* prev = button(p, "PreviousPage", "<", kTopLeft, {20, pagingY}, {60, 40}, kDim, 22.0f, false);
    onClick(prev, self, [](CraftList& l) { l.ChangePage(-1); });
    ui::Button* next = button(p, "NextPage", ">", kTopRight, {-20, pagingY}, {60, 40}, kDim, 22.0f, false);
    onClick(next, self, [](CraftList& l) { l.ChangePage(1); });
    ui::Text* pageText = at(DefaultControls::text(p, "Page", "1 / 1", 20.0f, Rgba(0.62f, 0.68f, 0.78f, 1), TextAnchor::MiddleCenter),
                            kTop, {0, pagingY}, {200, 40});
    list->PageText = pageText;

    ui::InputField* name = at(DefaultControls::inputField(p, "CraftName", "Craft name"), kBottomLeft, {20, 12}, {290, 52});
    if (name->placeholder)
        if (SceneObject* ph = name->placeholder->object()) ph->tag = kTranslatable;
    list->NameField = name;
    // Along the bottom of the 680-unit window the field covers 20 to 310, Rename 320 to 430, Fly
    // 440 to 540 and End 560 to 660.
    ui::Button* rename = button(p, "Rename", "Rename", kBottomLeft, {320, 12}, {110, 52}, kDim, 20.0f);
    onClick(rename, self, [](CraftList& l) { l.RenameSelected(); });
    ui::Button* fly = button(p, "Fly", "Fly", kBottomLeft, {440, 12}, {100, 52}, DefaultControls::kAccent, 20.0f);
    onClick(fly, self, [](CraftList& l) { l.FlySelected(); });
    ui::Button* end = button(p, "End", "End", kBottomRight, {-20, 12}, {100, 52}, kEnd, 20.0f);
    onClick(end, self, [](CraftList& l) { l.AskEndSelected(); });

    // Hides the window alone. The root keeps CraftList active, and the open button lies outside
    // the window, so it can be shown without it.
    p->setActive(false);
    (void)scene;
}

} // namespace ZelvarG
