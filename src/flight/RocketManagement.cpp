#include "flight/RocketManagement.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "flight/KeplerMath.h"
#include "flight/PartGravity.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "shell/CallScene.h"
#include "shell/DropNotDown.h"

#include <cmath>

namespace ZelvarG {

using zelvar::DVec3;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

/// Live and not on its way out.
SceneObject* live(const zelvar::Ref<SceneObject>& r) {
    SceneObject* o = r.get();
    return o && !o->destroyPending() ? o : nullptr;
}

ZelvarG::Universe* universeOf(const zelvar::Ref<SceneObject>& u) { return u ? u->getComponent<ZelvarG::Universe>() : nullptr; }


/// Moves the universe object by `delta`: through its double-precision place when it has one.
void moveUniverse(SceneObject& universe, DVec3 delta) {
    if (auto* u = universe.getComponent<Universe>())
        u->move(delta);
    else
        universe.setPosition(universe.position() + delta.toVec3());
}

} // namespace

void RocketManagement::awake() {
    if (SceneObject* u = scene()->find("Zelvar_Universe")) Universe = u->ref();
}

bool RocketManagement::AllowChangeInSimulationTime() const {
    SceneObject* f = live(RocketFocused);
    if (!f) return false;
    const auto* g = f->getComponent<PartGravity>();
    const gravity* body = g ? g->nearestBody() : nullptr;
    if (!body) return false;
    // Without an atmosphere the only floor is the ground: a craft standing on it would sink
    // through under warp (the rigid body is frozen then) and be lost.
    const float floor = body->HasAtmosphere ? body->AtmosphereHeight : std::max(body->AtmosphereHeight, 1000.0f);
    return g->Altitude > floor;
}

void RocketManagement::ChangeSimulationTime(int add) {
    DropNotDown* selector = smD.get();
    if (selector && AllowChangeInSimulationTime()) selector->InAdd(add);
    const int index = selector ? selector->value : 0;
    if (index >= 0 && index < 6) actualSimulationTime = kWarpSteps[index];
}

bool RocketManagement::SetWarpStep(int index) {
    if (index < 0 || index >= 6) return false;
    if (index > 0 && !AllowChangeInSimulationTime()) return false;
    if (DropNotDown* selector = smD.get()) selector->value = index;
    actualSimulationTime = kWarpSteps[index];
    return true;
}

int RocketManagement::WarpStep() const {
    const DropNotDown* selector = smD.get();
    return selector ? selector->value : 0;
}

void RocketManagement::update() {
    SceneObject* focused = live(RocketFocused);
    if (!focused) return;
    if (!AllowChangeInSimulationTime()) {
        if (DropNotDown* selector = smD.get()) selector->value = 0;
        actualSimulationTime = 1.0f;
    }
    if (CallScene::GamePaused) {
        SimulationTime = 0.0f;
    } else if (SimulationTime != actualSimulationTime) {
        SimulationTime = actualSimulationTime;
        for (SceneObject* child : object()->children())
            if (auto* g = child->getComponent<PartGravity>()) g->VelocityAdjust();
    }
    if (auto* u = universeOf(Universe))
        if (const auto* g = focused->getComponent<PartGravity>(); g && g->NearestPlanet) u->setAnchor(g->NearestPlanet.get());
}

void RocketManagement::fixedUpdate() {
    SceneObject* focused = live(RocketFocused);
    if (!focused) return;
    auto* g = focused->getComponent<PartGravity>();
    if (!g) return;
    if (SimulationTime <= 10.0f || !g->stableOrbitLastFrame)
        normalStep(*focused, *g);
    else
        stableOrbitStep(*focused, *g);
}

void RocketManagement::normalStep(SceneObject& focused, PartGravity& g) {
    SceneObject* universe = Universe.get();
    const Vec3 p = focused.position();
    Vec3 s;
    for (int i = 0; i < 3; ++i) s[i] = (p[i] >= Threshold || p[i] <= -Threshold) ? p[i] : 0.0f;

    const double step = double(zelvar::Time::fixedDeltaTime) * double(SimulationTime);
    const Vec3 fixF = g.fixVelocity;
    const DVec3 shift = -(DVec3(s) + DVec3(fixF) * step);
    if (universe && (shift.x != 0 || shift.y != 0 || shift.z != 0)) moveUniverse(*universe, shift);
    if (s != Vec3()) focused.setPosition(p - s);
    // Integrated motion leaves every analytic coast behind.
    g.coast.end();
    for (SceneObject* child : object()->children()) {
        if (child == &focused) continue;
        auto* o = child->getComponent<PartGravity>();
        if (o) o->coast.end();
        const Vec3 fixO = o ? o->fixVelocity : Vec3();
        child->setPosition(child->position() - s - (fixF - fixO) * float(step));
    }
    if (zelvar::Log::enabled(zelvar::LogLevel::Trace)) zelvar::Log::trace("RocketFocused ", focused.name);
}

