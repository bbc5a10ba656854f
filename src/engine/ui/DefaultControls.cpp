/*
 * Assembles ready-made controls: each builder creates objects under a parent, adds and wires their
 * components, and returns the main one for the caller to place. element() is the base step;
 * image() and text() build on it, panel() and disc() on image(), and the larger controls on those.
 * The rounded and disc shapes come from two textures that are computed once and then shared.
 */
#include "engine/ui/DefaultControls.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>

namespace zelvar::ui {

namespace {
// Coverage of a rounded box of half size h and corner radius r at p (centre at 0), soft over a pixel.
float roundedCoverage(Vec2 p, Vec2 h, float r) {
    // Symmetry folds the point into one quarter; q is then its offset from the centre of that
    // quarter's corner circle.
    const Vec2 q{std::fabs(p.x) - (h.x - r), std::fabs(p.y) - (h.y - r)};
    const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    // Signed distance to the edge, negative inside. With h 16 and r 10, the point 15.5, 0 has q
    // 9.5, -6 and d -0.5, so it is fully covered; the corner point 15.5, 15.5 has d of about 3.4
    // and gets 0.
    const float d = outside.magnitude() + std::min(std::max(q.x, q.y), 0.0f) - r;
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

std::shared_ptr<Texture> makeTexture(int n, float radius) {
    // Inside zelvar::ui a plain Image means the interface element, so the pixel image needs its
    // namespace. The loop writes alpha alone and leaves the colour white even where alpha is 0, so
    // filtering across the edge mixes in no dark fringe.
    zelvar::Image img(n, n, Rgba(1, 1, 1, 0));
    const float h = n * 0.5f;
    // Samples at pixel centres: for n = 32 the first one lies at -15.5 from the middle, the last
    // at 15.5.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            img.pixel(x, y)[3] = zelvar::Image::toByte(roundedCoverage({x + 0.5f - h, y + 0.5f - h}, {h, h}, radius));
    auto t = std::make_shared<Texture>(std::move(img));
    // Keeps samples at the border from wrapping round to the opposite side.
    t->setWrapMode(WrapMode::Clamp);
    return t;
}

Text* label(SceneObject* parent, const std::string& name, const std::string& s, float size, Rgba color,
            TextAnchor alignment) {
    Text* t = DefaultControls::text(parent, name, s, size, color, alignment);
    t->wrap = false;
    return t;
}
} // namespace

const std::shared_ptr<Texture>& DefaultControls::roundedTexture() {
    // The radius of 10 stays within the 12-pixel border, so the curve lies wholly in the corner
    // pieces of a sliced image and the stretched strips between them are straight.
    static std::shared_ptr<Texture> t = makeTexture(32, kRoundedBorder - 2.0f);
    return t;
}

const std::shared_ptr<Texture>& DefaultControls::discTexture() {
    // A radius of half the size shrinks the box's straight part to nothing, which leaves a circle.
    static std::shared_ptr<Texture> t = makeTexture(128, 64.0f);
    return t;
}

SceneObject* DefaultControls::canvas(Scene& scene, const std::string& name) {
    SceneObject* o = scene.createObject(name);
    // For a root canvas the layout reads only the pivot from this transform; the size comes from
    // the safe area.
    o->addComponent<RectTransform>();
    o->addComponent<Canvas>();
    return o;
}

SceneObject* DefaultControls::eventSystem(Scene& scene, const std::string& name) {
    SceneObject* o = scene.createObject(name);
    o->addComponent<EventSystem>();
    return o;
}

RectTransform* DefaultControls::element(SceneObject* parent, const std::string& name) {
    // The child joins its parent's scene, so the parent must not be null.
    SceneObject* o = parent->scene()->createObject(name, parent);
    return o->addComponent<RectTransform>();
}

Image* DefaultControls::image(SceneObject* parent, const std::string& name, Rgba color) {
    Image* img = element(parent, name)->object()->addComponent<Image>();
    img->color = color;
    return img;
}

Image* DefaultControls::panel(SceneObject* parent, const std::string& name, Rgba color) {
    Image* img = image(parent, name, color);
    img->texture = roundedTexture();
    img->type = ImageType::Sliced;
    img->border = {kRoundedBorder, kRoundedBorder, kRoundedBorder, kRoundedBorder};
    img->pixelsPerUnit = 1.0f;
    return img;
}

Image* DefaultControls::disc(SceneObject* parent, const std::string& name, Rgba color) {
    Image* img = image(parent, name, color);
    img->texture = discTexture();
    return img;
}

Text* DefaultControls::text(SceneObject* parent, const std::string& name, const std::string& s, float size,
                            Rgba color, TextAnchor alignment) {
    Text* t = element(parent, name)->object()->addComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = color;
    t->alignment = alignment;
    return t;
}

Button* DefaultControls::button(SceneObject* parent, const std::string& name, const std::string& s) {
    Image* bg = panel(parent, name, kAccent);
    bg->getComponent<RectTransform>()->sizeDelta = {200, 56};
    Button* b = bg->object()->addComponent<Button>();
    Text* t = label(bg->object(), "Text", s, 24.0f, Rgba::white(), TextAnchor::MiddleCenter);
    // One line that shrinks rather than spills: a label's words grow in other languages.
    t->getComponent<RectTransform>()->stretch(6, 0, 6, 0);
    t->wrap = false;
    t->shrinkToFit = true;
    return b;
}

Slider* DefaultControls::slider(SceneObject* parent, const std::string& name) {
    RectTransform* root = element(parent, name);
    root->sizeDelta = {300, 30};
    SceneObject* o = root->object();
    Slider* s = o->addComponent<Slider>();

    Image* track = panel(o, "Background", Rgba(1, 1, 1, 0.22f));
    // Insets of 9 leave a bar 12 high in the 30-high root, and the two borders of 6 set below add
    // up to just that height.
    track->getComponent<RectTransform>()->stretch(0, 9, 0, 9);
    track->border = {6, 6, 6, 6};

    RectTransform* fillArea = element(o, "Fill Area");
    fillArea->stretch(15, 9, 15, 9);
    Image* fill = panel(fillArea->object(), "Fill", kAccent);
    fill->border = {6, 6, 6, 6};
    RectTransform* fillRt = fill->getComponent<RectTransform>();
    // Both x anchors sit at 0, so the fill has no width from its parent at first; the offsets
    // alone make it 15 wide.
    fillRt->anchorMin = {0, 0};
    fillRt->anchorMax = {0, 1};
    fillRt->setOffsets({-15, 0}, {0, 0}); // reaches back under the handle to the track's start

    RectTransform* slideArea = element(o, "Handle Slide Area");
    // The inset of 15 is half the handle's width, so a handle centred on either end of this area
    // just reaches the root's edge.
    slideArea->stretch(15, 0, 15, 0);
    Image* handle = disc(slideArea->object(), "Handle", kLight);
    RectTransform* handleRt = handle->getComponent<RectTransform>();
    handleRt->anchorMin = {0, 0};
    handleRt->anchorMax = {0, 1};
    // The y anchors span the full height of 30, so a delta of 30, 0 makes the handle a 30 x 30
    // circle.
    handleRt->sizeDelta = {30, 0};
    handleRt->setAnchoredPosition({0, 0});

    s->fillRect = fillRt;
    s->handleRect = handleRt;
    s->targetGraphic = handle;
    return s;
}

Toggle* DefaultControls::toggle(SceneObject* parent, const std::string& name, const std::string& s) {
    RectTransform* root = element(parent, name);
    root->sizeDelta = {240, 40};
    SceneObject* o = root->object();
    Toggle* t = o->addComponent<Toggle>();

    Image* box = panel(o, "Background", kLight);
    box->getComponent<RectTransform>()->place({0, 0.5f}, {0, 0}, {34, 34});
    box->border = {8, 8, 8, 8};
    Image* check = panel(box->object(), "Checkmark", kAccent);
    // Leaves a 22 x 22 mark inside the 34 x 34 box.
    check->getComponent<RectTransform>()->stretch(6, 6, 6, 6);
    check->border = {6, 6, 6, 6};

    Text* l = label(o, "Label", s, 22.0f, kLight, TextAnchor::MiddleLeft);
    l->shrinkToFit = true; // a toggle's words grow in other languages too
    // Clears the 34-wide box and a gap of 12.
    l->getComponent<RectTransform>()->stretch(46, 0, 0, 0);
    // Canvas::raycast() tests the whole rectangle, so the empty space after the words takes hits
    // as well.
    l->raycastTarget = true; // the label toggles too

    t->targetGraphic = box;
    t->graphic = check;
    return t;
}

InputField* DefaultControls::inputField(SceneObject* parent, const std::string& name, const std::string& placeholder) {
    Image* bg = panel(parent, name, kLight);
    bg->getComponent<RectTransform>()->sizeDelta = {300, 44};
    SceneObject* o = bg->object();
    // The text does not wrap, so a long line is cut at the field's edge instead of spilling over
    // its neighbours.
    o->addComponent<RectMask>();
    InputField* f = o->addComponent<InputField>();

    Text* p = label(o, "Placeholder", placeholder, 22.0f, Rgba(0.45f, 0.47f, 0.52f, 1), TextAnchor::MiddleLeft);
    p->getComponent<RectTransform>()->stretch(12, 4, 12, 4);
    // Fills the same rectangle as the placeholder and, as the later sibling, draws over it.
    Text* t = label(o, "Text", "", 22.0f, kInk, TextAnchor::MiddleLeft);
    t->getComponent<RectTransform>()->stretch(12, 4, 12, 4);

    f->textComponent = t;
    f->placeholder = p;
    return f;
}

Joystick* DefaultControls::joystick(SceneObject* parent, const std::string& name) {
    Image* pad = disc(parent, name, Rgba(1, 1, 1, 0.18f));
    pad->getComponent<RectTransform>()->sizeDelta = {160, 160};
    Joystick* j = pad->object()->addComponent<Joystick>();
    Image* knob = disc(pad->object(), "Knob", Rgba(0.93f, 0.94f, 0.97f, 0.9f));
    knob->getComponent<RectTransform>()->sizeDelta = {70, 70};
    knob->raycastTarget = false; // presses on the knob are the pad's
    j->knob = knob->getComponent<RectTransform>();
    // The pad's half size of 80 less the knob's 35: a knob centre this far out leaves the knob
    // just touching the pad's edge.
    j->radius = 45.0f;
    return j;
}

} // namespace zelvar::ui
