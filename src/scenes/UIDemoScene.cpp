// UIDemo: one of each interface control and animated component on one screen, with a small
// 3D stage in the middle for the outline, the circle line, the 3D label and the camera whoosh.
// The interface tests drive it with scripted input.
#include "engine/core/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/Toggle.h"
#include "scenes/UiBuild.h"
#include "shell/AdjustWithScreen.h"
#include "shell/AnimatedWindow.h"
#include "shell/CircleLineRenderer.h"
#include "shell/CoolCameraWhoosh.h"
#include "shell/CoolKnot.h"
#include "shell/DropNotDown.h"
#include "shell/FadeUI.h"
#include "shell/Outline_Controller.h"
#include "shell/Outline_Lookat.h"
#include "shell/ScaleFunction.h"
#include "shell/UIFade.h"
#include "shell/UIScaleSmooth.h"
#include "shell/UISliderSmooth.h"
#include "shell/UISwipe.h"
#include "shell/UIToggleSwipe.h"
#include "shell/UITouched.h"

#include <cstdio>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

// Places a control by its top-left corner, measured from its parent's top-left corner.
template <class T> T* at(T* c, Vec2 position, Vec2 size) {
    // Upward is positive, so places below the parent's top edge have a negative y: {20, -60} is 20
    // to the right and 60 down.
    rt(c)->place(kTopLeft, position, size);
    return c;
}

// Keeps two decimals whatever the value, so 0.5 becomes "0.50" and the readouts do not change
// their form while they move.
std::string twoDecimals(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

// Shows what the joystick reads, every frame.
class StickReadout : public Component {
public:
    // Both are set by buildControls after the component is added. While either is unset or gone,
    // update() leaves the text as it is.
    Ref<ui::Joystick> stick;
    Ref<ui::Text> text;
    void update() override {
        if (stick && text)
            text->text = "x " + twoDecimals(stick->horizontal()) + "   y " + twoDecimals(stick->vertical());
    }
};

// Turns its object slowly about the world's y axis.
class Turntable : public Component {
public:
    // Multiplied by the frame time, so the speed does not depend on the frame rate; at 20 degrees
    // per second a full turn takes 18 seconds.
    float degreesPerSecond = 20.0f;
    void update() override { object()->rotate({0, degreesPerSecond * Time::deltaTime, 0}, true); }
};

// The text stays on one line, so a longer one does not break into the control below it. The text
// is returned so that a caller can still change its colour, alignment or place.
ui::Text* caption(SceneObject* parent, const std::string& name, const std::string& s, Vec2 position, Vec2 size,
                  float fontSize = 20.0f) {
    ui::Text* t = at(DefaultControls::text(parent, name, s, fontSize, Rgba(0.78f, 0.82f, 0.9f, 1)), position, size);
    t->wrap = false;
    return t;
}

// Sets the caption's size through the first Text found under the button. A caller may set it again
// afterwards, as the round spin button does.
ui::Button* smallButton(SceneObject* parent, const std::string& name, const std::string& label, Vec2 position,
                        Vec2 size) {
    ui::Button* b = at(DefaultControls::button(parent, name, label), position, size);
    b->object()->getComponentInChildren<ui::Text>()->fontSize = 22.0f;
    return b;
}

void buildStage(Scene& scene) {
    // These settings are static and not owned by the scene, so whatever an earlier scene left in
    // them has to be replaced here.
    RenderSettings::skybox.reset();
    RenderSettings::ambientLight = {0.35f, 0.38f, 0.46f, 1};

    SceneObject* rig = scene.createObject("CameraRig");
    // The rig stays at the origin and the camera hangs 4 units behind it, so tilting the rig
    // swings the camera round the crate and keeps it aimed there. At 14 degrees that moves it
    // about 0.97 units vertically.
    rig->setEulerAngles({14, 0, 0});
    SceneObject* camObj = scene.createObject("Main Camera", rig);
    camObj->tag = "MainCamera";
    camObj->setLocalPosition({0, 0, -4});
    Camera* cam = camObj->addComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.05f, 0.07f, 0.12f, 1};
    cam->fieldOfView = 50.0f;
    cam->nearClipPlane = 0.1f;
    // Belongs on the camera's own object, because the camera switch in buildControls looks for it
    // there through Camera::main().
    camObj->addComponent<CoolCameraWhoosh>()->time = 0.25f;
    auto* look = camObj->addComponent<Outline_Lookat>();
    look->cam = cam;
    // Ample for this stage, where the crate is about 4 units from the camera.
    look->dist = 50.0f;

    SceneObject* sun = scene.createObject("Sun");
    sun->setEulerAngles({40, -30, 0});
    Light* light = sun->addComponent<Light>();
    light->intensity = 1.1f;
    RenderSettings::sun = light;

    SceneObject* cube = scene.createObject("Crate");
    cube->tag = "Interact";
    cube->addComponent<MeshFilter>()->mesh = MeshBuilder::box({1, 1, 1});
    auto mat = std::make_shared<Material>("lit");
    mat->setColor({0.85f, 0.55f, 0.2f, 1});
    mat->setFloat("_Glossiness", 0.3f);
    cube->addComponent<MeshRenderer>()->setMaterial(mat);
    cube->addComponent<BoxCollider>();
    auto* outline = cube->addComponent<Outline_Controller>();
    outline->maxOutlineWidth = 1.0f;
    outline->OutlineColor = {1.0f, 0.9f, 0.3f, 1};
    cube->setEulerAngles({0, 30, 0});
    cube->addComponent<Turntable>();
    auto* label = cube->addComponent<ui::TextLabel3D>();
    label->text = "Interact";
    // Measured from the crate's centre: half of its height is 0.5, so the label floats 0.45 above
    // the top face.
    label->worldOffset = {0, 0.95f, 0};
    label->fontSize = 22.0f;

    SceneObject* ring = scene.createObject("Ring");
    ring->setEulerAngles({-12, 0, 0});
    auto* line = ring->addComponent<LineRenderer>();
    line->setColor({0.3f, 0.9f, 1.0f, 1});
    auto* circle = ring->addComponent<CircleLineRenderer>();
    // The corners of a unit cube are about 0.87 from its centre, so a ring of this radius stays
    // clear of the crate however it is turned.
    circle->radius = 1.25f;
    circle->lineWidth = 0.035f;
    circle->segments = 64;
    // Called last, once radius, width and segment count are set.
    circle->DrawCircle();
}

