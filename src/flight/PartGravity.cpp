#include "flight/PartGravity.h"

#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "flight/KeplerMath.h"
#include "flight/RocketManagement.h"
#include "flight/Universe.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "shell/CallScene.h"

#include <cmath>
#include <limits>

namespace ZelvarG {

using zelvar::RigidBody;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

Vec3 keplerFrame(Vec3 v) { return {v.x, v.z, v.y}; }

gravity* bodyNamed(const zelvar::Scene& scene, const std::string& name) {
    for (SceneObject* p : scene.findAllWithTag("Planet"))
        if (p->name == name)
            if (auto* g = p->getComponent<gravity>()) return g;
    return nullptr;
}

} // namespace

PartGravity::~PartGravity() = default;

gravity* PartGravity::nearestBody() const { return NearestPlanet ? NearestPlanet->getComponent<gravity>() : nullptr; }

zelvar::DVec3 PartGravity::velocityD() const {
    const Vec3 f = fixVelocity;
    const bool own = f.x == fixSeen_.x && f.y == fixSeen_.y && f.z == fixSeen_.z;
    const RigidBody* body = rb.get();
    return (own ? fixD_ : zelvar::DVec3(f)) + zelvar::DVec3(body ? body->velocity() : Vec3());
}

void PartGravity::start() {
    if (auto* body = object()->getComponent<RigidBody>()) rb = zelvar::Ref<RigidBody>(body);
    Planets.clear();
    for (SceneObject* p : scene()->findAllWithTag("Planet")) Planets.push_back(p->ref());
    // The creator hands over the initial velocity in fixVelocity; without it here the first
    // frame would see a jump from rest to that speed and a craft made in flight near the ground
    // (separated debris) would count as crashed.
    totalVelocity = fixVelocity + (rb ? rb->velocity() : Vec3());
    lastVelocity = totalVelocity;
    findNearestPlanet();
    if (NearestPlanet) {
        measureDistance();
        gravityStep();
    }
    UpdateReentryMaterial();
    AdjustPosition();
}

void PartGravity::update() {
    lastVelocity = totalVelocity;
    findNearestPlanet();
    VelocityAdjust();
    crashDetection();
    massAndCentre();
    if (const gravity* body = nearestBody()) {
        (void)body;
        measureDistance();
        const float W = RocketManagement::SimulationTime;
        if (W < 11.0f || NearestPlanet->name != OE.ReferencePlanet || !(OE.Eccentricity < 0.9f))
            gravityStep();
        else
            stableOrbitLastFrame = true;
    }
    Acceleration = totalVelocity.magnitude() - lastVelocity.magnitude();
}

void PartGravity::fixedUpdate() {
    const gravity* body = nearestBody();
    if (body && Altitude < body->AtmosphereHeight && RocketManagement::SimulationTime == 1.0f && body->HasAtmosphere)
        RocketFluidDynamics();
    else
        Drag = Vec3();
}

void PartGravity::findNearestPlanet() {
    const Vec3 here = object()->position();
    float best = std::numeric_limits<float>::infinity();
    for (const auto& p : Planets) {
        SceneObject* o = p.get();
        if (!o) continue;
        const auto* g = o->getComponent<gravity>();
        if (!g) continue;
        const float d = Vec3::distance(o->position(), here);
        if (d < g->GravityInfluenceDistance && d < best) {
            NearestPlanet = p;
            best = d;
        }
    }
}

void PartGravity::measureDistance() {
    const gravity* body = nearestBody();
    if (!body) return;
    // The centre is set by the mass step; reading it back through the physics engine would make
    // it bring every body up to date, once per craft and frame.
    const RigidBody* body2 = rb.get();
    const Vec3 centre = !body2 ? object()->position()
                        : body2->centerOfMassSet() ? object()->transformPoint(body2->centerOfMass())
                                                   : body2->worldCenterOfMass();
    Distance = Vec3::distance(NearestPlanet->position(), centre);
    Altitude = Distance - body->Radius;
}

