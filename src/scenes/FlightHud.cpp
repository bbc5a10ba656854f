// The flight screen and the flight cameras.
//
// Layout on the 1280 x 720 reference canvas (wider phones only spread the corners apart):
// top left pause and warp; top centre speed, altitude and the apsis boxes; top right the report
// and map buttons and the fuel gauge; bottom left the throttle, the engine switch, roll and the
// pointing holds; bottom right the staging button over the attitude stick. With a maneuver node,
// its read-out under the telemetry and the warp-to-node button under the warp.
#include "scenes/FlightHud.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flight/RocketManagement.h"
#include "flightui/BurnMarker.h"
#include "flightui/CameraShake.h"
#include "flightui/FlightKeys.h"
#include "flightui/FlightPathMarker.h"
#include "flightui/FlightReport.h"
#include "flightui/FlightReportButton.h"
#include "flightui/KeplerZelvarRenderer.h"
#include "flightui/LoadRocket.h"
#include "flightui/ManeuverBurn.h"
#include "flightui/MapViewScaler.h"
#include "flightui/RocketSoundEffectManager.h"
#include "flightui/TelemetryRecorder.h"
#include "flightui/WarpToNode.h"
#include "flightui/YawButton.h"
#include "flightui/ZelvarPlayerCamera.h"
#include "partbehaviours/HandleInput.h"
#include "scenes/ShellUi.h"
#include "scenes/UiBuild.h"
#include "shell/CallScene.h"
#include "shell/DropNotDown.h"
#include "shell/RandomSound.h"
#include "shell/SettingsManager.h"

#include <cmath>
#include <memory>
#include <string>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

/// Only the map camera sees this layer: the planets' map copies, the orbit line, the marker.
constexpr int kMapLayer = 14;
constexpr float kMargin = 12.0f;
constexpr Vec2 kLeftMiddle{0, 0.5f}, kRightMiddle{1, 0.5f};
constexpr Rgba kDim{0.08f, 0.1f, 0.15f, 0.82f};
constexpr Rgba kStageColor{0.85f, 0.35f, 0.12f, 0.95f};
constexpr Rgba kLabel{0.62f, 0.68f, 0.78f, 1};

// Returns the control it placed, so that making, placing and keeping a control fit in one
// expression.
template <class T> T* at(T* c, Vec2 anchor, Vec2 position, Vec2 size) {
    rt(c)->place(anchor, position, size);
    return c;
}

// Text made here stays on one line and shrinks to the box it is given, so a long translation or a
// large number does not spill over its neighbours. Numbers and units pass translatable as false,
// which keeps them out of translation.
ui::Text* label(SceneObject* parent, const std::string& name, const std::string& s, float size, Rgba color,
                TextAnchor align, bool translatable) {
    ui::Text* t = DefaultControls::text(parent, name, s, size, color, align);
    t->wrap = false;
    t->shrinkToFit = true;
    if (translatable) t->object()->tag = kTranslatable;
    return t;
}

// The defaults suit a plain caption. Buttons that show signs, such as "<<" or "II", pass
// translatable as false, and the label is then marked "Untagged".
ui::Button* button(SceneObject* parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
                   Rgba color = kDim, float fontSize = 22.0f, bool translatable = true) {
    ui::Button* b = at(DefaultControls::button(parent, name, text), anchor, pos, size);
    b->getComponent<ui::Image>()->color = color;
    if (auto* t = b->object()->getComponentInChildren<ui::Text>()) {
        t->fontSize = fontSize;
        t->object()->tag = translatable ? kTranslatable : "Untagged";
    }
    return b;
}

// Resolves the Ref at the moment of the press. A component that was missing when the screen was
// built, or is gone since, makes the press do nothing.
template <class C, class F> void callOn(Ref<C> c, F f) {
    if (C* p = c.get()) f(*p);
}

// Lights the pointing hold that is on, so the player sees that the nose is held and which way;
// a stick input that ends the hold puts the light out with it.
class HoldLights : public Component {
public:
    Ref<LoadRocket> rocket;
    Ref<ui::Image> prograde, retrograde, maneuver;

    // Works out the three lights afresh at each update instead of listening for changes, so they
    // cannot lag behind LoadRocket. The maneuver hold outranks the direction flag, so at most one
    // light is on. With PointingRocket on, PointingManeuver off and PointingRocketDirection false,
    // retrograde is lit.
    void update() override {
        const LoadRocket* l = rocket.get();
        const bool on = l && l->PointingRocket;
        light(prograde, on && !l->PointingManeuver && l->PointingRocketDirection);
        light(retrograde, on && !l->PointingManeuver && !l->PointingRocketDirection);
        light(maneuver, on && l->PointingManeuver);
    }

private:
    static void light(Ref<ui::Image>& image, bool on) {
        if (ui::Image* i = image.get()) i->color = on ? DefaultControls::kAccent : kDim;
    }
};

// --- pictures drawn in code ------------------------------------------------------------------

void disc(Image& img, float cx, float cy, float r, Rgba c) {
    // Scans a square one pixel larger than the disc, since the bounds are cut to whole pixels, and
    // keeps the pixels within r. Callers pass centres outside the picture, such as y = -30, so
    // this relies on setPixel ignoring pixels that are off the image.
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
            if ((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy) <= r * r) img.setPixel(x, y, c);
}

/// A curve of points (x(t), y(t)) for t in [t0, t1], drawn as discs.
template <class F> void curve(Image& img, float t0, float t1, F f, float width, Rgba c) {
    // 201 samples, both ends included. The line looks unbroken only while the steps are smaller
    // than the discs: on the orbit ellipse a step is at most 27 * 6.2832 / 200, about 0.85 pixels,
    // against a disc radius of 1.6.
    for (int i = 0; i <= 200; ++i) {
        const Vec2 p = f(t0 + (t1 - t0) * float(i) / 200.0f);
        disc(img, p.x, p.y, width, c);
    }
}

enum class Icon { Suborbital, Orbit, Escape, Landed };