// Builds the left panel and passes the note back through savedNote, because buildAnimated gives it
// its fade later. The launch button gets two separate listeners here, one for the click count and
// one for the note.
void buildControls(SceneObject* canvas, ui::Text*& savedNote) {
    SceneObject* panel = DefaultControls::panel(canvas, "Controls", DefaultControls::kPanel)->object();
    // Controls inside are placed from the panel's own corner. With a margin of 20 on both sides, a
    // full-width control is 440 - 40 = 400 wide.
    rt(panel->getComponent<ui::Image>())->place(kTopLeft, {24, -80}, {440, 616});
    caption(panel, "Header", "Controls", {20, -14}, {400, 36}, 26.0f)->color = Rgba::white();

    // Button: counts clicks, swells while pressed, and shows the fading note again.
    ui::Button* launch = smallButton(panel, "LaunchButton", "Launch", {20, -60}, {180, 52});
    launch->object()->addComponent<UIScaleSmooth>();
    ui::Text* clicks = caption(panel, "ClickCount", "Clicks: 0", {216, -60}, {210, 52}, 22.0f);
    // The count lives in the lambda itself, which is why it is mutable. It is raised before it is
    // shown, so the first click reads 1.
    launch->onClick.addListener([clicks = Ref<ui::Text>(clicks), n = 0]() mutable {
        if (clicks) clicks->text = "Clicks: " + std::to_string(++n);
    });

    // Slider with a swelling handle.
    ui::Text* volume = caption(panel, "VolumeLabel", "Volume 0.50", {20, -128}, {400, 30});
    ui::Slider* slider = at(DefaultControls::slider(panel, "VolumeSlider"), {20, -162}, {400, 30});
    // Set without a notification, so the label's starting text "0.50" is written by hand and has
    // to be changed together with this value.
    slider->setValueWithoutNotify(0.5f);
    slider->onValueChanged.addListener([volume = Ref<ui::Text>(volume)](float v) {
        if (volume) volume->text = "Volume " + twoDecimals(v);
    });
    auto* sliderSmooth = slider->object()->addComponent<UISliderSmooth>();
    // Only the handle is given for scaling and only the fill for colouring, so the track keeps its
    // look while the slider is held.
    sliderSmooth->ScaleTransform = slider->handleRect->object();
    sliderSmooth->fill = slider->fillRect->getComponent<ui::Image>();
    sliderSmooth->defaultColor = DefaultControls::kAccent;
    sliderSmooth->pressedColor = {0.3f, 0.75f, 1.0f, 1};

    // Check box.
    ui::Toggle* sound = at(DefaultControls::toggle(panel, "SoundToggle", "Sound"), {20, -212}, {200, 40});
    // As with the slider, no listener runs here; the caption below has to start with the matching
    // "Sound on".
    sound->setIsOnWithoutNotify(true);
    ui::Text* soundState = caption(panel, "SoundState", "Sound on", {236, -212}, {190, 40});
    sound->onValueChanged.addListener([soundState = Ref<ui::Text>(soundState)](bool on) {
        if (soundState) soundState->text = on ? "Sound on" : "Sound off";
    });

    // Sliding switch that sends the camera back and forth.
    ui::Image* track = at(DefaultControls::panel(panel, "CameraSwitch", Rgba(1, 1, 1, 0.22f)), {20, -266}, {84, 40});
    track->border = {18, 18, 18, 18};
    // Added to a plain panel instead of using DefaultControls::toggle, so there is no check mark:
    // the knob's side and the track's colour show the state.
    ui::Toggle* sw = track->object()->addComponent<ui::Toggle>();
    ui::Image* knob = DefaultControls::disc(track->object(), "Knob", DefaultControls::kLight);
    rt(knob)->sizeDelta = {32, 32};
    // The knob lies over the track, which holds the toggle, so it must let the pointer through to
    // it.
    knob->raycastTarget = false;
    auto* swipe = track->object()->addComponent<UIToggleSwipe>();
    swipe->CM = knob->object();
    // Half the track is 42 and half the knob 16, so an offset of 22 leaves a margin of 4 at either
    // end.
    swipe->OffTargetPosition = {-22, 0, 0};
    swipe->OnTargetPosition = {22, 0, 0};
    // The toggle starts off, so the knob has to start on the off side as well.
    knob->object()->setLocalPosition(swipe->OffTargetPosition);
    caption(panel, "CameraSwitchLabel", "Camera back", {120, -266}, {300, 40});
    sw->onValueChanged.addListener([swipe = Ref<UIToggleSwipe>(swipe), track = Ref<ui::Image>(track)](bool on) {
        // ChangeSide() is not told which side to go to, unlike the colour and the camera below,
        // which follow the new state. Knob and toggle therefore agree only if it is called once
        // per change.
        if (swipe) swipe->ChangeSide();
        if (track) track->color = on ? DefaultControls::kAccent : Rgba(1, 1, 1, 0.22f);
        // The camera is looked up at each change and not captured. Without a main camera, or one
        // without the whoosh component, the switch still moves and only the camera part is left
        // out.
        if (Camera* c = Camera::main())
            if (auto* whoosh = c->getComponent<CoolCameraWhoosh>()) whoosh->SwipeDirection(on);
    });

    // Text field: reports each change and the end of the edit.
    ui::InputField* field = at(DefaultControls::inputField(panel, "NameField", "Rocket name"), {20, -326}, {400, 46});
    field->characterLimit = 24;
    ui::Text* nameState = caption(panel, "NameState", "Typing: ", {20, -378}, {400, 28});
    ui::Text* nameSaved = caption(panel, "NameSaved", "Saved name: (none)", {20, -404}, {400, 28});
    field->onValueChanged.addListener([nameState = Ref<ui::Text>(nameState)](const std::string& s) {
        if (nameState) nameState->text = "Typing: " + s;
    });
    field->onEndEdit.addListener([nameSaved = Ref<ui::Text>(nameSaved)](const std::string& s) {
        if (nameSaved) nameSaved->text = "Saved name: " + s;
    });

    // Joystick with a readout; it also drives the Horizontal and Vertical axes.
    ui::Joystick* stick = at(DefaultControls::joystick(panel, "Stick"), {20, -440}, {160, 160});
    stick->horizontalAxis = "Horizontal";
    stick->verticalAxis = "Vertical";
    ui::Text* stickState = caption(panel, "StickState", "x 0.00   y 0.00", {200, -500}, {220, 40}, 22.0f);
    // Put on the panel just to receive update(); it reaches stick and text through its handles, so
    // it need not sit on either.
    auto* readout = panel->addComponent<StickReadout>();
    readout->stick = stick;
    readout->text = stickState;

    savedNote = caption(canvas, "SavedNote", "Welcome aboard", {0, 0}, {400, 40}, 26.0f);
    // caption() has placed the note at the canvas's top left corner; this moves it to the top
    // centre, below the title.
    rt(savedNote)->place({0.5f, 1}, {0, -70}, {400, 40});
    savedNote->alignment = TextAnchor::MiddleCenter;
    launch->onClick.addListener([note = Ref<SceneObject>(savedNote->object())] {
        if (!note) return;
        note->getComponent<ui::Text>()->text = "Launch pressed!";
        // The note may be showing or already switched off when the button is pressed. Off and then
        // on gives a fresh activation in both cases.
        note->setActive(false);
        note->setActive(true); // shows it again from the start
    });
}

