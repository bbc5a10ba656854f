/*
 * Sorts renderers into batches by space, material, layer and shadow flags, and merges each batch
 * into one mesh in its space's frame. An update runs in a fixed order: it refreshes a Member
 * record per eligible renderer, unlinks those that changed or vanished, lets the waiting ones
 * join, deletes empty batches and rebuilds the dirty ones. Members are tied to batches by id, so a
 * batch never needs the pointer of a renderer that is gone. Each update takes a new stamp and
 * writes it on the renderers it merged, which is what batched() compares.
 */
#include "engine/render/MeshBatches.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

namespace zelvar {

namespace {

// Process-wide, so a stamp copied along with a renderer never matches another scene's batches.
std::atomic<uint64_t> stampCounter{0};

// nullptr is the world: objects at the top of the scene share it.
SceneObject* spaceOf(SceneObject* o) {
    // The search starts at the object itself, so one that carries a RigidBody is its own space.
    // Without a body, a wheel under a car gets the car as its space, while the car, being the top,
    // gets the world.
    SceneObject* top = o;
    for (SceneObject* p = o; p; p = p->parent()) {
        if (p->getComponent<RigidBody>()) return p;
        top = p;
    }
    return top == o ? nullptr : top;
}

// A part's place in its craft, recomputed from world matrices, drifts in the last bits as the
// craft moves; that is not a move.
bool sameRelative(const Mat4& a, const Mat4& b) {
    // The tolerance grows with the value: about 0.00001 for an entry near 0 and 0.00011 for an
    // offset of 10, because float rounding grows the same way.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-5f * (1.0f + std::fabs(a.m[i]))) return false;
    return true;
}

uint64_t contentHash(const Material& m) {
    uint64_t h = std::hash<const void*>()(m.shader().get()) ^ (uint64_t(m.renderQueue()) << 32);
    // Order-free over the values: the same values set in another order are the same material.
    for (const auto& v : m.values()) {
        uint64_t k = uint64_t(v.id) * 0x9e3779b97f4a7c15ull + uint64_t(v.type);
        for (float f : {v.v.x, v.v.y, v.v.z, v.v.w}) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            k = (k ^ u) * 0x100000001b3ull;
        }
        k ^= std::hash<const void*>()(v.texture.get());
        // Adding the mixed values, rather than chaining them, is what makes the order not matter.
        // A matching hash only nominates a candidate; sameContent() decides.
        h += k * 0xff51afd7ed558ccdull;
    }
    return h;
}

bool sameContent(const Material& a, const Material& b) {
    // Ids are unique within a material, so with equal counts it is enough to find each value of a
    // in b.
    if (a.shader() != b.shader() || a.renderQueue() != b.renderQueue() || a.values().size() != b.values().size()) return false;
    for (const auto& v : a.values()) {
        const Material::Value* w = b.findValue(v.id);
        if (!w || w->type != v.type || !(w->v == v.v) || w->texture != v.texture) return false;
    }
    return true;
}

} // namespace

MeshBatches::~MeshBatches() = default;

const std::shared_ptr<Material>& MeshBatches::canonical(const std::shared_ptr<Material>& m) {
    // The first material seen in an update stands for all those alike. If A and B are alike and C
    // differs, canon_ maps A to A, B to A and C to C, and byContent_ holds just A and C. The
    // returned reference stays valid as the map grows, until update() clears it.
    if (auto it = canon_.find(m.get()); it != canon_.end()) return it->second;
    const uint64_t h = contentHash(*m);
    auto range = byContent_.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
        if (sameContent(*it->second, *m)) return canon_.emplace(m.get(), it->second).first->second;
    byContent_.emplace(h, m);
    return canon_.emplace(m.get(), m).first->second;
}

size_t MeshBatches::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.space);
    h = h * 31 + std::hash<const void*>()(k.material);
    // Layer and flags pack without overlap: layer 3, casting but not receiving, gives 3 * 4 + 2 +
    // 0 = 14.
    h = h * 31 + size_t(k.layer) * 4 + size_t(k.cast) * 2 + size_t(k.receive);
    return h;
}

// A stamp_ of 0 means no update has run here, so nothing can be batched yet.
bool MeshBatches::batched(const MeshRenderer& r) const { return r.batchedStamp_ == stamp_ && stamp_ != 0; }

std::vector<MeshRenderer*> MeshBatches::membersOf(const Batch& b) const {
    std::vector<MeshRenderer*> out;
    for (uint64_t id : b.members)
        if (auto it = members_.find(id); it != members_.end()) out.push_back(it->second.renderer);
    return out;
}

