/*
 * Runs the flight screen around the focused craft: staging, view switching, attitude input, camera
 * shake, gauges and one-shot effects. update() handles the frame's work and ends by turning the
 * throttle controls into ThrottlePower, while fixedUpdate() refreshes the orbit read-outs through
 * FlightTelemetry. ViewMode belongs to the class rather than to an object, and the map and marker
 * components read it too. The Point methods set the pointing flags, and attitudeInput() drops them
 * on player input.
 */
#include "flightui/LoadRocket.h"

#include "assembly/PartsList.h"
#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/math/FloatText.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/CameraShake.h"
#include "flightui/FlightTelemetry.h"
#include "flightui/ManeuverBurn.h"
#include "flightui/RocketSoundEffectManager.h"
#include "partbehaviours/HandleInput.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/RocketGiro.h"
#include "partbehaviours/StageRule.h"
#include "partbehaviours/pipeManager.h"
#include "shell/TranslationManager.h"
#include "world/SpaceCraftLoading.h"

#include <cmath>

namespace ZelvarG {

using zelvar::Input;
using zelvar::KeyCode;
using zelvar::Quat;
using zelvar::SceneObject;
using zelvar::Vec2;
using zelvar::Vec3;
namespace ui = zelvar::ui;

namespace {

constexpr zelvar::Rgba kLowFuel{0.9098f, 0.0666f, 0.1372f, 1.0f};

void setActive(SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

CameraShake* mainCameraShake() {
    zelvar::Camera* cam = zelvar::Camera::main();
    return cam ? cam->getComponent<CameraShake>() : nullptr;
}

// Power the craft's engines delivered in the last physics step, 0.1 per engine at most.
float enginePowerSum(const SceneObject& craft) {
    float s = 0.0f;
    for (const SceneObject* part : craft.children())
        if (const auto* e = part->getComponent<RocketEngine>()) s += e->totalPower;
    return s;
}

// Without a main camera the distance is 0, which gives the effects below full volume.
float distanceFromMainCamera(Vec3 pos) {
    zelvar::Camera* cam = zelvar::Camera::main();
    return cam ? Vec3::distance(cam->object()->position(), pos) : 0.0f;
}

} // namespace

// Moves the shake one hundredth of the way towards s per call: from 10 with s = 0 it goes to 9.9,
// then 9.801. Because s is clamped to 0..1, steady thrust and drag settle at 1 or less.
float LoadRocket::ShakeStep(float shakeAmount, float s) {
    return (zelvar::MathUtil::clamp(s, 0.0f, 1.0f) + shakeAmount * 99.0f) / 100.0f;
}

void LoadRocket::start() {
    applyViewMode();
    FindNextStage();
}

// Works out the next stage and redraws its picture and count. It runs at the start, after a stage
// fires and when the focused craft changes; without a craft the old stage stays as it was.
void LoadRocket::FindNextStage() {
    SceneObject* craft = RocketManagement::RocketFocused.get();
    if (!craft) return;
    // Recorded before the search, so update() doesn't repeat it for this craft even when no stage
    // is found.
    stagedCraft_ = craft;
    stageParts.clear();
    const StageRule::Stage next = StageRule::NextStage(*craft);
    const std::string& name = next.name;
    for (SceneObject* p : next.parts) stageParts.emplace_back(p);

    int index = 0;
    const SceneObject* loaderObject = scene()->find("SpaceCraftLoadingSystem");
    const SpaceCraftLoading* loader = loaderObject ? loaderObject->getComponent<SpaceCraftLoading>() : nullptr;
    const PartsList* catalogue = loader ? loader->PartsPrefab.get() : nullptr;
    if (catalogue) {
        // The last template of that name; 0 when none is.
        for (size_t i = 0; i < catalogue->Parts.size(); ++i)
            if (catalogue->Parts[i] && catalogue->Parts[i]->name == name) index = int(i);
    }
    SceneObject* stageUi = StageUI.get();
    if (!stageUi) return;
    if (SceneObject* pic = stageUi->child(1))
        if (auto* img = pic->getComponent<ui::Image>())
            if (catalogue && size_t(index) < catalogue->PartsSprites.size()) img->texture = catalogue->sprite(size_t(index));
    if (SceneObject* label = stageUi->child(2))
        if (auto* t = label->getComponent<ui::Text>()) t->text = std::to_string(stageParts.size()) + "x";
    setActive(stageUi, !stageParts.empty());
}

void LoadRocket::StageRocket() {
    if (stageParts.empty()) return;
    zelvar::Device::vibrate(50, 25);
    ++stagesFired;
    for (const auto& ref : stageParts) {
        SceneObject* part = ref.get();
        // The part may have been destroyed since the stage was worked out.
        if (!part) continue;
        if (VABMode* v = part->getComponent<VABMode>()) {
            v->ActivationClick = true;
            v->neverActivated = false;
        }
    }
    // Has to follow the loop, so that the search sees the fired parts with their flags set.
    FindNextStage();
}

void LoadRocket::ChangeViewMode() {
    ViewMode = ViewMode == ViewModes::Rocket ? ViewModes::Map : ViewModes::Rocket;
    applyViewMode();
}

// Brings the map objects and the normal camera in line with ViewMode; changing ViewMode without
// this call would leave them on the old view.
void LoadRocket::applyViewMode() {
    const bool map = ViewMode == ViewModes::Map;
    setActive(MapPlanets.get(), map);
    setActive(Zelvar_OrbitalUIElements.get(), map);
    setActive(NormalCamera.get(), !map);
}

void LoadRocket::PointRocket(bool direction) {
    PointingRocket = true;
    PointingRocketDirection = direction;
    PointingManeuver = false;
}

void LoadRocket::PointManeuver() {
    const ManeuverBurn* b = getComponent<ManeuverBurn>();
    // Returns before touching the flags, so asking without a node keeps a prograde hold alive.
    if (!b || !b->hasNode) return;
    PointingRocket = true;
    PointingManeuver = true;
}

// Player input wins over a hold: a moved stick or a roll drops both pointing flags and is written
// to the gyro values. While a hold runs without input those values are left alone; with neither,
// zeros are written, which ends the last command.
void LoadRocket::attitudeInput(SceneObject* craft, PartGravity* g) {
    const Vec2 torque = RocketJoystick ? RocketJoystick->Torque : Vec2();
    const float yaw = float(RocketGiro::yaw);
    // YawGyro still has the last command here, so the frame after a roll is let go enters this
    // branch once more and writes 0.
    if (torque.magnitude() != 0.0f || YawGyro != 0.0f || yaw != 0.0f) {
        PointingRocket = false;
        PointingManeuver = false;
        JoystickGyro = torque;
        YawGyro = yaw;
    } else if (!PointingRocket) {
        JoystickGyro = torque;
        YawGyro = yaw;
    }
    SceneObject* guides = RotationGuides.get();
    if (!craft || !guides) return;
    if (SceneObject* gx = guides->child(0)) {
        // Stick values up to 0.2 show no guide; the direction is shown by mirroring it along x.
        setActive(gx, std::fabs(torque.x) > 0.2f);
        gx->setLocalScale(torque.x > 0.0f ? Vec3(1, 1, 1) : Vec3(-1, 1, 1));
    }
    if (SceneObject* gy = guides->child(1)) {
        setActive(gy, std::fabs(torque.y) > 0.2f);
        gy->setLocalScale(torque.y > 0.0f ? Vec3(-1, 1, 1) : Vec3(1, 1, 1));
    }
    guides->setPositionAndRotation(craft->position(), craft->rotation());
    // A height of 20 gives a scale of 1, so a craft of 50 gets guides 2.5 times as large.
    const float s = g ? g->spacecraftHeight / 20.0f : 1.0f;
    guides->setLocalScale(Vec3(s, s, s));
}

void LoadRocket::cameraShake(SceneObject* craft, PartGravity* g) {
    // In the map view the shake amount keeps its last value and carries on from there.
    if (ViewMode != ViewModes::Rocket) return;
    CameraShake* shake = mainCameraShake();
    if (!shake) return;
    float s = 0.0f;
    if (craft) {
        s = enginePowerSum(*craft);
        // A drag of 20000 adds 0.2, so with three engines at 0.1 the total is 0.5. Without a craft
        // s stays 0 and the shake fades.
        if (g) s += g->Drag.magnitude() / 100000.0f;
    }
    shake->shakeAmount = ShakeStep(shake->shakeAmount, s);
}

void LoadRocket::placeTarget(SceneObject& craft, PartGravity& g) {
    SceneObject* target = scene()->find("Target");
    if (!target) return;
    const Vec3 com = g.rb ? g.rb->worldCenterOfMass() : craft.position();
    target->setPosition(com);
    if (SceneObject* planet = g.NearestPlanet.get())
        target->setRotation(Quat::lookRotation(planet->position() - com, Vec3::zero()));
    // The target faces the planet at this point; taking 90 off turns a pitch of 90 into 0, and the
    // roll is cleared.
    const Vec3 e = target->eulerAngles();
    target->setEulerAngles(Vec3(e.x - 90.0f, e.y, 0.0f));
}

void LoadRocket::fuelGauge(SceneObject& craft) {
    SceneObject* gauge = FuelInd.get();
    if (!gauge) return;
    float fuel = 0.0f, capacity = 0.0f;
    for (SceneObject* part : craft.children()) {
        const pipeManager* tank = part->getComponent<pipeManager>();
        const VABMode* v = part->getComponent<VABMode>();
        if (!tank || !v || !tank->typeOfTank) continue;
        const float f = v->actualMass - v->Mass;
        // Fuel left is the mass above the part's own Mass. A tank still full is left out of both
        // sums: a full tank of 100 beside one holding 40 of 80 reads 50%, not 78%.
        if (f < tank->initialMass) {
            fuel += f;
            capacity += tank->initialMass;
        }
    }
    // Reached when no tank counted, because none is fitted or none has been drawn on; leaving here
    // also avoids dividing 0 by 0.
    if (capacity == 0.0f) {
        setActive(gauge, false);
        return;
    }
    setActive(gauge, true);
    const float r = fuel / capacity;
    ui::Image* fill = gauge->child(0) ? gauge->child(0)->getComponent<ui::Image>() : nullptr;
    ui::Text* text = gauge->child(1) ? gauge->child(1)->getComponent<ui::Text>() : nullptr;
    std::string label;
    if (r < 0.001f) {
        // The fill still holds the ratio of the previous update, so the warning sounds when the
        // fuel runs out and doesn't repeat while it stays out. This test must come before the fill
        // is written below.
        if (fill && fill->fillAmount >= 0.001f) {
            const auto* sounds = getComponent<RocketSoundEffectManager>();
            if (sounds && sounds->BeepWarn) sounds->BeepWarn->play();
        }
        label = TranslationManager::Translate("Out of fuel");
    } else {
        label = std::to_string(zelvar::MathUtil::roundToInt(r * 100.0f)) + "%";
    }
    if (text) text->text = label;
    if (fill) {
        fill->fillAmount = r;
        fill->color = r < 0.2f ? kLowFuel : zelvar::Rgba(1, 1, 1, 1);
    }
}

void LoadRocket::keyboard() {
    ui::Slider* throttle = Throttle.get();
    if (!throttle) return;
    float v = throttle->value();
    // Steps of 0.01 per frame take the throttle from 0 to full in about 100 frames. X is tested
    // last and wins over the other keys.
    if (Input::getKey(KeyCode::LeftShift)) v += 0.01f;
    if (Input::getKey(KeyCode::LeftControl)) v -= 0.01f;
    if (Input::getKey(KeyCode::Z)) v = 1.0f;
    if (Input::getKey(KeyCode::X)) v = 0.0f;
    // With no key held nothing is written, so a value set on the slider itself stands.
    if (v != throttle->value()) throttle->setValue(v);
}

void LoadRocket::underwaterOverlay() {
    const zelvar::Scene* s = scene();
    SceneObject* uiRoot = s->find("UI");
    SceneObject* overlay = uiRoot ? uiRoot->child(0) : nullptr;
    if (!overlay) return;
    bool under = false;
    const SceneObject* earth = s->find("Earth");
    const gravity* body = earth ? earth->getComponent<gravity>() : nullptr;
    zelvar::Camera* cam = zelvar::Camera::main();
    // The ocean is a sphere around the object named Earth, so the camera's distance from its
    // centre decides. The test is skipped while MapPlanets is found in the scene.
    if (!s->find("MapPlanets") && body && cam)
        under = Vec3::distance(cam->object()->position(), earth->position()) <= body->OceanRadius;
    setActive(overlay, under);
}

void LoadRocket::update() {
    SceneObject* craft = RocketManagement::RocketFocused.get();
    PartGravity* g = craft ? craft->getComponent<PartGravity>() : nullptr;

    // A craft loaded after the first frame, or another craft taken over, has its own stages.
    if (craft && !(stagedCraft_ == craft)) FindNextStage();

    underwaterOverlay();
    attitudeInput(craft, g);
    cameraShake(craft, g);
    if (craft) {
        if (g) placeTarget(*craft, *g);
        fuelGauge(*craft);
    }
    // Comes before ThrottlePower, so a key's change to the slider counts in the same frame. A
    // missing slider counts as 0 and a missing switch as off.
    keyboard();
    ThrottlePower = PowerFromThrottle(Throttle ? Throttle->value() : 0.0f, ThrottleOnOff ? ThrottleOnOff->isOn() : false);
}

void LoadRocket::fixedUpdate() { telemetry(); }

void LoadRocket::telemetry() {
    SceneObject* stats = OrbitStats.get();
    SceneObject* craft = RocketManagement::RocketFocused.get();
    SceneObject* peBox = stats ? stats->child(0) : nullptr;
    SceneObject* iconBox = stats ? stats->child(1) : nullptr;
    SceneObject* apBox = stats ? stats->child(2) : nullptr;
    auto boxText = [](SceneObject* box) -> ui::Text* {
        return box && box->child(0) ? box->child(0)->getComponent<ui::Text>() : nullptr;
    };
    if (!craft) {
        setActive(apBox, false);
        setActive(iconBox, false);
        // The periapsis box doubles as the message box once the craft is lost; speed and altitude
        // keep their last text.
        setActive(peBox, true);
        if (ui::Text* t = boxText(peBox)) t->text = TranslationManager::Translate("Crashed");
        return;
    }
    const PartGravity* g = craft->getComponent<PartGravity>();
    const SceneObject* planetObject = g ? g->NearestPlanet.get() : nullptr;
    const gravity* planet = g ? g->nearestBody() : nullptr;
    // Without a nearest body there is nothing to measure against, and the last texts stay.
    if (!planetObject || !planet) return;

    const FlightTelemetry::Readout r =
        FlightTelemetry::Compute(g->totalVelocity.magnitude(), g->Altitude, g->OE, planet->Radius, planetObject->name);
    if (Speed) Speed->text = r.speed;
    if (Altitude) {
        Altitude->text = r.altitude;
        if (SceneObject* parent = Altitude->object()->parent())
            if (SceneObject* unit = parent->child(1))
                if (auto* t = unit->getComponent<ui::Text>()) t->text = r.altitudeUnit;
    }
    if (Pitch)
        Pitch->text = FlightTelemetry::PitchText(FlightTelemetry::Pitch(craft->up(), craft->position() - planetObject->position()));
    if (ui::Text* t = boxText(apBox)) t->text = r.apoapsis;
    // The landed text is built here instead of taken from the read-out, because Compute() writes
    // it untranslated.
    if (ui::Text* t = boxText(peBox))
        t->text = r.icon == FlightTelemetry::Trajectory::Landed ? TranslationManager::Translate("Landed on ") + planetObject->name
                                                                 : r.periapsis;
    setActive(apBox, r.apoapsisShown);
    setActive(peBox, r.periapsisShown);
    setActive(iconBox, true);
    if (iconBox && iconBox->child(0))
        if (auto* img = iconBox->child(0)->getComponent<ui::Image>()) {
            switch (r.icon) {
            case FlightTelemetry::Trajectory::Suborbital: img->texture = SuborbitalIcon; break;
            case FlightTelemetry::Trajectory::Orbit: img->texture = OrbitIcon; break;
            case FlightTelemetry::Trajectory::Escape: img->texture = EscapeIcon; break;
            case FlightTelemetry::Trajectory::Landed: img->texture = LandedIcon; break;
            }
        }
}

void LoadRocket::SpawnExplosion(Vec3 pos, float, float) {
    SceneObject* effects = scene()->find("Zelvar_Effects");
    SceneObject* holder = effects ? effects->child(0) : nullptr;
    if (!holder || !Explosion) return;
    // With more than ten effects under the holder the new one is dropped together with its sound
    // and shake, so a large breakup can't pile them up without limit.
    if (holder->childCount() > 10) return;
    SceneObject* boom = scene()->instantiate(*Explosion, holder, pos, Quat::identity());
    // Volume falls in a straight line with distance: full at the camera, 0.75 at 50, silent from
    // 200 on.
    if (auto* src = boom->getComponentInChildren<zelvar::AudioSource>())
        src->volume = std::max(0.0f, 1.0f - distanceFromMainCamera(pos) / 200.0f);
    // Far above the 1 at which engines and drag settle, so the jolt stands out and then dies away
    // through ShakeStep().
    if (CameraShake* shake = mainCameraShake()) shake->shakeAmount = 10.0f;
}

void LoadRocket::SpawnSplash(Vec3 pos, Vec3 rot, float) {
    SceneObject* effects = scene()->find("Zelvar_Effects");
    SceneObject* holder = effects ? effects->child(1) : nullptr;
    if (holder && Splash) scene()->instantiate(*Splash, holder, pos, Quat::lookRotation(rot, Vec3::forward()));
    // The sound plays even when the visual effect couldn't be placed. Its source is reused, so the
    // volume is set for this distance before playing.
    auto* sounds = getComponent<RocketSoundEffectManager>();
    if (sounds && sounds->SplashSound) {
        sounds->SplashSound->volume = std::max(0.0f, 1.0f - distanceFromMainCamera(pos) / 200.0f);
        sounds->SplashSound->play();
    }
}

void LoadRocket::SpawnSonicBoom(Vec3 pos, Vec3 rot, float) {
    SceneObject* craft = RocketManagement::RocketFocused.get();
    SceneObject* firstPart = craft ? craft->child(0) : nullptr;
    // Made a child of the craft's first part, so the effect is tied to the craft rather than to a
    // fixed holder. Its sound isn't scaled by distance here.
    if (firstPart && SonicBoom) scene()->instantiate(*SonicBoom, firstPart, pos, Quat::lookRotation(rot, Vec3::forward()));
    auto* sounds = getComponent<RocketSoundEffectManager>();
    if (sounds && sounds->SonicBoom) sounds->SonicBoom->play();
}

} // namespace ZelvarG