// Must run after buildControls, because it adds a fade to the note made there and uses the pointer
// without a null test. Its panel mirrors the left one, with the same size and the same distance of
// 24 from the screen's edge.
void buildAnimated(SceneObject* canvas, ui::Text* savedNote) {
    SceneObject* panel = DefaultControls::panel(canvas, "Animated", DefaultControls::kPanel)->object();
    rt(panel->getComponent<ui::Image>())->place({1, 1}, {-24, -80}, {440, 616});
    caption(panel, "Header", "Animated", {20, -14}, {400, 36}, 26.0f)->color = Rgba::white();

    // A round button that swells and turns half round while held.
    ui::Button* spin = smallButton(panel, "SpinButton", "\xE2\x86\xBB", {20, -60}, {52, 52}); // ↻
    ui::Image* spinBg = spin->getComponent<ui::Image>();
    spinBg->texture = DefaultControls::discTexture();
    // Draws the disc picture as a whole across the rectangle; the equal sides of 52 keep it round.
    spinBg->type = ui::ImageType::Simple;
    spin->object()->getComponentInChildren<ui::Text>()->fontSize = 30.0f;
    // Placed by its centre so it turns in place.
    rt(spin)->place({0, 1}, {46, -86}, {52, 52});
    rt(spin)->pivot = {0.5f, 0.5f};
    spin->object()->addComponent<UIScaleSmooth>()->Rotate = true;
    caption(panel, "SpinLabel", "hold: swell and turn", {90, -60}, {330, 52});

    // Hover to swell; a knot that pops.
    ui::Button* hover = smallButton(panel, "HoverButton", "Hover me", {20, -126}, {170, 48});
    hover->object()->addComponent<UIScaleSmooth>()->ScaleWhenHover = true;
    ui::Image* knot = DefaultControls::disc(panel, "Knot", Rgba(1.0f, 0.72f, 0.2f, 1));
    // Centred in the space between the hover button, which ends at 190, and the pop button, which
    // starts at 280. At 44 wide the knot has 26 units free on the left and 20 on the right to
    // swell into.
    rt(knot)->place({0, 1}, {238, -150}, {44, 44});
    rt(knot)->pivot = {0.5f, 0.5f};
    knot->raycastTarget = false;
    auto* coolKnot = knot->object()->addComponent<CoolKnot>();
    coolKnot->restart = true;
    ui::Button* pop = smallButton(panel, "PopButton", "Pop", {280, -126}, {120, 48});
    pop->onClick.addListener([k = Ref<CoolKnot>(coolKnot)] {
        if (k) k->Disable();
    });

    // Time-warp style selector.
    ui::Button* down = smallButton(panel, "WarpDown", "<", {20, -192}, {48, 48});
    // The row is spaced by 8 units: the left button ends at 68, the value box covers 76 to 196,
    // and the right button starts at 204.
    ui::Image* warpBg = at(DefaultControls::panel(panel, "WarpSelector", Rgba(1, 1, 1, 0.12f)), {76, -192}, {120, 48});
    warpBg->raycastTarget = false;
    ui::Text* warpText = DefaultControls::text(warpBg->object(), "Value", "1x", 24.0f, Rgba::white(),
                                               TextAnchor::MiddleCenter);
    rt(warpText)->stretch();
    auto* warp = warpBg->object()->addComponent<DropNotDown>();
    // The two buttons step through this list with -1 and +1, so its order is the order of the
    // choices. The text above starts with the first entry.
    warp->Items = {"1x", "3x", "5x", "10x", "100x", "1000x"};
    warp->text = warpText;
    ui::Button* up = smallButton(panel, "WarpUp", ">", {204, -192}, {48, 48});
    down->onClick.addListener([warp = Ref<DropNotDown>(warp)] {
        if (warp) warp->InAdd(-1);
    });
    up->onClick.addListener([warp = Ref<DropNotDown>(warp)] {
        if (warp) warp->InAdd(1);
    });
    caption(panel, "WarpLabel", "time warp", {266, -192}, {160, 48});

    // A bar that glides between three sizes.
    ui::Image* bar = DefaultControls::panel(panel, "ScaleBar", Rgba(0.3f, 0.85f, 0.45f, 1));
    rt(bar)->place({0, 1}, {20, -272}, {150, 24});
    // With the pivot on the left edge the bar grows to the right only. At its widest, 1.6 * 150 =
    // 240, it ends at 260, short of the size button at 280.
    rt(bar)->pivot = {0, 0.5f};
    bar->border = {8, 8, 8, 8};
    auto* scaler = bar->object()->addComponent<ScaleFunction>();
    scaler->Scale = {{1, 1, 1}, {1.6f, 1, 1}, {0.6f, 1, 1}};
    ui::Button* size = smallButton(panel, "SizeButton", "Size", {280, -252}, {120, 44});
    size->onClick.addListener([scaler = Ref<ScaleFunction>(scaler), n = 0]() mutable {
        // The bar starts at normal size, which is entry 0, so the counter is raised first and the
        // very first click already changes something: the clicks choose 1, 2, 0 and so on.
        if (scaler) scaler->SetTargetScale(++n % 3);
    });

    // A toggle whose drawer slides out after its controller has run for a second.
    ui::Image* drawerBox =
        at(DefaultControls::panel(panel, "DrawerToggle", Rgba(1, 1, 1, 0.1f)), {20, -318}, {200, 190});
    SceneObject* box = drawerBox->object();
    // Cuts off whatever reaches outside the box, which is what hides the drawer while it is
    // closed.
    box->addComponent<ui::RectMask>();
    ui::Toggle* drawerToggle = box->addComponent<ui::Toggle>();
    ui::Image* drawer = DefaultControls::panel(box, "Drawer", Rgba(0.2f, 0.5f, 0.85f, 0.9f));
    ui::RectTransform* drawerRt = rt(drawer);
    // The anchor is the box's lower edge and the pivot the drawer's upper edge, so the drawer
    // starts directly below the box, fully outside the mask.
    drawerRt->anchorMin = drawerRt->anchorMax = {0.5f, 0};
    drawerRt->pivot = {0.5f, 1};
    drawerRt->sizeDelta = {180, 130};
    drawer->raycastTarget = false;
    ui::Text* drawerText = DefaultControls::text(drawer->object(), "Text", "Drawer open", 22.0f, Rgba::white(),
                                                 TextAnchor::MiddleCenter);
    rt(drawerText)->stretch();
    ui::Image* marker = DefaultControls::image(box, "Marker", DefaultControls::kLight);
    ui::RectTransform* markerRt = rt(marker);
    // At 12 percent of the box's height, 0.12 * 190, the marker sits about 23 units above the
    // lower edge.
    markerRt->anchorMin = markerRt->anchorMax = {0.5f, 0.12f};
    markerRt->sizeDelta = {60, 6};
    marker->raycastTarget = false;
    // Has to be added before uiSwipe is given it below. It starts disabled, so it does not run as
    // soon as the scene opens.
    box->addComponent<Animator>()->setEnabled(false);
    auto* uiSwipe = box->addComponent<UISwipe>();
    uiSwipe->a = box->getComponent<Animator>();
    uiSwipe->Image = marker->object();
    caption(panel, "DrawerLabel", "tap: drawer", {236, -318}, {190, 40});
    drawerToggle->onValueChanged.addListener([uiSwipe = Ref<UISwipe>(uiSwipe)](bool on) {
        if (!uiSwipe) return;
        // Called for both directions, ahead of the call that depends on the new state.
        uiSwipe->Swipe();
        if (on) uiSwipe->FUp();
        else uiSwipe->FDown();
    });

    // The note shown on launch fades; a hint hides itself; a window pops open and closes.
    savedNote->object()->addComponent<UIFade>();
    caption(panel, "Hint", "This hint hides after 3 s", {20, -520}, {400, 30})->object()->addComponent<FadeUI>();

    ui::Image* window = DefaultControls::panel(canvas, "Window", Rgba(0.1f, 0.13f, 0.2f, 0.95f));
    // A child of the canvas and not of the panel, so it is centred on the screen's lower edge. It
    // is created after both panels and is drawn over them where they meet.
    rt(window)->place({0.5f, 0}, {0, 24}, {320, 160});
    // The window is not switched off here, so it is on screen from the start; the open button
    // matters once it has been closed.
    window->object()->addComponent<AnimatedWindow>();
    ui::Text* title = DefaultControls::text(window->object(), "Title", "Message", 26.0f, Rgba(0, 0.6f, 1, 1),
                                            TextAnchor::UpperCenter);
    rt(title)->stretch(10, 10, 10, 12);
    ui::Text* body = DefaultControls::text(window->object(), "Body", "A window that pops open", 20.0f,
                                           DefaultControls::kLight, TextAnchor::MiddleCenter);
    // The insets of 50 and 40 keep the message in the band between the close button and the title.
    rt(body)->stretch(10, 50, 10, 40);
    ui::Button* close = DefaultControls::button(window->object(), "CloseButton", "Close");
    rt(close)->place({0.5f, 0}, {0, 12}, {140, 42});
    // Closing goes through the animation component and not through setActive(false), which leaves
    // the way the window disappears to AnimatedWindow. Opening needs only the object, so that
    // handler keeps a Ref to it instead.
    close->onClick.addListener([w = Ref<AnimatedWindow>(window->object()->getComponent<AnimatedWindow>())] {
        if (w) w->Disable();
    });
    ui::Button* open = smallButton(panel, "OpenButton", "Open window", {20, -556}, {200, 44});
    open->onClick.addListener([w = Ref<SceneObject>(window->object())] {
        if (w) w->setActive(true);
    });

    // Tabs pinned to both edges of the screen, whatever its width.
    ui::RectTransform* edges = DefaultControls::element(canvas, "Edges");
    // The parent has no extent of its own, so its size has no part in where the tabs end up;
    // AdjustWithScreen is given them for that.
    edges->sizeDelta = {0, 0};
    for (const char* side : {"Left", "Right"}) {
        ui::Image* tab = DefaultControls::image(edges->object(), side, DefaultControls::kAccent);
        rt(tab)->sizeDelta = {10, 120};
        // The first letter of the name picks the outer edge as pivot, 0 for the left tab and 1 for
        // the right, so a tab placed exactly on the screen's edge lies fully inside it.
        rt(tab)->pivot = {side[0] == 'L' ? 0.0f : 1.0f, 0.5f};
        tab->raycastTarget = false;
    }
    auto* adjust = edges->object()->addComponent<AdjustWithScreen>();
    // The indexes follow the order of the names in the loop above, so the two must be changed
    // together.
    adjust->Left = edges->object()->child(0);
    adjust->Right = edges->object()->child(1);
}

} // namespace

// Builds the 3D stage first and the interface after it. The note is the one thing the two panels
// share: buildControls creates it and buildAnimated completes it, so these calls cannot change
// places.
void buildUIDemoScene(Scene& scene) {
    buildStage(scene);
    SceneObject* canvas = DefaultControls::canvas(scene);
    DefaultControls::eventSystem(scene);
    scene.createObject("UITouched")->addComponent<UITouched>();

    ui::Text* title = DefaultControls::text(canvas, "Title", "Zelvar interface", 34.0f, Rgba::white(),
                                            TextAnchor::MiddleCenter);
    rt(title)->place({0.5f, 1}, {0, -18}, {700, 48});
    ui::Text* savedNote = nullptr;
    buildControls(canvas, savedNote);
    buildAnimated(canvas, savedNote);
}

} // namespace ZelvarG