Mat4 MeshBatches::Batch::spaceToWorld() const { return space ? space->localToWorld() : Mat4(); }

void MeshBatches::leave(Member& m) {
    Batch* b = m.batch;
    if (!b) return;
    std::erase(b->members, m.id);
    // m.vertices must still be the count the member joined with, so update() calls this before
    // storing the new one. The min keeps the unsigned total from wrapping below zero.
    b->vertices -= std::min(b->vertices, m.vertices);
    // The lo and hi box is not shrunk, as the remaining origins are not looked at again.
    b->dirty = true;
    m.batch = nullptr;
}

void MeshBatches::join(Member& m) {
    auto& open = open_[m.key];
    const size_t n = m.vertices;
    // The nearest batch with room that stays within kBatchSpan: batches are compact, so the
    // camera's culling still drops the ones out of view.
    const Vec3 at{m.rel.m[12], m.rel.m[13], m.rel.m[14]};
    Batch* b = nullptr;
    // Starting at the limit makes it the acceptance test as well. A batch spanning x from 0 to 30
    // takes an origin at 40 (side 40) but not one at 50 (side 50, over 48). The measure is the
    // longest side of the grown box, so the batch that stays most compact wins.
    float best = kBatchSpan;
    for (Batch* c : open) {
        // Two members of the largest size still fit together: 16384 + 16384 is exactly 32768.
        if (c->vertices + n > kBatchVertices) continue;
        const Vec3 span = Vec3::max(c->hi, at) - Vec3::min(c->lo, at);
        const float size = std::max({span.x, span.y, span.z});
        if (size <= best) {
            best = size;
            b = c;
        }
    }
    if (!b) {
        batches_.push_back(std::make_unique<Batch>());
        b = batches_.back().get();
        b->space = m.key.space;
        b->material = m.material;
        b->layer = m.key.layer;
        b->castShadows = m.key.cast;
        b->receiveShadows = m.key.receive;
        b->lo = b->hi = at;
        // A raw pointer will do, since batches_ owns each Batch through a unique_ptr and its
        // address stays put when the vector grows.
        open.push_back(b);
    }
    b->lo = Vec3::min(b->lo, at);
    b->hi = Vec3::max(b->hi, at);
    b->members.push_back(m.id);
    b->vertices += n;
    b->dirty = true;
    m.batch = b;
}