// Draws each icon from a planet disc and a path on a clear 64 x 64 picture. buildFlightHud makes
// all four when it wires LoadRocket, which can then swap them without drawing anything.
std::shared_ptr<Texture> trajectoryIcon(Icon which) {
    constexpr int n = 64;
    Image img(n, n, Rgba::clear());
    const Rgba planet(0.3f, 0.62f, 0.9f, 1), path(1, 0.85f, 0.35f, 1);
    switch (which) {
    case Icon::Orbit:
        disc(img, 32, 32, 12, planet);
        // A full turn round the planet. The ellipse's radii of 27 and 18 both clear the planet's
        // 12, so the path does not touch it.
        curve(img, 0, 6.2832f, [](float t) { return Vec2(32 + 27 * std::cos(t), 32 + 18 * std::sin(t)); }, 1.6f, path);
        break;
    case Icon::Suborbital:
        // The planet's centre lies off the picture, so just its cap shows, up to y = 22. The arc
        // starts near y = 28, peaks at 54 and comes down again to about 27.
        disc(img, 32, -8, 30, planet);
        curve(img, 0.35f, 2.8f, [](float t) { return Vec2(32 + 26 * std::cos(t), 14 + 40 * std::sin(t)); }, 1.6f, path);
        break;
    case Icon::Escape:
        disc(img, 16, 22, 11, planet);
        // One branch of a hyperbola, open towards larger x. At t = 0 it passes x = 35, clear of
        // the planet's edge at 27; at the ends y is about -17 and 66, so both arms run off the
        // picture.
        curve(img, -1.2f, 1.3f, [](float t) { return Vec2(16 + 22 * std::cosh(t) - 3, 22 + 26 * std::sinh(t)); }, 1.6f, path);
        break;
    case Icon::Landed:
        disc(img, 32, -30, 46, planet);
        // The pole starts at y = 16, where the planet's disc ends (-30 + 46).
        for (int y = 16; y < 52; ++y) disc(img, 30, float(y), 1.4f, Rgba(0.9f, 0.9f, 0.9f, 1));
        // A flag in the shape of a triangle: a row has y - 38 pixels, from none at 38 to 13 at 51,
        // the top of the pole.
        for (int y = 38; y < 52; ++y)
            for (int x = 31; x < 31 + (y - 38); ++x) img.setPixel(x, y, Rgba(0.9f, 0.2f, 0.2f, 1));
        break;
    }
    return std::make_shared<Texture>(std::move(img), false);
}

/// The burn marker: a ring round a dot with three prongs, unlike the apsis discs.
// A marker drawn outlined, to read over sky and ground: a ring, straight spokes (angle [rad],
// from and to radius) and a dot in the middle (radius 0: none).
struct Spoke {
    float angle, from, to;
};
// Serves the burn marker and both flight path markers, which differ just in colour, ring radius,
// spokes and dot. Lengths are in pixels from the centre of a 64-pixel picture, so a spoke's end
// plus the line width should stay near 32 or less.
std::shared_ptr<Texture> markerIcon(Rgba c, float ring, std::initializer_list<Spoke> spokes, float dot) {
    constexpr int n = 64;
    constexpr float m = 32;
    Image img(n, n, Rgba::clear());
    const Rgba edge(c.r * 0.1f, c.g * 0.1f, c.b * 0.15f, 0.9f);
    // The dark edge is drawn first and a little wider, then the colour over it. In the other order
    // the edge would cover the marker. The difference in width, 3.4 against 2.2, leaves a rim of
    // 1.2, the same as round the dot.
    for (int pass = 0; pass < 2; ++pass) {
        const Rgba col = pass == 0 ? edge : c;
        const float w = pass == 0 ? 3.4f : 2.2f;
        curve(img, 0, 6.2832f, [ring](float t) { return Vec2(m + ring * std::cos(t), m + ring * std::sin(t)); }, w, col);
        for (const Spoke& k : spokes)
            curve(img, k.from, k.to, [a = k.angle](float t) { return Vec2(m + t * std::cos(a), m + t * std::sin(a)); }, w, col);
        if (dot > 0) disc(img, m, m, pass == 0 ? dot + 1.2f : dot, col);
    }
    return std::make_shared<Texture>(std::move(img), false);
}

// The burn: a blue ring with three spokes out of it and a dot.
std::shared_ptr<Texture> burnIcon() {
    // The angles are 90, 210 and 330 degrees, a third of a turn apart. The spokes begin at 18,
    // just outside the ring's radius of 17.
    return markerIcon({0.45f, 0.62f, 1.0f, 1}, 17, {{1.5708f, 18, 29}, {3.6652f, 18, 29}, {5.7596f, 18, 29}}, 3.8f);
}

// The flight path: prograde a ring with three ticks (left, up, right) and a dot, retrograde a
// ring crossed through with a tick up; yellow-green.
std::shared_ptr<Texture> pathIcon(bool prograde) {
    const Rgba c(0.85f, 0.95f, 0.25f, 1);
    // Ticks at 0, 90 and 180 degrees, running outward from the ring's radius of 13 to 24.
    if (prograde) return markerIcon(c, 13, {{0.0f, 13, 24}, {1.5708f, 13, 24}, {3.1416f, 13, 24}}, 2.6f);
    // The cross is four spokes at 45, 135, 225 and 315 degrees. They begin 3 pixels from the
    // centre, and the dot radius of 0 leaves the dot out.
    return markerIcon(c, 13, {{0.7854f, 3, 13}, {2.3562f, 3, 13}, {3.927f, 3, 13}, {5.4978f, 3, 13}, {1.5708f, 13, 22}}, 0);
}

// The same colour serves as base and as emission, so the object stays visible where no light falls
// on it.
std::shared_ptr<Material> glow(Rgba c) {
    auto m = std::make_shared<Material>("lit");
    m->setColor(c);
    m->setColor("_EmissionColor", c);
    return m;
}