void RocketManagement::stableOrbitStep(SceneObject& focused, PartGravity& g) {
    SceneObject* universe = Universe.get();
    const float dt = zelvar::Time::fixedDeltaTime;
    const float W = SimulationTime;
    const gravity* body = g.nearestBody();
    if (!body) return;

    // Where every other craft's planet is before this step, to carry the crafts that cannot be
    // moved along an orbit with their planet.
    struct Other {
        SceneObject* craft;
        PartGravity* g;
        Vec3 planetBefore;
        /// From its planet's centre before this step, in double [m].
        DVec3 from;
    };
    std::vector<Other> others;
    for (SceneObject* child : object()->children()) {
        if (child == &focused) continue;
        auto* o = child->getComponent<PartGravity>();
        others.push_back({child, o, o && o->NearestPlanet ? o->NearestPlanet->position() : Vec3(), DVec3()});
    }

    const Vec3 pf = focused.position();
    if (universe) moveUniverse(*universe, -DVec3(pf));
    for (auto& o : others) o.craft->setPosition(o.craft->position() - pf);
    for (auto& o : others) o.planetBefore -= pf;
    focused.setPosition(Vec3());

    const double step = double(dt) * double(W);
    auto* un = universe ? universe->getComponent<ZelvarG::Universe>() : nullptr;
    // Where a body's centre is, in double when the universe keeps it so: a float centre would
    // start a coast half a metre off and the orbit it follows tens of metres a day off.
    auto centreOf = [un](const gravity& b) { return un ? un->worldPosition(b) : DVec3(b.object()->position()); };
    for (auto& o : others)
        if (const gravity* hb = o.g ? o.g->nearestBody() : nullptr) o.from = DVec3(o.craft->position()) - centreOf(*hb);
    const double mu = double(body->M) * double(KeplerMath::G);
    if (!g.coast.active() || g.coast.body() != g.NearestPlanet->name)
        g.coast.begin(g.NearestPlanet->name, mu, -centreOf(*body), g.velocityD(), g.OE);
    g.coast.advance(step);
    const float E = g.coast.eccentricAnomaly();
    g.OEAfterTime.EccentricAnomaly = E;
    const DVec3 o = g.coast.position();

    // The planet's centre goes to −o, computed in double so that the craft sits at o without
    // the rounding of the planet's float position.
    if (universe) {
        if (un) {
            un->move(-(o + un->worldPosition(*body)));
        } else {
            moveUniverse(*universe, -(o + DVec3(g.NearestPlanet->position())));
        }
    }

    for (auto& other : others) {
        PartGravity* h = other.g;
        const gravity* hb = h ? h->nearestBody() : nullptr;
        if (!hb) continue;
        const Vec3 planetNow = h->NearestPlanet->position();
        if (h->OE.Eccentricity < 0.9f && h->OE.ReferencePlanet == h->NearestPlanet->name) {
            const DVec3 centre = centreOf(*hb);
            if (!h->coast.active() || h->coast.body() != h->NearestPlanet->name)
                h->coast.begin(h->NearestPlanet->name, double(hb->M) * double(KeplerMath::G), other.from, h->velocityD(),
                               h->OE);
            h->coast.advance(step);
            const float Eh = h->coast.eccentricAnomaly();
            h->OEAfterTime.EccentricAnomaly = Eh;
            other.craft->setPosition((centre + h->coast.position()).toVec3());
            h->OE.EccentricAnomaly = Eh;
        } else {
            h->coast.end();
            // Open or nearly open paths are not followed analytically: the craft goes on with its
            // own velocity, carried along with its planet.
            other.craft->setPosition(other.craft->position() + (planetNow - other.planetBefore) + h->fixVelocity * (dt * W));
        }
    }

    const gravity* ref = body;
    if (g.OE.ReferencePlanet != g.NearestPlanet->name)
        for (SceneObject* p : scene()->findAllWithTag("Planet"))
            if (p->name == g.OE.ReferencePlanet)
                if (const auto* pg = p->getComponent<gravity>()) ref = pg;
    // The velocity of the place the craft is now at, from the coast around the elements' body.
    if (ref == body)
        g.setFixVelocityD(g.coast.velocity());
    else
        g.fixVelocity = KeplerMath::VelocityFromOrbitalElements(g.OE, ref->M * KeplerMath::G);
    g.OE.EccentricAnomaly = E;
}

} // namespace ZelvarG