void MeshBatches::rebuild(Batch& b) {
    b.dirty = false;
    // Merging a lone member would save no draw call. It is left to draw by itself until another
    // join marks the batch dirty again.
    if (b.members.size() < 2) {
        b.mesh.reset();
        return;
    }
    ++rebuilds_;
    std::vector<Vec3> v, n;
    std::vector<Rgba> c;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t, lt, ft;
    b.detailSize = 0.0f;
    b.parts.clear();
    v.reserve(b.vertices);
    n.reserve(b.vertices);
    c.reserve(b.vertices);
    uv.reserve(b.vertices);
    for (uint64_t id : b.members) {
        const Member& m = members_[id];
        const std::shared_ptr<Mesh> mesh = m.renderer->mesh();
        if (!mesh) continue;
        const auto& mv = mesh->vertices();
        // Indices of each mesh count from its own first vertex. After a first member of 24
        // vertices, index 3 of the second becomes 27.
        const uint32_t base = uint32_t(v.size());
        float nm[9];
        m.rel.normalMatrix(nm, false);
        // Missing attributes take the values the renderer gives a mesh without them.
        const bool hasN = mesh->normals().size() == mv.size(), hasC = mesh->colors().size() == mv.size(),
                   hasUv = mesh->uvs().size() == mv.size();
        for (size_t i = 0; i < mv.size(); ++i) {
            v.push_back(m.rel.multiplyPoint3x4(mv[i]));
            const Vec3 a = hasN ? mesh->normals()[i] : Vec3{0, 1, 0};
            n.push_back({nm[0] * a.x + nm[1] * a.y + nm[2] * a.z, nm[3] * a.x + nm[4] * a.y + nm[5] * a.z,
                         nm[6] * a.x + nm[7] * a.y + nm[8] * a.z});
            c.push_back(hasC ? mesh->colors()[i] : Rgba(1, 1, 1, 1));
            uv.push_back(hasUv ? mesh->uvs()[i] : Vec2{0, 0});
        }
        Batch::Part part;
        part.first = uint32_t(t.size());
        part.coarseFirst = uint32_t(lt.size());
        part.farFirst = uint32_t(ft.size());
        // A member without a form takes the next finer one it has.
        const auto& coarse = mesh->lodTriangles().empty() ? mesh->triangles() : mesh->lodTriangles();
        const auto& far = mesh->farTriangles().empty() ? coarse : mesh->farTriangles();
        for (uint32_t k : mesh->triangles()) t.push_back(base + k);
        for (uint32_t k : coarse) lt.push_back(base + k);
        for (uint32_t k : far) ft.push_back(base + k);
        part.count = uint32_t(t.size()) - part.first;
        part.coarseCount = uint32_t(lt.size()) - part.coarseFirst;
        part.farCount = uint32_t(ft.size()) - part.farFirst;
        const Bounds& mb = mesh->bounds();
        // Half-size of the upright box around the turned one, from the absolute matrix entries. A
        // quarter turn about z makes half-sizes (2, 1, 1) into (1, 2, 1).
        Vec3 e;
        for (int r = 0; r < 3; ++r)
            e[r] = std::fabs(m.rel.at(r, 0)) * mb.extents.x + std::fabs(m.rel.at(r, 1)) * mb.extents.y + std::fabs(m.rel.at(r, 2)) * mb.extents.z;
        part.bounds = {m.rel.multiplyPoint3x4(mb.center), e};
        // The longest matrix column is the largest scale along an axis. Half-sizes (3, 4, 0) under
        // scale (1, 2, 1) give 5 * 2 = 10, a little over the true 8.5, so uneven scaling errs
        // towards more detail.
        const float grow = std::max({Vec3{m.rel.at(0, 0), m.rel.at(1, 0), m.rel.at(2, 0)}.magnitude(), Vec3{m.rel.at(0, 1), m.rel.at(1, 1), m.rel.at(2, 1)}.magnitude(),
                                     Vec3{m.rel.at(0, 2), m.rel.at(1, 2), m.rel.at(2, 2)}.magnitude()});
        part.size = mb.extents.magnitude() * grow;
        b.detailSize = std::max(b.detailSize, part.size);
        b.parts.push_back(part);
    }
    // Members without a coarse form add their full triangles to lt, so the totals differ only if
    // some member has a smaller one. Members of 300 and 60 indices, the first with a coarse form
    // of 90 and no far form, give 360, 150 and 150: a coarse list is stored, a far one is not.
    const bool coarser = lt.size() < t.size(), farther = ft.size() < lt.size();
    if (!b.mesh) {
        b.mesh = std::make_shared<Mesh>();
        b.mesh->name = "batch";
    }
    // Vertices go in before the index lists, because Mesh checks indices against the vertices it
    // holds. The ranges in b.parts count on setTriangles() keeping every index, as a dropped
    // triangle would shift all those after it.
    b.mesh->clear();
    b.mesh->setVertices(std::move(v));
    b.mesh->setNormals(std::move(n));
    b.mesh->setColors(std::move(c));
    b.mesh->setUvs(std::move(uv));
    b.mesh->setTriangles(std::move(t));
    // The far ranges count from the far form's start, which follows the coarse one: without a
    // coarse form of its own the batch keeps the full triangles' copy in its place.
    if (coarser || farther) b.mesh->setLodTriangles(std::move(lt));
    if (farther) b.mesh->setFarTriangles(std::move(ft));
}

void MeshBatches::update(const RenderWorld& world) { update(world.meshRenderers()); }

void MeshBatches::prepare(const Scene& scene) {
    std::vector<MeshRenderer*> renderers;
    for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>())
        if (r->enabled()) renderers.push_back(r);
    update(renderers);
}