void PartGravity::gravityStep() {
    const gravity* body = nearestBody();
    if (!body) return;
    const float dt = zelvar::Time::deltaTime;
    const float W = RocketManagement::SimulationTime;

    if (stableOrbitLastFrame) {
        // Back from analytic warp: the state vector comes from the elements.
        if (const gravity* ref = bodyNamed(*scene(), OE.ReferencePlanet)) {
            if (rb) rb->setVelocity(Vec3());
            if (coast.active() && coast.body() == OE.ReferencePlanet) {
                // The coast's own state: the float elements would put the craft metres off it.
                writeFix(coast.velocity());
                const SceneObject* u = scene()->find("Zelvar_Universe");
                const auto* universe = u ? u->getComponent<Universe>() : nullptr;
                const zelvar::DVec3 centre = universe ? universe->worldPosition(*ref) : zelvar::DVec3(ref->object()->position());
                object()->setPosition((centre + coast.position()).toVec3());
            } else {
                writeFix(zelvar::DVec3(KeplerMath::VelocityFromOrbitalElements(OE, ref->M * KeplerMath::G)));
                object()->setPosition(KeplerMath::PositionFromEllipticalOrbitalElements(OE) + ref->object()->position());
            }
        }
    }
    stableOrbitLastFrame = false;
    coast.end();

    // Under fast warp the bodies travel along their orbits, and a craft's velocity is relative to
    // the body of its elements: crossing into another body's sphere changes the frame by the
    // difference of the two bodies' velocities (entering the Moon's sphere from Earth's, the craft
    // is slower relative to the Moon by the Moon's own speed). Below that the bodies stand still
    // and all frames are one.
    if (W >= 11.0f && !OE.ReferencePlanet.empty() && OE.ReferencePlanet != NearestPlanet->name)
        if (const gravity* from = bodyNamed(*scene(), OE.ReferencePlanet)) {
            const Vec3 shift = from->systemVelocity() - body->systemVelocity();
            readFix();
            writeFix(fixD_ + zelvar::DVec3(shift));
            totalVelocity += shift;
        }

    const Vec3 Pp = NearestPlanet->position();
    const Vec3 Ps = object()->position();
    const Vec3 n = (Pp - Ps).normalized();
    const float g = body->M * G / (Distance * Distance);
    if (std::isfinite(g)) {
        const zelvar::DVec3 pull = zelvar::DVec3(n) * (double(g) * double(dt) * double(W));
        RigidBody* body = rb.get();
        if (W == 1.0f && body && !body->isKinematic() && !stableOrbitLastFrame) {
            // At normal speed the next split would hand the pull to the physics engine anyway;
            // handing it over now lets a craft resting on the ground press on it, instead of the
            // ground (moved with the universe) lifting the craft by a few millimetres each step.
            body->setVelocity(body->velocity() + pull.toVec3());
        } else {
            readFix();
            writeFix(fixD_ + pull);
        }
    }

    OE = KeplerMath::FindKeplarianOrbitalElements(keplerFrame(Ps - Pp), keplerFrame(totalVelocity),
                                                  body->M * KeplerMath::G, NearestPlanet->name);
}

void PartGravity::readFix() {
    const Vec3 f = fixVelocity;
    if (f.x != fixSeen_.x || f.y != fixSeen_.y || f.z != fixSeen_.z) fixD_ = zelvar::DVec3(f);
}

void PartGravity::writeFix(zelvar::DVec3 v) {
    fixD_ = v;
    fixVelocity = v.toVec3();
    fixSeen_ = fixVelocity;
}