// The layer decides which camera sees the object: kMapLayer for the map, the default 0 for the
// flight view. Shadows are off both ways, as these meshes are markers and not things in the world.
SceneObject* meshObject(Scene& scene, SceneObject* parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                        std::shared_ptr<Material> mat, int layer = 0) {
    SceneObject* o = scene.createObject(name, parent);
    o->setLayer(layer);
    o->addComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = o->addComponent<MeshRenderer>();
    r->setMaterial(std::move(mat));
    r->castShadows = false;
    r->receiveShadows = false;
    return o;
}

// --- effect templates ------------------------------------------------------------------------

SceneObject* effectTemplate(const std::string& name, Rgba start, Rgba end, float speed, float size, float life, int burst,
                            SoundEffect sound, bool withSound) {
    // Made once per run: every flight scene shares the library's templates.
    const std::string templateName = "Flight" + name;
    // The name alone decides. Once a template exists, a later call with that name gets it back and
    // its other arguments have no effect, so two different effects need two names.
    if (SceneObject* made = PrefabLibrary::find(templateName)) return made;
    SceneObject* t = PrefabLibrary::createTemplate(templateName);
    auto* p = t->addComponent<ParticleEmitter>();
    p->loop = false;
    p->duration = 0.3f;
    // The rate is spread over the emitter's 0.3 s so that about `burst` particles come out in
    // total: 60 gives 200 a second. Keep the divisor equal to the duration above.
    p->rateOverTime = float(burst) / 0.3f;
    p->startSpeed = speed;
    p->startSize = size;
    p->startLifetime = life;
    p->startColor = start;
    p->endColor = end;
    p->endSizeScale = 3.0f;
    p->coneAngle = 80.0f;
    // Particles keep their place in the world once emitted and do not follow the object that
    // released them.
    p->simulationSpace = SimulationSpace::World;
    // Plays the sound at creation and removes the effect 6 s later.
    auto* rs = t->addComponent<RandomSound>();
    // RandomSound is added even to a silent effect, since it also removes the effect again. The
    // splash and the sonic boom pass false here; buildFlightHud gives both a source of their own.
    if (withSound) {
        auto* src = t->addComponent<AudioSource>();
        src->outputMixer = SettingsManager::sharedEffectsMixer();
        rs->Song = {Synth::effect(sound)};
    }
    return t;
}

// --- the cameras -------------------------------------------------------------------------------

void wireLoadRocketCameras(Scene& scene, SceneObject* normalCamera) {
    // Does nothing when the scene has no "Spacecrafts" or it has no LoadRocket, so cameras can be
    // built in a scene without a craft loader.
    SceneObject* crafts = scene.find("Spacecrafts");
    if (LoadRocket* lr = crafts ? crafts->getComponent<LoadRocket>() : nullptr) lr->NormalCamera = normalCamera;
}

// Builds the map camera, the craft marker and the orbit line. The camera and marker hang under
// "MapPlanets" and so are shown and hidden with it; the line hangs under "Orbits_Renderer".
void buildMapView(Scene& scene) {
    // The search has to include inactive objects: the map root may well be hidden while the flight
    // view is on, and a plain find could then lead to a second one.
    SceneObject* mapRoot = findObjectIncludingInactive(scene, "MapPlanets");
    if (!mapRoot) {
        // A scene without the map copies (tests) still gets a map camera, under its own root.
        mapRoot = scene.createObject("MapPlanets");
        mapRoot->setActive(false);
    }
    SceneObject* rig = scene.createObject("MapCameraRig", mapRoot);
    // The arm is what gets turned, and the camera sits back from it along -z, so turning the arm
    // swings the camera round the rig.
    SceneObject* arm = scene.createObject("MapCameraArm", rig);
    SceneObject* camObj = scene.createObject("MapCamera", arm);
    camObj->setLocalPosition({0, 0, -260.0f});
    Camera* cam = camObj->addComponent<Camera>();
    cam->nearClipPlane = 0.01f;
    cam->farClipPlane = 1.0e8f;
    cam->fieldOfView = 50.0f;
    // Bit 14 and no other. The flight camera uses the exact complement of this mask, so an object
    // on a given layer is seen by one of the two cameras and not by both.
    cam->cullingMask = 1u << kMapLayer;
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.01f, 0.015f, 0.03f, 1};
    cam->depth = 1.0f;
    auto* control = arm->addComponent<ZelvarPlayerCamera>();
    control->yAngle = 35.0f; // looking down on the orbit plane
    control->rotSpeed = 240.0f;
    control->viewRange = 89.0f;
    control->keyboardMove = false;
    control->leftDragLook = true;
    control->wheelZoom = 2.0f;
    control->PinchValue = 300.0f;
    // The dolly is the camera object itself, moved nearer or farther within the two limits below.
    // Both limits fit the clip planes: 0.05 lies beyond the near plane at 0.01, and 6.0e6 well
    // before the far plane at 1.0e8.
    control->dolly = camObj;
    // From a few hundred metres around the craft out to the whole system.
    control->dollyMin = 0.05f;
    control->dollyMax = 6.0e6f;
    control->dollyRate = 0.12f;

    SceneObject* indicator = scene.createObject("Spacecrafts_Indicator", mapRoot);
    SceneObject* marker = meshObject(scene, indicator, "CraftMarker", MeshBuilder::cylinder(0.0f, 0.5f, 1.4f, 12),
                                     glow({0.3f, 1.0f, 0.45f, 1}), kMapLayer);

    SceneObject* orbits = scene.find("Orbits_Renderer");
    // An existing object and renderer are used again, so a scene that brings its own does not end
    // up with two orbit renderers.
    if (!orbits) orbits = scene.createObject("Orbits_Renderer");
    auto* renderer = orbits->getComponent<KeplerZelvarRenderer>();
    if (!renderer) renderer = orbits->addComponent<KeplerZelvarRenderer>();
    SceneObject* plane = scene.createObject("OrbitPlane", orbits);
    SceneObject* lineObj = scene.createObject("OrbitLine", plane);
    lineObj->setLayer(kMapLayer);
    auto* line = lineObj->addComponent<LineRenderer>();
    // The line's points are taken in its own space, so it follows whatever is done to "OrbitPlane"
    // above it.
    line->useWorldSpace = false;
    line->setColor({0.35f, 0.85f, 1.0f, 1});
    line->setWidth(1.0f);
    renderer->Renderer = line;
    renderer->MapCamera = cam;
    renderer->segments = 180;

    // Added last, because it needs the camera, the marker and the line to exist.
    auto* scaler = arm->addComponent<MapViewScaler>();
    scaler->camera = camObj;
    scaler->marker = marker;
    scaler->line = line;
}

} // namespace

