// The flight body's atmosphere and ocean forces and its re-entry glow.
#include "flight/PartGravity.h"

#include "assembly/VABMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Vec4.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "flight/FluidDynamics.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/LoadRocket.h"
#include "partbehaviours/ActivatePart.h"
#include "partbehaviours/Parachute.h"
#include "partbehaviours/TemplateValues.h"

#include <cmath>

// The flight's sound sources come with the flight controller; without them there is no wind to set.
#if __has_include("flightui/RocketSoundEffectManager.h")
#include "flightui/RocketSoundEffectManager.h"
#define ZELVAR_HAS_SOUND_MANAGER 1
#endif

namespace ZelvarG {

using zelvar::MathUtil;
using zelvar::SceneObject;
using zelvar::Vec3;
using FD = FluidDynamics::FluidDynamics;

namespace {

constexpr float kPi = 3.1415927f;

// A component that is NaN or infinite is enough to fail the whole vector; such a force must not
// reach the rigid body.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// Finds how dense the surrounding air and water are, sums drag and lift over the parts that meet
// the flow, then adds buoyancy, the glow and, for the focused craft, wind and sonic boom. Without
// a planet or rigid body Drag is cleared, so no value from an earlier step lingers.
void PartGravity::RocketFluidDynamics() {
    gravity* P = nearestBody();
    zelvar::RigidBody* body = rb.get();
    if (!P || !body) {
        Drag = Vec3();
        return;
    }
    const float speed = totalVelocity.magnitude();
    const Vec3 vhat = totalVelocity.normalized();
    const Vec3 centre = NearestPlanet->position();

    // Runs from 1 at altitude 0 to 0 at the top of the atmosphere and beyond: with a height of
    // 50000, an altitude of 12500 gives 0.75. A body without a height would divide by zero, hence
    // the test.
    AT = P->AtmosphereHeight > 0.0f ? MathUtil::clamp01((P->AtmosphereHeight - Altitude) / P->AtmosphereHeight) : 0.0f;
    if (!std::isfinite(AT)) AT = 0.0f;
    // Fades in over the first unit of depth of the centre of mass below the ocean radius, so the
    // water forces do not jump in at the surface.
    OT = MathUtil::clamp01(P->OceanRadius - Vec3::distance(body->worldCenterOfMass(), centre));
    if (!std::isfinite(OT)) OT = 0.0f;
    // Air thins with the square of AT: halfway up, a quarter of the ground density is left. Water
    // is added on top of it.
    const float rho = AT * AT * P->groundLevelAirDensity + OT * P->oceanFluidDensity;

    const uint32_t mask = ActivatePart::partLayers(*scene());
    Vec3 F;
    float S = 0.0f;
    SceneObject* craft = object();
    if (vhat != Vec3()) {
        // One ray per part, cast together against one state of the world.
        thread_local std::vector<SceneObject*> parts;
        thread_local std::vector<VABMode*> vabs;
        thread_local std::vector<Vec3> origins, directions;
        thread_local std::vector<zelvar::RaycastHit> hits;
        thread_local std::vector<char> found;
        // The lists live on between calls to keep their memory, so they are emptied here. Both
        // grow together: index i means the same part in each.
        parts.clear();
        vabs.clear();
        for (SceneObject* part : craft->children())
            if (VABMode* v = part->getComponent<VABMode>()) {
                parts.push_back(part);
                vabs.push_back(v);
            }
        // The first surface along the flow is the same from step to step unless the flow turns
        // relative to the craft (more than 2 degrees) or the parts change; a fresh look every
        // tenth step catches what moves on the craft (legs, fairings).
        const Vec3 flowHere = craft->inverseTransformDirection(vhat);
        // The size test stands first because the loop below indexes exposure_ by part number; it
        // runs only when both lists are equally long.
        bool recast = exposure_.size() != parts.size() || ++exposureAge_ >= 10 ||
                      Vec3::dot(flowHere, exposureFlow_) < 0.99939f;
        for (std::size_t i = 0; !recast && i < parts.size(); ++i) recast = exposure_[i].part != parts[i];
        if (recast) {
            exposureAge_ = 0;
            exposureFlow_ = flowHere;
            origins.clear();
            // Each ray starts 10 units ahead of its part and looks back, ending at the part's
            // position. Whatever stands in front is struck first and shields the part.
            for (SceneObject* part : parts) origins.push_back(part->position() + vhat * 10.0f);
            directions.assign(parts.size(), -vhat);
            if (auto* world = scene()->findExtension<zelvar::PhysicsWorld>())
                world->raycastBatch(origins, directions, 10.0f, mask, hits, found);
            else
                found.assign(parts.size(), 0);
            exposure_.assign(parts.size(), Exposure{});
            for (std::size_t i = 0; i < parts.size(); ++i) {
                exposure_[i].part = parts[i];
                const zelvar::RaycastHit& hit = hits.empty() ? zelvar::RaycastHit{} : hits[i];
                // The surface struck must belong to a direct child of this part; any other hit
                // means the part lies in the wake. The normal is kept in the part's axes so that
                // it turns with the part until the next cast.
                if (found[i] && hit.object && hit.object->parent() == parts[i]) {
                    exposure_[i].exposed = true;
                    exposure_[i].normal = parts[i]->inverseTransformDirection(hit.normal);
                }
            }
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            SceneObject* part = parts[i];
            VABMode* v = vabs[i];
            Vec3 n;
            bool exposed = false;
            if (exposure_[i].exposed) {
                exposed = true;
                n = part->transformDirection(exposure_[i].normal);
            } else if (const Parachute* chute = Parachute::openCanopies > 0 ? part->getComponent<Parachute>() : nullptr;
                       chute && chute->canopyOut()) {
                // An open canopy rides on its lines above the craft's wake and meets the flow head on.
                exposed = true;
                // With the normal along the flow, facing is 1: full drag area and no lift.
                n = vhat;
            }
            if (!exposed) continue;

            const Vec3 l = part->inverseTransformDirection(vhat);
            // Box faces weighted by how squarely the flow meets them. Flow straight along the
            // part's y leaves 4 * Width * Depth, so 0.5 by 0.5 gives 1.
            const float A = 4.0f * (std::fabs(l.y) * v->Width * v->Depth + std::fabs(l.z) * v->Depth * v->Height +
                                    std::fabs(l.x) * v->Width * v->Height);
            float Cd = v->DragCoefficient;
            if (!TemplateValues::nonNegative(Cd, part->name, "VABMode.DragCoefficient")) Cd = 0.0f;
            if (!std::isfinite(A)) {
                TemplateValues::reportOnce(part->name + "/size", part->name + ": a size that is not a number; no air load on it");
                continue;
            }
            // Cosine between flow and surface normal. At 0.5, drag acts on half of A while the
            // lift coefficient is 0.5 * pi * Cd; only the drag side is clamped.
            const float facing = Vec3::dot(vhat, n);
            const float c = MathUtil::clamp01(facing);
            const float D = FD::Drag(Cd, A * c, rho, speed);
            const float L = OT > 0.0f ? 0.0f : FD::Lift((1.0f - facing) * kPi * Cd, A, rho, speed);
            F = F - n.normalized() * L - vhat * D;
            // Adds sizes without direction, so lift from opposite sides that cancels in F still
            // counts in S.
            S = S + D + L;
        }
    }
    if (S != 0.0f) {
        if (finite(F) && std::isfinite(S))
            body->addForce(F);
        else
            TemplateValues::reportOnce(craft->name + "/airload", craft->name + ": the air load is not a number; not applied");
    }
    // Not the force applied above: it points straight against the motion with length S, lift
    // included. The glow below takes its direction from it.
    Drag = std::isfinite(S) ? -vhat * S : Vec3();

    SceneObject* parent = craft->parent();
    LoadRocket* controller = parent ? parent->getComponent<LoadRocket>() : nullptr;
    if (OT > 0.0f) {
        const Vec3 down = (centre - craft->position()).normalized();
        float V = 0.0f;
        Vec3 C;
        for (SceneObject* part : craft->children()) {
            const VABMode* v = part->getComponent<VABMode>();
            if (!v || !std::isfinite(v->actualVolume)) continue;
            const Vec3 p = part->position();
            // Each part sinks in gradually too: a volume of 2 at a depth of 0.25 displaces 0.5.
            const float Vi = v->actualVolume * MathUtil::clamp01(P->OceanRadius - Vec3::distance(p, centre));
            V += Vi;
            // Positions weighted by displaced volume; divided by V they give the centre of
            // buoyancy. Pushing there instead of at the centre of mass lets the water turn the
            // craft.
            C += p * Vi;
        }
        // With nothing under water there is no point to push at (and nothing to push).
        if (V > 0.0f) {
            const float B = FD::Buoyancy(V, rho);
            const Vec3 up = -down * B;
            if (finite(up)) body->addForceAtPosition(up, C / V);
            if (speed > 20.0f && controller) controller->SpawnSplash(body->worldCenterOfMass(), up.normalized(), totalMass);
        }
    }

    if (auto* m = ReentryMaterial.get()) {
        const Vec3 d = Drag.normalized();
        m->setVector("_ReentryDirection", zelvar::Vec4(d.x, d.y, d.z, 0.0f));
        // The glow starts when speed times AT passes 100 and is full at 200: a speed of 300 at AT
        // 0.5 gives 0.5.
        m->setFloat("_Intensity", MathUtil::clamp01(speed * AT / 100.0f - 1.0f));
    }

    if (RocketManagement::RocketFocused.get() != craft || !parent) return;
#ifdef ZELVAR_HAS_SOUND_MANAGER
    if (auto* sounds = parent->getComponent<RocketSoundEffectManager>())
        if (zelvar::AudioSource* wind = sounds->WindSound.get()) wind->volume = S / 100000.0f;
#endif
    const float last = lastVelocity.magnitude();
    // Fires on entering the band of 3 either side of 343 while accelerating. lastVelocity must
    // still hold the earlier velocity here; if it equalled the current one, the two tests would
    // exclude each other.
    if (std::fabs(speed - 343.0f) < 3.0f && !(std::fabs(last - 343.0f) < 3.0f) && Acceleration > 0.0f && controller)
        controller->SpawnSonicBoom(body->worldCenterOfMass(), vhat, totalMass);
}

// Only a part's first child gets the material; parts without a child, or whose first child has no
// renderer, are passed over.
void PartGravity::UpdateReentryMaterial() {
    for (SceneObject* part : object()->children()) {
        SceneObject* first = part->child(0);
        if (!first) continue;
        if (auto* r = first->getComponent<zelvar::MeshRenderer>()) r->setMaterial(ReentryMaterial);
    }
}

} // namespace ZelvarG
