/*
 * Tilts the gimbal node by the attitude input while vectoring is on. start resolves the node and
 * the input sources, the latter only outside the building mode. update then settles whether
 * vectoring is on, from the engine if there is one and otherwise from activation requests, and
 * calls EngineVectoring only for the focused craft.
 */
#include "partbehaviours/Gimbal.h"

#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "flight/RocketManagement.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/HandleInput.h"
#include "partbehaviours/RocketEngine.h"
#include "shell/CallScene.h"

namespace ZelvarG {

using namespace zelvar;

Gimbal::~Gimbal() = default;

void Gimbal::start() {
    vab = getComponent<VABMode>();
    // A node that is already set is kept; the engine's own node and then the part are fallbacks.
    if (!node) {
        const RocketEngine* engine = getComponent<RocketEngine>();
        node = engine && engine->Gimbal ? engine->Gimbal : object()->ref();
    }
    if (!CallScene::VABMode) {
        if (SceneObject* o = scene()->find("TorqueController")) Handle = o->getComponent<HandleInput>();
        if (SceneObject* o = scene()->find("Spacecrafts")) controller_ = o->getComponent<LoadRocket>();
    }
}

void Gimbal::EngineVectoring() {
    SceneObject* n = node.get();
    if (!n) return;
    // Without an on-screen "TorqueController" the stick the flight controller reads steers it.
    Vec2 torque;
    if (const HandleInput* h = Handle.get()) {
        torque = h->Torque;
    } else if (const LoadRocket* c = controller_.get()) {
        torque = c->JoystickGyro;
    } else {
        return;
    }
    const float a = torque.x * kRange;
    const float b = torque.y * kRange;
    const Vec3 target{a, 0.0f, b};
    // Angles read back lie in [0, 360); compare the short way round.
    const Vec3 now = n->localEulerAngles();
    // A node at -13 degrees can read back as 347. Plain subtraction would give a difference of
    // 360, while deltaAngle gives 0.
    const Vec3 diff{MathUtil::deltaAngle(now.x, a), MathUtil::deltaAngle(now.y, 0.0f), MathUtil::deltaAngle(now.z, b)};
    // The sound needs both a strong input and a jump of over 10 degrees, so holding the stick
    // still does not restart it.
    if (torque.magnitude() > 0.7f && diff.magnitude() > 10.0f)
        if (auto* s = getComponent<AudioSource>(); s && !s->isPlaying()) s->play();
    n->setLocalEulerAngles(target);
    if (SceneObject* st = StaticParts.get()) st->setLocalEulerAngles(-target);
}

RocketEngine* Gimbal::engine() {
    const std::size_t count = object()->components().size();
    RocketEngine* e = engine_.get();
    // Searches again when the component count changes, or when an engine found earlier is gone or
    // about to be destroyed. The initial SIZE_MAX matches no real count, which forces the first
    // search. A part without an engine is remembered too and costs no search per frame.
    if (count != engineSearchedAmong_ || (foundEngine_ && (!e || e->destroyPending()))) {
        e = getComponent<RocketEngine>();
        engine_ = e;
        engineSearchedAmong_ = count;
        foundEngine_ = e != nullptr;
    }
    return e;
}

void Gimbal::update() {
    // On an engine the one activation request starts the engine; vectoring follows the engine
    // rather than competing with it for the request.
    if (const RocketEngine* engine = this->engine()) {
        opened = engine->EngineOn;
    } else if (VABMode* v = vab.get(); v && v->ActivationClick) {
        opened = !opened;
        v->Activated = opened;
        v->ActivationClick = false;
    }
    if (CallScene::VABMode || !opened) return;
    SceneObject* craft = object()->parent();
    if (craft && RocketManagement::RocketFocused.get() == craft) EngineVectoring();
}

} // namespace ZelvarG