void PartGravity::VelocityAdjust() {
    RigidBody* body = rb.get();
    const Vec3 vrb = body ? body->velocity() : Vec3();
    const float W = RocketManagement::SimulationTime;
    readFix();
    const zelvar::DVec3 total = fixD_ + zelvar::DVec3(vrb);
    totalVelocity = total.toVec3();
    if (W == 1.0f) {
        if (body) body->setKinematic(false);
        const double T = VelocityThreshold;
        if (std::isnan(std::fmod(total.x, T))) {
            writeFix(total);
            if (body) body->setVelocity(Vec3());
            return;
        }
        // Whole steps of T outside, the remainder (|r| < T, the sign of the component) inside.
        const zelvar::DVec3 fix{total.x - std::fmod(total.x, T), total.y - std::fmod(total.y, T),
                                total.z - std::fmod(total.z, T)};
        writeFix(fix);
        if (body) body->setVelocity((total - fix).toVec3());
    } else {
        writeFix(total);
        if (body) {
            body->setVelocity(Vec3());
            body->setKinematic(true);
        }
    }
}

void PartGravity::massAndCentre() {
    float total = 0.0f;
    Vec3 moment;
    for (SceneObject* part : object()->children()) {
        const auto* v = part->getComponent<VABMode>();
        if (!v) continue;
        total += v->actualMass;
        moment += part->localPosition() * v->actualMass;
    }
    totalMass = total;
    M2 = total;
    // A craft of massless parts (or a part whose mass came in broken) would hand the physics
    // engine a zero or NaN mass; it keeps its last good mass instead.
    if (!(total > 0.0f) || !std::isfinite(total)) {
        if (!massWarned_) {
            zelvar::Log::warning("PartGravity: ", object()->name, " has no valid mass (", total, " kg)");
            massWarned_ = true;
        }
        return;
    }
    // Only changes reach the physics engine: a new mass or centre rebuilds the body there.
    if (RigidBody* body = rb.get()) {
        const Vec3 com = moment / total;
        if (body->mass() != total) body->setMass(total);
        const Vec3 was = body->centerOfMass();
        if (!body->centerOfMassSet() || was.x != com.x || was.y != com.y || was.z != com.z) body->setCenterOfMass(com);
    }
}

void PartGravity::AdjustPosition() {
    float top = -100.0f, bottom = 100.0f;
    for (SceneObject* part : object()->children()) {
        const auto* v = part->getComponent<VABMode>();
        const float y = part->localPosition().y;
        const float H = v ? v->Height : 0.0f;
        top = std::max({top, y + H, y - H});
        bottom = std::min({bottom, y + H, y - H});
    }
    spacecraftHeight = top - bottom;
    const float c = (top + bottom) * 0.5f;
    for (SceneObject* part : object()->children()) {
        Vec3 p = part->localPosition();
        p.y -= c;
        part->setLocalPosition(p);
    }
    object()->setPosition(object()->position() + object()->up() * c);
}

void PartGravity::crashDetection() {
    if (Altitude > 1000.0f) return;
    const bool focused = RocketManagement::RocketFocused.get() == object();
    SceneObject* parent = object()->parent();
    auto missionFailed = [&] {
        if (!focused) return;
        if (SceneObject* sc = scene()->find("SceneController"))
            if (auto* cs = sc->getComponent<CallScene>()) cs->GenerateMissionFailedWindow();
    };
    if (std::fabs(Acceleration) > 40.0f && RocketManagement::SimulationTime == 1.0f) {
        zelvar::Log::debug("acceleration: ", Acceleration);
        if (parent)
            if (auto* lr = parent->getComponent<LoadRocket>())
                lr->SpawnExplosion(object()->position(), totalVelocity.magnitude(), totalMass);
        if (focused) {
            missionFailed();
            if (parent)
                if (auto* s = parent->getComponent<zelvar::AudioSource>()) s->volume = 0.0f;
        }
        scene()->destroy(object());
    } else if (Altitude <= -100.0f) {
        missionFailed();
        scene()->destroy(object());
    }
}

} // namespace ZelvarG
