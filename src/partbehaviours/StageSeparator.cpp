/*
 * Cuts a craft in two at this part and shapes the fairing that spans the gap to the part above. In
 * building mode, update compares the fairing target's position with the one AdaptFairing stored,
 * and rebuilds the mesh when it has moved. Otherwise update waits for the activation click that
 * VABMode carries and runs Separate. Separate first removes the link on both sides, then asks
 * connectedParts what is still joined, and moves that group to a new craft.
 */
#include "partbehaviours/StageSeparator.h"

#include "assembly/VABMode.h"
#include "craft/Utility.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "flight/PartGravity.h"
#include "shell/CallScene.h"
#include "world/SpaceCraftLoading.h"

#include <cmath>
#include <numeric>
#include <unordered_map>

namespace ZelvarG {

using namespace zelvar;

StageSeparator::~StageSeparator() = default;

void StageSeparator::start() {
    vab = getComponent<VABMode>();
    audio = getComponent<AudioSource>();
    AdaptFairing();
}

void StageSeparator::update() {
    VABMode* v = vab.get();
    if (!v) return;
    if (CallScene::VABMode) {
        // The limit applies to the squared distance, so a move of about 0.00001 is enough. Only
        // movement of the target is noticed here, not movement of the separator itself.
        if (SceneObject* c = connectTo.get(); c && (c->position() - connectToPos).sqrMagnitude() >= 9.9999994e-11f)
            AdaptFairing();
        return;
    }
    // Both flags are changed before the cut, so one click leads to one call of Separate, even when
    // that call returns early.
    if (v->ActivationClick && !v->Activated) {
        v->Activated = true;
        v->ActivationClick = false;
        Separate();
    }
}

// Groups parts with a union-find: each part starts as its own root and each link merges two
// groups. A link counts even if only one of its two parts lists it.
std::vector<SceneObject*> StageSeparator::connectedParts(const SceneObject& craft, const SceneObject& part) {
    const auto& children = craft.children();
    const std::size_t n = children.size();
    std::vector<const VABMode*> parts(n, nullptr);
    std::unordered_map<int, std::size_t> byId;
    byId.reserve(n);
    std::size_t self = n;
    for (std::size_t i = 0; i < n; ++i) {
        parts[i] = children[i]->getComponent<VABMode>();
        // If two parts carry the same id, emplace keeps the first, and links to that id lead
        // there.
        if (parts[i]) byId.emplace(parts[i]->id, i);
        if (children[i] == &part) self = i;
    }
    // The result is empty when the part is not a direct child of the craft or has no VABMode.
    if (self == n || !parts[self]) return {};
    std::vector<std::size_t> root(n);
    std::iota(root.begin(), root.end(), std::size_t(0));
    // Follows roots to the top of a group and shortens the path on the way: in the chain 3 to 2 to
    // 1 to 0, looking up 3 makes it point straight at 1.
    auto find = [&](std::size_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!parts[i]) continue;
        for (int id : parts[i]->id_connected) {
            auto it = byId.find(id);
            // Ids that match no part of this craft are skipped, so a stale link cannot join
            // anything.
            if (it != byId.end()) root[find(i)] = find(it->second);
        }
    }
    std::vector<SceneObject*> out;
    const std::size_t mine = find(self);
    for (std::size_t i = 0; i < n; ++i)
        if (i != self && parts[i] && find(i) == mine) out.push_back(children[i]);
    return out;
}