void MeshBatches::update(const std::vector<MeshRenderer*>& renderers) {
    // A new stamp outdates the marks of the previous update at once, with no need to visit the
    // renderers and clear them.
    stamp_ = ++stampCounter;
    const int64_t frame = Time::frameCount;
    joining_.clear();
    // Materials may have been edited since the last update, so which ones are alike is worked out
    // afresh.
    canon_.clear();
    byContent_.clear();
    // Inverse space matrices, once per space and update.
    std::unordered_map<const SceneObject*, Mat4> inverses;
    auto relativeTo = [&](SceneObject* space, SceneObject* o) {
        // An object that is its own space gets the plain default matrix, free of the rounding that
        // an inverse times its original would leave.
        if (space == o) return Mat4();
        if (!space) return o->localToWorld();
        auto it = inverses.find(space);
        if (it == inverses.end()) it = inverses.emplace(space, space->localToWorld().inverse()).first;
        return it->second * o->localToWorld();
    };

    for (MeshRenderer* r : renderers) {
        // With batching switched off the mesh reads as null, so each renderer fails the test below
        // and leaves its batch.
        const std::shared_ptr<Mesh> mesh = enabled && r->materials.size() == 1 ? r->mesh() : nullptr;
        const Material* mat = r->materials.empty() ? nullptr : r->materials.front().get();
        const bool eligible = mesh && mat && mat->shader() && mat->renderQueue() < RenderQueue::kFirstSorted &&
                              !mesh->triangles().empty() && mesh->vertices().size() <= kMaxMemberVertices;
        const uint64_t id = r->renderId_.value;
        if (!eligible) {
            if (auto it = members_.find(id); it != members_.end()) {
                leave(it->second);
                // The record goes too, so a renderer that becomes eligible again counts as new and
                // joins without the settling wait.
                members_.erase(it);
            }
            continue;
        }
        SceneObject* o = r->object();
        auto [it, isNew] = members_.try_emplace(id);
        Member& m = it->second;
        m.id = id;
        m.renderer = r;
        m.seen = stamp_;
        const uint64_t tv = o->transformVersion();
        Key key = m.key;
        Mat4 rel = m.rel;
        // With the transform version unchanged, the space and matrix of the last update are
        // reused, which saves the walk up the parents and the matrix product.
        if (isNew || tv != m.transformVersion) {
            key.space = spaceOf(o);
            rel = relativeTo(key.space, o);
        }
        // Materials alike in shader and values draw as one.
        const std::shared_ptr<Material>& drawWith = canonical(r->materials.front());
        m.material = drawWith;
        key.material = drawWith.get();
        key.layer = o->layer();
        key.cast = r->castShadows;
        key.receive = r->receiveShadows;
        if (isNew) {
            m.key = key;
            m.rel = rel;
            m.mesh = mesh.get();
            m.vertices = mesh->vertices().size();
            m.meshVersion = mesh->version();
            m.transformVersion = o->transformVersion();
            // Newcomers join in this same update, so a freshly loaded scene is merged at once. The
            // fields above have to be filled first, as join() reads key, rel, vertices and
            // material.
            joining_.push_back(id);
            continue;
        }
        const bool moved = m.mesh != mesh.get() || m.meshVersion != mesh->version() || !sameRelative(rel, m.rel) ||
                           key.space != m.key.space;
        if (moved) {
            // Every further move restarts the wait, even for a member already outside a batch.
            leave(m);
            m.changedFrame = frame;
        } else if (!(key == m.key)) {
            // Only material, layer or shadow flags differ here. changedFrame is left alone, so a
            // member that was already settled passes the test below and changes batch within this
            // update.
            leave(m);
        }
        m.key = key;
        m.rel = rel;
        m.mesh = mesh.get();
        m.vertices = mesh->vertices().size();
        m.meshVersion = mesh->version();
        m.transformVersion = o->transformVersion();
        // A renderer that last moved in frame 100 may join from frame 115 on.
        if (!m.batch && frame - m.changedFrame >= kSettleFrames) joining_.push_back(id);
    }

    // Renderers gone since the last update: never touched, only unlinked.
    for (auto it = members_.begin(); it != members_.end();) {
        if (it->second.seen != stamp_) {
            leave(it->second);
            it = members_.erase(it);
        } else {
            ++it;
        }
    }
    // Joins wait until all leaving is done, so they can use the room it freed, including in a
    // batch that was just emptied.
    for (uint64_t id : joining_) join(members_[id]);

    // Empty batches go; their keys may name objects and materials that are gone.
    std::erase_if(batches_, [&](const std::unique_ptr<Batch>& b) {
        if (!b->members.empty()) return false;
        // Rebuilt from the batch's own fields to find its entry in open_. The pointers are only
        // hashed and compared, never followed. The entry must go before the batch is destroyed, or
        // join() would meet a dangling pointer.
        Key k{b->space, b->material.get(), b->layer, b->castShadows, b->receiveShadows};
        if (auto o = open_.find(k); o != open_.end()) {
            std::erase(o->second, b.get());
            if (o->second.empty()) open_.erase(o);
        }
        return true;
    });

    drawn_.clear();
    for (auto& b : batches_) {
        // Rebuilding comes after all leaves and joins, so a batch that lost and gained many
        // members is merged once per update.
        if (b->dirty) rebuild(*b);
        if (b->members.size() < 2 || !b->mesh) continue;
        drawn_.push_back(b.get());
        // Only members of a batch that is really drawn get the stamp; a lone member keeps an old
        // one and so is drawn by itself.
        for (uint64_t id : b->members) members_[id].renderer->batchedStamp_ = stamp_;
    }
}

} // namespace zelvar