// Builds the flight camera's chain of objects, points LoadRocket at it and then builds the map
// view. The chain keeps panning, turning and distance on separate objects, so that one movement
// does not disturb another.
void buildFlightCameras(Scene& scene) {
    SceneObject* target = scene.find("Target");
    // A scene that already has a "Target" keeps it, and the camera chain is hung under that one.
    if (!target) target = scene.createObject("Target");
    // Target (on the craft) → pivot (panned) → arm (turned) → camera (set back, shaken).
    SceneObject* pivot = scene.createObject("CameraPivot", target);
    SceneObject* arm = scene.createObject("CameraArm", pivot);
    SceneObject* camObj = scene.createObject("Main Camera", arm);
    camObj->tag = "MainCamera";
    // The starting distance of 28 lies between the dolly limits set below, 6 and 4000.
    camObj->setLocalPosition({0, 0, -28.0f});
    Camera* cam = camObj->addComponent<Camera>();
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 1.0e9f;
    cam->fieldOfView = 60.0f;
    // All layers but the map's. Without this the map copies of the planets would appear in the
    // flight view.
    cam->cullingMask = ~(1u << kMapLayer);
    camObj->addComponent<CameraShake>()->shakeDuration = 0.05f;

    auto* control = arm->addComponent<ZelvarPlayerCamera>();
    control->yAngle = 8.0f;
    control->xAngle = 0.0f;
    control->rotSpeed = 200.0f;
    control->viewRange = 85.0f;
    // W/S and A/D fly the craft; the camera zooms by wheel, pinch and its buttons.
    control->keyboardMove = false;
    control->leftDragLook = true;
    control->wheelZoom = 1.5f;
    control->dolly = camObj;
    control->dollyMin = 6.0f;
    control->dollyMax = 4000.0f;
    // LoadRocket gets the pivot, not the camera, so switching that object affects the arm and the
    // camera under it as well.
    wireLoadRocketCameras(scene, pivot);
    buildMapView(scene);
}