void StageSeparator::Separate() {
    VABMode* v = vab.get();
    SceneObject* S = object()->parent();
    if (!v || !S) return;
    // Without links there is nothing to cut; the component stays enabled and no sound plays, but
    // update has already marked the part as activated.
    if (v->id_connected.empty()) return;

    std::unordered_map<int, SceneObject*> inCraft;
    for (SceneObject* c : S->children())
        if (const auto* pv = c->getComponent<VABMode>()) inCraft.emplace(pv->id, c);

    // The first link is the fallback when no linked part is found in the craft or none scores
    // above 0.
    int candidate = v->id_connected.front();
    float best = 0.0f;
    const Vec3 here = object()->localPosition();
    for (int id : v->id_connected) {
        auto it = inCraft.find(id);
        if (it == inCraft.end()) continue;
        const Vec3 d = (it->second->localPosition() - here).normalized();
        // The direction has length 1, so distance does not matter: a part straight above scores 2,
        // one level with the separator 1, and one straight below 0, which can't beat the starting
        // value.
        const float score = d.y + 1.0f;
        if (score > best) {
            best = score;
            candidate = id;
        }
    }
    // The link has to go from both parts, because connectedParts would still join them through the
    // side that remained.
    v->id_connected = Utility::Utility::RemoveFromArray(v->id_connected, candidate);
    if (auto it = inCraft.find(candidate); it != inCraft.end())
        if (auto* other = it->second->getComponent<VABMode>())
            other->id_connected = Utility::Utility::RemoveFromArray(other->id_connected, v->id);

    // This must follow the cut; before it, the parts above would still count as joined.
    const std::vector<SceneObject*> below = connectedParts(*S, *object());
    if (AudioSource* a = audio.get()) a->play();
    setEnabled(false);
    // If the group and the separator make up the whole craft, nothing would be left behind, so no
    // new craft is made: with 5 children and 4 joined parts, 4 + 1 reaches 5. The link stays cut
    // and the component disabled.
    if (below.size() + 1 >= S->childCount()) return;

    SceneObject* loaderObj = scene()->find("SpaceCraftLoadingSystem");
    auto* loader = loaderObj ? loaderObj->getComponent<SpaceCraftLoading>() : nullptr;
    const PartGravity* body = S->getComponent<PartGravity>();
    if (!loader || !body) {
        Log::warning("StageSeparator: no spacecraft loader; the cut stage stays with ", S->name);
        return;
    }
    SceneObject* debris = loader->InstantiateSpaceCraft("Debris", object()->position(), S->eulerAngles(), body->totalVelocity);
    if (!debris) return;
    // The list is separate from the craft's child list, so moving parts out of the craft does not
    // disturb this loop.
    for (SceneObject* p : below) p->setParent(debris, true);
    object()->setParent(debris, true);
    if (auto* g = debris->getComponent<PartGravity>()) {
        g->AdjustPosition();
        // The new body would otherwise meet its first physics step frozen and weighing a
        // kilogram, right against the stage it left: the rocket would run into it.
        if (RigidBody* rb = debris->getComponent<RigidBody>()) {
            float mass = 0.0f;
            Vec3 moment;
            // Sums over the debris's own children, so it has to come after the parts were moved
            // there. The centre is the mass-weighted mean: masses 2 at y = 0 and 6 at y = 4 give
            // 24 / 8 = 3.
            for (SceneObject* p : debris->children())
                if (const auto* pv = p->getComponent<VABMode>()) {
                    mass += pv->actualMass;
                    moment += p->localPosition() * pv->actualMass;
                }
            // A total that is zero, negative or not finite leaves the body's mass and centre
            // untouched and avoids the division.
            if (mass > 0.0f && std::isfinite(mass)) {
                rb->setMass(mass);
                rb->setCenterOfMass(moment / mass);
            }
        }
        g->VelocityAdjust();
    }
    if (auto* g = S->getComponent<PartGravity>()) g->AdjustPosition();
}

void StageSeparator::AdaptFairing() {
    SceneObject* fairing = DecouplerFairing.get();
    if (!fairing) return;
    auto* filter = fairing->getComponent<MeshFilter>();
    if (!filter) filter = fairing->addComponent<MeshFilter>();
    // The old mesh and target are dropped first, so each early return below leaves the separator
    // without a fairing instead of with an outdated one.
    filter->mesh.reset();
    connectTo.reset();
    // The direct lookup serves a call that comes before start has filled vab.
    const VABMode* self = vab ? vab.get() : getComponent<VABMode>();
    SceneObject* parent = object()->parent();
    if (!self || !parent || !DecouplerFairingBaseMesh) return;

    const Vec3 here = object()->localPosition();
    float bestRatio = 0.0f / 100.0f;
    float D = 0.0f;
    const VABMode* above = nullptr;
    for (SceneObject* sibling : parent->children()) {
        if (sibling == object()) continue;
        // The place first: it rules out most siblings of a large construction without a
        // component search.
        const Vec3 p = sibling->localPosition();
        const float dy = p.y - here.y;
        // Written as a negated test so that a NaN distance is rejected too.
        if (!(dy > 0.0f)) continue;
        if (!(std::fabs(p.x - here.x) + std::fabs(p.z - here.z) < 0.1f)) continue;
        const VABMode* pv = sibling->getComponent<VABMode>();
        if (!pv) continue;
        // Prefers parts that are wide for their distance: width 2 at 4 above gives 0.5 and beats
        // width 1 at 3 above, which gives 0.33. On a tie the earlier sibling stays.
        const float ratio = pv->Width / dy;
        if (!(ratio > bestRatio)) continue;
        // What remains after both heights is the open gap; at 0.4 or less no fairing is built to
        // that part.
        if (!(dy - pv->Height - self->Height > 0.4f)) continue;
        connectTo = sibling->ref();
        bestRatio = ratio;
        D = dy;
        above = pv;
    }
    SceneObject* target = connectTo.get();
    if (!target || !above) return;
    connectToPos = target->position();

    const Mesh& base = *DecouplerFairingBaseMesh;
    // Works on a copy, so the base mesh keeps its unit size for the next rebuild.
    std::vector<Vec3> vertices = base.vertices();
    const float Ws = self->Width, Wc = above->Width;
    // Half the gap, so a base vertex at y = 2 ends exactly at the far side: a distance of 3 with
    // both heights 1 leaves a gap of 1 and a stretch of 0.5.
    const float stretch = (D - above->Height - self->Height) * 0.5f;
    for (Vec3& p : vertices) {
        // The exact comparison picks out the bottom ring, which takes this part's width; all other
        // vertices take the upper part's width, which tapers the fairing between them.
        if (p.y == 0.0f)
            p = {p.x * Ws, 0.0f, p.z * Ws};
        else
            p = {p.x * Wc, p.y * stretch, p.z * Wc};
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices(std::move(vertices));
    mesh->setNormals(base.normals());
    mesh->setUvs(base.uvs());
    if (!base.colors().empty()) mesh->setColors(base.colors());
    mesh->setTriangles(base.triangles());
    mesh->recalculateBounds();
    filter->mesh = std::move(mesh);
}

} // namespace ZelvarG