// Builds the screen from top to bottom and hands the parts to LoadRocket at the end, when all of
// them exist. Without "Spacecrafts" the screen is still built, and the buttons that need the
// craft's components do nothing. Several parts are reached by child index, so the order in which
// children are made must be kept where a comment gives it.
void buildFlightHud(Scene& scene, SceneObject* canvas) {
    SceneObject* crafts = scene.find("Spacecrafts");
    LoadRocket* lr = crafts ? crafts->getComponent<LoadRocket>() : nullptr;
    RocketManagement* rm = crafts ? crafts->getComponent<RocketManagement>() : nullptr;
    if (crafts) {
        // Added only where missing, so a scene that already set these up does not get a second
        // copy running beside the first. This comes before the lookups below, which need
        // ManeuverBurn and WarpToNode to be there.
        if (!crafts->getComponent<TelemetryRecorder>()) crafts->addComponent<TelemetryRecorder>();
        if (!crafts->getComponent<FlightKeys>()) crafts->addComponent<FlightKeys>();
        if (!crafts->getComponent<ManeuverBurn>()) crafts->addComponent<ManeuverBurn>();
        if (!crafts->getComponent<WarpToNode>()) crafts->addComponent<WarpToNode>();
    }
    ManeuverBurn* burn = crafts ? crafts->getComponent<ManeuverBurn>() : nullptr;
    Ref<WarpToNode> warpToNode(crafts ? crafts->getComponent<WarpToNode>() : nullptr);
    Ref<LoadRocket> lrRef(lr);
    Ref<RocketManagement> rmRef(rm);

    // Child 0 of the canvas: the flight controller shows it while the camera is under water.
    ui::Image* under = DefaultControls::image(canvas, "Underwater", Rgba(0.02f, 0.18f, 0.32f, 0.55f));
    rt(under)->stretch();
    // The tint covers the whole canvas, so it must let presses through to the controls.
    under->raycastTarget = false;
    under->object()->setSiblingIndex(0);
    under->object()->setActive(false);

    // Under the controls: where the next node's burn points.
    SceneObject* burnMarkers = DefaultControls::element(canvas, "BurnMarkers")->object();
    rt(burnMarkers)->stretch();
    ui::Image* burnMark = at(DefaultControls::image(burnMarkers, "BurnMarker", Rgba::white()), kCentre, {0, 0}, {52, 52});
    burnMark->texture = burnIcon();
    burnMark->raycastTarget = false;
    // The mark alone starts hidden. BurnMarker sits on the parent, which stays active, so it can
    // go on running and show the mark when it is needed.
    burnMark->object()->setActive(false);
    burnMarkers->addComponent<BurnMarker>()->burn = burn;

    // Under the controls too: where the craft is heading, and where it came from.
    SceneObject* pathMarkers = DefaultControls::element(canvas, "FlightPathMarkers")->object();
    rt(pathMarkers)->stretch();
    // Prograde is made first and is child 0, retrograde child 1. FlightPathMarker below is handed
    // no reference to them, so keep the names and the order.
    for (bool prograde : {true, false}) {
        ui::Image* m = at(DefaultControls::image(pathMarkers, prograde ? "ProgradeMarker" : "RetrogradeMarker", Rgba::white()),
                          kCentre, {0, 0}, {44, 44});
        m->texture = pathIcon(prograde);
        m->raycastTarget = false;
        m->object()->setActive(false);
    }
    pathMarkers->addComponent<FlightPathMarker>();

    SceneObject* hud = DefaultControls::element(canvas, "FlightControls")->object();
    rt(hud)->stretch();

    // --- top left: pause, warp; top right: report ---
    ui::Button* pause = button(hud, "PauseButton", "II", kTopLeft, {kMargin, -kMargin}, {60, 60}, kDim, 24.0f, false);
    // The controller is looked up at the press and not now, so it may be created after this
    // screen. The listener keeps a reference to the scene, which must outlive the button.
    pause->onClick.addListener([&scene] {
        if (SceneObject* c = scene.find("SceneController"))
            if (auto* cs = c->getComponent<CallScene>()) cs->Pause();
    });
    // In the 250-unit panel the buttons cover 4 to 64 and 186 to 246, and the factor between them
    // 70 to 180.
    ui::Image* warp = at(DefaultControls::panel(hud, "WarpPanel", kDim), kTopLeft, {84, -kMargin}, {250, 60});
    ui::Button* warpDown = button(warp->object(), "WarpDown", "<<", kTopLeft, {4, -4}, {60, 52}, Rgba(1, 1, 1, 0.08f), 22, false);
    ui::Button* warpUp = button(warp->object(), "WarpUp", ">>", kTopRight, {-4, -4}, {60, 52}, Rgba(1, 1, 1, 0.08f), 22, false);
    ui::Text* warpText = at(label(warp->object(), "WarpFactor", "1x", 24, Rgba::white(), TextAnchor::MiddleCenter, false), kCentre,
                            {0, 0}, {110, 52});
    auto* drop = warp->object()->addComponent<DropNotDown>();
    // The first item matches the "1x" that the text starts with. The two buttons do not touch this
    // list; they ask RocketManagement for a step of -1 or 1.
    drop->Items = {"1x", "3x", "5x", "10x", "100x", "1000x"};
    drop->text = warpText;
    if (rm) rm->smD = drop;
    warpDown->onClick.addListener([rmRef] { callOn(rmRef, [](RocketManagement& r) { r.ChangeSimulationTime(-1); }); });
    warpUp->onClick.addListener([rmRef] { callOn(rmRef, [](RocketManagement& r) { r.ChangeSimulationTime(1); }); });
    ui::Button* toNode = button(hud, "WarpToNode", "Warp to node", kTopLeft, {84, -80}, {250, 44}, kDim, 19.0f);
    toNode->onClick.addListener([warpToNode] { callOn(warpToNode, [](WarpToNode& w) { w.Toggle(); }); });
    // Hidden until there is a reason to show it; ManeuverBurn receives it further down as
    // WarpButton.
    toNode->object()->setActive(false);
    // Measured from the right edge: the Map button takes up 12 to 132, so this one starts at 144
    // and leaves 12 between them.
    ui::Button* report = button(hud, "ReportButton", "Report", kTopRight, {-kMargin - 132, -kMargin}, {110, 60}, kDim, 20.0f);
    report->onClick.addListener([&scene] { FlightReport::Open(scene); });

    // Over the pause menu and the mission-failed window (whose canvas sorts 100 above this one).
    SceneObject* front = DefaultControls::canvas(scene, "FlightReportLink");
    front->getComponent<ui::Canvas>()->sortingOrder = 200;
    ui::Button* link = button(front, "FlightReportLinkButton", "Flight report", kTop, {0, -92}, {240, 54}, DefaultControls::kAccent, 21.0f);
    link->onClick.addListener([&scene] { FlightReport::Open(scene); });
    // The link starts hidden while its canvas stays active, so FlightReportButton on the canvas
    // can run and show it.
    link->object()->setActive(false);
    front->addComponent<FlightReportButton>()->button = link->object();

    // --- top centre: telemetry ---
    ui::Image* tele = at(DefaultControls::panel(hud, "Telemetry", kDim), kTop, {0, -kMargin}, {440, 150});
    SceneObject* t = tele->object();
    SceneObject* speedBox = at(DefaultControls::element(t, "SpeedBox"), kTopLeft, {10, -6}, {205, 52})->object();
    at(label(speedBox, "SpeedLabel", "Speed", 15, kLabel, TextAnchor::UpperLeft, true), kTopLeft, {0, 0}, {120, 18});
    ui::Text* speed = at(label(speedBox, "Speed", "0", 28, Rgba::white(), TextAnchor::LowerLeft, false), kBottomLeft, {0, 0}, {150, 34});
    at(label(speedBox, "SpeedUnit", "m/s", 18, kLabel, TextAnchor::LowerRight, false), kBottomRight, {0, 4}, {50, 24});
    SceneObject* altBox = at(DefaultControls::element(t, "AltitudeBox"), kTopRight, {-10, -6}, {205, 52})->object();
    // Child 0 the value, child 1 the unit: the controller writes both.
    ui::Text* altitude = at(label(altBox, "Altitude", "0", 28, Rgba::white(), TextAnchor::LowerLeft, false), kBottomLeft, {0, 0}, {150, 34});
    at(label(altBox, "AltitudeUnit", "m", 18, kLabel, TextAnchor::LowerRight, false), kBottomRight, {0, 4}, {50, 24});
    // Made last on purpose, although it stands at the top of the box: the value and the unit must
    // keep the indices 0 and 1.
    at(label(altBox, "AltitudeLabel", "Altitude", 15, kLabel, TextAnchor::UpperLeft, true), kTopLeft, {0, 0}, {120, 18});

    // Between them the pitch, so that a lean can be read in degrees.
    SceneObject* pitchBox = at(DefaultControls::element(t, "PitchBox"), kTop, {0, -60}, {200, 26})->object();
    // The caption is aligned right in the left half and the number left in the right half, so they
    // meet in the middle. Two boxes of 95 in 200 units leave 10 between them.
    at(label(pitchBox, "PitchLabel", "Pitch", 15, kLabel, TextAnchor::MiddleRight, true), kLeftMiddle, {0, 0}, {95, 24});
    ui::Text* pitch = at(label(pitchBox, "Pitch", "90\u00b0", 22, Rgba::white(), TextAnchor::MiddleLeft, false), kRightMiddle, {0, 0}, {95, 26});

    SceneObject* stats = at(DefaultControls::element(t, "OrbitStats"), kBottom, {0, 6}, {420, 56})->object();
    // The order of the table is the child order: periapsis 0, trajectory 1, apoapsis 2. The widths
    // 170, 56 and 170 in the 420-unit row leave two gaps of 12.
    const struct {
        const char* name;
        const char* caption;
        Vec2 anchor, pos;
    } boxes[] = {{"PeriapsisBox", "Periapsis", kBottomLeft, {0, 0}}, {"TrajectoryBox", "", kBottom, {0, 0}},
                 {"ApoapsisBox", "Apoapsis", kBottomRight, {0, 0}}};
    for (const auto& b : boxes) {
        // An empty caption marks the box that holds the trajectory picture. It is square and gets
        // an image in place of the two texts.
        const bool icon = b.caption[0] == 0;
        ui::Image* box = at(DefaultControls::panel(stats, b.name, Rgba(1, 1, 1, 0.07f)), b.anchor, b.pos, {icon ? 56.0f : 170.0f, 56});
        if (icon) {
            ui::Image* img = DefaultControls::image(box->object(), "Icon", Rgba::white());
            rt(img)->stretch(4, 4, 4, 4);
            continue;
        }
        // Child 0 the value the controller writes.
        at(label(box->object(), "Value", "", 22, Rgba::white(), TextAnchor::LowerCenter, false), kBottom, {0, 4}, {160, 30});
        at(label(box->object(), "Caption", b.caption, 14, kLabel, TextAnchor::UpperCenter, true), kTop, {0, -2}, {160, 18});
    }

    // Under the telemetry, while there is a node: its Δv to go, burn time and countdown.
    ui::Image* node = at(DefaultControls::panel(hud, "NodePanel", kDim), kTop, {0, -176}, {440, 36});
    ui::Text* nodeText = at(label(node->object(), "NodeBurnReadout", "", 18, Rgba(0.65f, 0.75f, 1, 1), TextAnchor::MiddleCenter, false),
                            kCentre, {0, 0}, {428, 32});
    node->object()->setActive(false);
    // The panel and the warp button were both hidden above. Without a ManeuverBurn nothing is
    // given charge of them here and they stay hidden.
    if (burn) {
        burn->Readout = nodeText;
        burn->Panel = node->object();
        burn->WarpButton = toNode->object();
    }

    // --- top right: map, fuel ---
    ui::Button* map = button(hud, "MapButton", "Map", kTopRight, {-kMargin, -kMargin}, {120, 60}, kDim, 22.0f);
    map->onClick.addListener([lrRef] { callOn(lrRef, [](LoadRocket& l) { l.ChangeViewMode(); }); });
    ui::Image* fuel = at(DefaultControls::panel(hud, "FuelGauge", kDim), kTopRight, {-kMargin, -84}, {240, 44});
    // The bar on the left, the text beside it: readable over a full bar and an empty one.
    ui::Image* fill = DefaultControls::image(fuel->object(), "Fill", Rgba::white());
    // The right inset of 96 keeps the bar off the text, which takes up the last 92 units (84 wide,
    // 8 from the edge). That leaves a bar 136 wide in the 240-unit panel.
    rt(fill)->stretch(8, 10, 96, 10);
    fill->fillMethod = ui::FillMethod::Horizontal;
    at(label(fuel->object(), "FuelText", "", 18, Rgba::white(), TextAnchor::MiddleRight, false), kRightMiddle, {-8, 0}, {84, 36});
    fuel->object()->setActive(false);

    // --- bottom left: throttle, engines, roll, pointing ---
    SceneObject* thr = at(DefaultControls::element(hud, "Throttle"), kBottomLeft, {kMargin + 8, 96}, {70, 330})->object();
    // The slider is put together by hand to stand upright: a track, a fill and a handle, with the
    // last two handed to it as fillRect and handleRect. They lie in inset areas of their own, so
    // their travel is measured inside those and not over the whole track.
    auto* slider = thr->addComponent<ui::Slider>();
    slider->direction = ui::Slider::Direction::BottomToTop;
    ui::Image* track = DefaultControls::panel(thr, "Background", kDim);
    rt(track)->stretch(12, 0, 12, 0);
    SceneObject* fillArea = DefaultControls::element(thr, "Fill Area")->object();
    rt(fillArea)->stretch(18, 14, 18, 14);
    ui::Image* thrFill = DefaultControls::panel(fillArea, "Fill", Rgba(0.95f, 0.55f, 0.15f, 1));
    // Both anchors lie on the bottom edge and the offsets are zero, so the fill starts with the
    // full width and no height.
    rt(thrFill)->anchorMin = {0, 0};
    rt(thrFill)->anchorMax = {1, 0};
    rt(thrFill)->setOffsets({0, 0}, {0, 0});
    SceneObject* slide = DefaultControls::element(thr, "Handle Slide Area")->object();
    // The handle is 26 high and reaches 13 past its centre, so the inset of 14 keeps it inside the
    // track at both ends.
    rt(slide)->stretch(0, 14, 0, 14);
    ui::Image* handle = DefaultControls::panel(slide, "Handle", DefaultControls::kLight);
    rt(handle)->anchorMin = {0, 0};
    rt(handle)->anchorMax = {1, 0};
    rt(handle)->sizeDelta = {0, 26};
    slider->fillRect = rt(thrFill);
    slider->handleRect = rt(handle);
    slider->targetGraphic = handle;
    // Labels over the scene get a backing: on the pad they sit over pale ground and sky.
    ui::Image* throttleTag = at(DefaultControls::panel(hud, "ThrottleLabelBacking", kDim), kBottomLeft, {kMargin, 436}, {86, 20});
    throttleTag->raycastTarget = false;
    at(label(throttleTag->object(), "ThrottleLabel", "Throttle", 15, kLabel, TextAnchor::MiddleCenter, true), kCentre, {0, 0}, {86, 20});

    ui::Toggle* engines = at(DefaultControls::toggle(hud, "EngineSwitch", "Engines"), kBottomLeft, {kMargin + 4, 24}, {170, 56});
    if (auto* l = engines->object()->find("Label")) l->tag = kTranslatable;
    // Starts switched on without telling any listener, so building the screen does not count as
    // the player switching the engines.
    engines->setIsOnWithoutNotify(true);
    {
        // A backing for the switch, like the labels': it sits over the pale ground on the pad.
        auto* backing = engines->object()->addComponent<ui::Image>();
        backing->color = kDim;
        backing->texture = DefaultControls::roundedTexture();
        // Sliced with the texture's own border width, so the rounded corners keep their shape
        // while the middle stretches to the size of the switch.
        backing->type = ui::ImageType::Sliced;
        const float b = DefaultControls::kRoundedBorder;
        backing->border = {b, b, b, b};
        backing->pixelsPerUnit = 1.0f;
        // The backing is only for reading; presses are left to the toggle's own graphics.
        backing->raycastTarget = false;
    }

    // The buttons are 78 wide and cover 108 to 186 and 194 to 272. Together that is the 164 units
    // used for the label above them and for the hold buttons.
    const struct {
        const char* name;
        const char* text;
        int dir;
        float x;
    } rolls[] = {{"RollLeft", "<", -1, 108}, {"RollRight", ">", 1, 194}};
    for (const auto& r : rolls) {
        ui::Image* b = at(DefaultControls::panel(hud, r.name, kDim), kBottomLeft, {r.x, 96}, {78, 78});
        at(label(b->object(), "Text", r.text, 30, Rgba::white(), TextAnchor::MiddleCenter, false), kCentre, {0, 0}, {70, 70});
        // The sign tells the two buttons apart: -1 for "<" and 1 for ">".
        b->object()->addComponent<YawButton>()->direction = r.dir;
    }
    ui::Image* rollTag = at(DefaultControls::panel(hud, "RollLabelBacking", kDim), kBottomLeft, {108, 176}, {164, 20});
    rollTag->raycastTarget = false;
    at(label(rollTag->object(), "RollLabel", "Roll", 15, kLabel, TextAnchor::MiddleCenter, true), kCentre, {0, 0}, {164, 20});
    // The three holds are stacked 62 apart, at 204, 266 and 328. With a height of 56 that leaves 6
    // between them.
    ui::Button* pro = button(hud, "Prograde", "Prograde", kBottomLeft, {108, 204}, {164, 56}, kDim, 19.0f);
    pro->onClick.addListener([lrRef] { callOn(lrRef, [](LoadRocket& l) { l.PointRocket(true); }); });
    ui::Button* retro = button(hud, "Retrograde", "Retrograde", kBottomLeft, {108, 266}, {164, 56}, kDim, 19.0f);
    retro->onClick.addListener([lrRef] { callOn(lrRef, [](LoadRocket& l) { l.PointRocket(false); }); });
    ui::Button* onNode = button(hud, "ManeuverHold", "Maneuver", kBottomLeft, {108, 328}, {164, 56}, kDim, 19.0f);
    onNode->onClick.addListener([lrRef] { callOn(lrRef, [](LoadRocket& l) { l.PointManeuver(); }); });
    // Given the buttons' own background images, so HoldLights overwrites their colour at each
    // update. A colour set on these buttons elsewhere would not last.
    auto* lights = hud->addComponent<HoldLights>();
    lights->rocket = lrRef;
    lights->prograde = pro->getComponent<ui::Image>();
    lights->retrograde = retro->getComponent<ui::Image>();
    lights->maneuver = onNode->getComponent<ui::Image>();

    // --- bottom right: staging over the stick ---
    // The knob's offset is the command parts' input, 128 units for full deflection.
    ui::Joystick* stick = at(DefaultControls::joystick(hud, "TorqueController"), kBottomRight, {-kMargin, 16}, {256, 256});
    // Half the stick's size of 256, so full deflection brings the knob's centre to the rim. Change
    // the two together.
    stick->radius = 128.0f;
    rt(stick->knob.get())->sizeDelta = {92, 92};
    // HandleInput gets the knob as its handle, and LoadRocket gets this component at the end as
    // RocketJoystick.
    auto* handleInput = stick->object()->addComponent<HandleInput>();
    handleInput->HandleTransform = stick->knob->object();
    // The stick ends 272 units from the bottom, so the button starts 12 above it. Its centre is
    // 140 from the right edge (30 + 110), the same as the stick's (12 + 128).
    ui::Image* stage = at(DefaultControls::panel(hud, "StageButton", kStageColor), kBottomRight, {-kMargin - 18, 284}, {220, 104});
    auto* stageButton = stage->object()->addComponent<ui::Button>();
    stageButton->targetGraphic = stage;
    // Children: 0 the caption, 1 the next stage's picture, 2 its count.
    at(label(stage->object(), "Caption", "Stage", 26, Rgba::white(), TextAnchor::MiddleLeft, true), kLeftMiddle, {14, 0}, {96, 40});
    ui::Image* pic = at(DefaultControls::image(stage->object(), "StagePicture", Rgba::white()), kCentre, {34, 0}, {76, 76});
    pic->raycastTarget = false;
    at(label(stage->object(), "StageCount", "", 26, Rgba::white(), TextAnchor::MiddleRight, false), kRightMiddle, {-12, 0}, {60, 40});
    stageButton->onClick.addListener([lrRef] { callOn(lrRef, [](LoadRocket& l) { l.StageRocket(); }); });
    // Starts hidden; LoadRocket receives it at the end as StageUI.
    stage->object()->setActive(false);

    // --- map view: on-screen apsis markers (periapsis child 0, apoapsis child 1) ---
    SceneObject* orbital = DefaultControls::element(canvas, "Zelvar_OrbitalUIElements")->object();
    rt(orbital)->stretch();
    SceneObject* markers = DefaultControls::element(orbital, "Markers")->object();
    rt(markers)->stretch();
    const struct {
        const char* name;
        const char* tag;
        Rgba color;
    } apsides[] = {{"PeriapsisMarker", "Pe", Rgba(0.4f, 0.9f, 1, 1)}, {"ApoapsisMarker", "Ap", Rgba(1, 0.75f, 0.3f, 1)}};
    // In each marker the tag is child 0 and the altitude text child 1. The altitude starts empty
    // and is to be filled in during flight.
    for (const auto& a : apsides) {
        ui::Image* dot = at(DefaultControls::disc(markers, a.name, a.color), kCentre, {0, 0}, {18, 18});
        dot->raycastTarget = false;
        at(label(dot->object(), "Tag", a.tag, 16, a.color, TextAnchor::LowerLeft, false), kCentre, {60, 16}, {110, 20});
        at(label(dot->object(), "Altitude", "", 16, Rgba::white(), TextAnchor::UpperLeft, false), kCentre, {60, -6}, {110, 20});
    }
    // Hiding the root takes both markers with it. LoadRocket gets this root, not the single
    // markers.
    orbital->setActive(false);

    // --- attitude guides around the craft ---
    SceneObject* guides = scene.createObject("RotationGuides");
    // The guides themselves are inactive while their parent stays active, so they can be shown one
    // at a time. GuideX is long in x; GuideY, in spite of its name, is long in z.
    meshObject(scene, guides, "GuideX", MeshBuilder::box({6, 0.4f, 0.4f}), glow({1, 0.8f, 0.2f, 1}))->setActive(false);
    meshObject(scene, guides, "GuideY", MeshBuilder::box({0.4f, 0.4f, 6}), glow({0.3f, 0.8f, 1, 1}))->setActive(false);
    for (size_t i = 0; i < 2; ++i) {
        // The bar reaches out to one side, so the (-1, 1, 1) scale shows the other.
        SceneObject* g = guides->child(i);
        // A bar is 6 long and its centre is moved out by 3.5, so it covers 0.5 to 6.5 on one side
        // of the craft. Centred on the origin it would look the same under the mirrored scale, and
        // the two directions could not be told apart.
        g->setLocalPosition(i == 0 ? Vec3(3.5f, 0, 0) : Vec3(0, 0, 3.5f));
    }

    // --- sounds ---
    SceneObject* sounds = scene.createObject("FlightSounds");
    // A sound manager already on the craft object is used again; one is added only if that object
    // exists and has none.
    RocketSoundEffectManager* sfx = crafts ? crafts->getComponent<RocketSoundEffectManager>() : nullptr;
    if (!sfx && crafts) sfx = crafts->addComponent<RocketSoundEffectManager>();
    // Makes one source under "FlightSounds" and returns a Ref to it. All go to the shared effects
    // mixer, so the effects volume governs them together.
    auto source = [&](const char* name, SoundEffect e, bool loop, float volume) {
        auto* s = scene.createObject(name, sounds)->addComponent<AudioSource>();
        s->clip = Synth::effect(e);
        s->loop = loop;
        s->volume = volume;
        s->outputMixer = SettingsManager::sharedEffectsMixer();
        // Loops start by themselves and play on at the volume of 0 they are given below, so a
        // sound is brought in by raising its volume alone. The single sounds wait to be played.
        if (loop) s->playOnAwake = true;
        return Ref<AudioSource>(s);
    };
    if (sfx) {
        sfx->WindSound = source("WindSound", SoundEffect::WindLoop, true, 0.0f);
        sfx->OceanSound = source("OceanSound", SoundEffect::OceanLoop, true, 0.0f);
        sfx->Engine1Sound = source("Engine1Sound", SoundEffect::EngineLoop, true, 0.0f);
        sfx->Engine2Sound = source("Engine2Sound", SoundEffect::SolidBoosterLoop, true, 0.0f);
        sfx->SplashSound = source("SplashSound", SoundEffect::Splash, false, 1.0f);
        sfx->BeepWarn = source("BeepWarn", SoundEffect::WarningBeep, false, 0.8f);
        sfx->SonicBoom = source("SonicBoomSound", SoundEffect::SonicBoom, false, 1.0f);
    }

    // Everything above works without a LoadRocket, so a scene that lacks one still gets its
    // screen; only the wiring below is left out.
    if (!lr) return;
    lr->Throttle = slider;
    lr->ThrottleOnOff = engines;
    lr->FuelInd = fuel->object();
    lr->Speed = speed;
    lr->Altitude = altitude;
    lr->Pitch = pitch;
    lr->OrbitStats = stats;
    // Drawn here once for the screen, so changing the icon in flight is a change of texture and
    // not a new drawing.
    lr->SuborbitalIcon = trajectoryIcon(Icon::Suborbital);
    lr->OrbitIcon = trajectoryIcon(Icon::Orbit);
    lr->EscapeIcon = trajectoryIcon(Icon::Escape);
    lr->LandedIcon = trajectoryIcon(Icon::Landed);
    lr->Zelvar_OrbitalUIElements = orbital;
    // Speed 25, size 6, life 2.5 s and 60 particles. Both colours carry an alpha, and the end
    // colour's 0 lets the smoke fade out. This is the one effect of the three that brings its own
    // sound.
    lr->Explosion = effectTemplate("Explosion", {1, 0.75f, 0.3f, 1}, {0.2f, 0.2f, 0.2f, 0}, 25, 6, 2.5f, 60, SoundEffect::Explosion, true);
    lr->Splash = effectTemplate("Splash", {0.85f, 0.92f, 1, 0.9f}, {1, 1, 1, 0}, 12, 2.5f, 1.8f, 40, SoundEffect::Splash, false);
    lr->SonicBoom = effectTemplate("SonicBoom", {1, 1, 1, 0.5f}, {1, 1, 1, 0}, 4, 5, 0.8f, 30, SoundEffect::SonicBoom, false);
    lr->RotationGuides = guides;
    lr->StageUI = stage->object();
    lr->RocketJoystick = handleInput;
    // The map root can be inactive, which a plain find might miss. It is found only if it exists
    // by now, so build the cameras first where they are the ones to create it.
    lr->MapPlanets = findObjectIncludingInactive(scene, "MapPlanets");
    // Covers the case where the cameras were built before LoadRocket was there to be wired. If
    // they come later, the pivot is not found here and buildFlightCameras sets it itself.
    if (SceneObject* pivot = scene.find("CameraPivot")) lr->NormalCamera = pivot;
}

} // namespace ZelvarG
