#include "craft/Utility.h"

#include "assembly/VABMode.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "assembly/Pipe.h"
#include "flight/PartGravity.h"
#include "partbehaviours/pipeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace ZelvarG::Utility {

using zelvar::Scene;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

/// The same objects, in the same order, as findAllWithTag(kPartTag) restricted to objects with a
/// part component, walked in place so the per-step lookups allocate nothing.
template <class Fn> void forEachPart(const Scene& scene, Fn&& fn) {
    for (SceneObject* o : scene.objectsTagged(Utility::kPartTag)) {
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        VABMode* part = o->getComponent<VABMode>();
        if (!part) continue;
        if (!fn(*o, *part)) return;
    }
}

struct Entry {
    int id;
    const std::vector<int>* links;
};

/// The section search on (id, links) entries.
///
/// The rule runs passes over the entries in order, and an entry joins the section at the first
/// visit after one of its links entered the section; which of two entries with the same id is
/// taken depends on exactly those visit times. Rather than rerunning passes (quadratic for a
/// chain listed bottom-up, which a hostile file can make very long), this computes each visit
/// time directly: a part taken at visit (pass p, index i) makes every entry k that links to it
/// eligible at (p, k) when k > i, else at (p + 1, k), and entries are taken in visit-time order.
/// The result is the same, entry for entry.
std::vector<int> sectionsOf(const std::vector<Entry>& entries) {
    const std::size_t n = entries.size();
    std::vector<int> labels(n, 0);
    if (n == 0) return labels;

    std::vector<int> ids;
    ids.reserve(n);
    for (const Entry& e : entries) ids.push_back(e.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Ids handed out by generateID are small and dense, so a table indexed by id usually beats a
    // binary search (whose branches the processor cannot predict); sparse ids fall back to it.
    const std::int64_t lowest = ids.front();
    const std::int64_t span = static_cast<std::int64_t>(ids.back()) - lowest + 1;
    std::vector<int> table;
    if (span <= static_cast<std::int64_t>(4 * n + 64)) {
        table.assign(static_cast<std::size_t>(span), -1);
        for (std::size_t d = 0; d < ids.size(); ++d)
            table[static_cast<std::size_t>(ids[d] - lowest)] = static_cast<int>(d);
    }
    const auto denseOf = [&](int id) -> int {
        if (!table.empty()) {
            const std::int64_t at = id - lowest;
            return (at >= 0 && at < span) ? table[static_cast<std::size_t>(at)] : -1;
        }
        auto it = std::lower_bound(ids.begin(), ids.end(), id);
        return (it != ids.end() && *it == id) ? static_cast<int>(it - ids.begin()) : -1;
    };

    // For each id, the entries that list it (in index order), as one flat array.
    std::vector<int> own(n);
    std::vector<std::pair<int, std::uint32_t>> linked; // (linked id, entry)
    for (std::size_t k = 0; k < n; ++k) {
        own[k] = denseOf(entries[k].id);
        for (int link : *entries[k].links)
            if (int d = denseOf(link); d >= 0) linked.emplace_back(d, static_cast<std::uint32_t>(k));
    }
    std::vector<std::size_t> listedFrom(ids.size() + 1, 0);
    for (const auto& [d, k] : linked) ++listedFrom[static_cast<std::size_t>(d) + 1];
    for (std::size_t d = 0; d < ids.size(); ++d) listedFrom[d + 1] += listedFrom[d];
    std::vector<std::uint32_t> listedBy(linked.size());
    {
        std::vector<std::size_t> fill(listedFrom.begin(), listedFrom.end() - 1);
        for (const auto& [d, k] : linked) listedBy[fill[static_cast<std::size_t>(d)]++] = k;
    }

    // A visit time is (pass, index) packed so that integer order is visit order.
    const auto visit = [](std::uint64_t pass, std::uint32_t index) { return (pass << 32) | index; };
    std::vector<std::uint64_t> due; // min-heap of visit times
    std::vector<char> idAssigned(ids.size(), 0);
    std::size_t seed = 0;
    int section = 0;
    for (;;) {
        // The first entry whose id is still free seeds the next section in the first pass.
        while (seed < n && idAssigned[static_cast<std::size_t>(own[seed])]) ++seed;
        if (seed == n) break;
        due.push_back(visit(1, static_cast<std::uint32_t>(seed)));
        while (!due.empty()) {
            std::pop_heap(due.begin(), due.end(), std::greater<>());
            const std::uint64_t time = due.back();
            due.pop_back();
            const std::uint32_t k = static_cast<std::uint32_t>(time);
            const std::uint64_t pass = time >> 32;
            const auto d = static_cast<std::size_t>(own[k]);
            if (idAssigned[d]) continue; // taken already, or another entry holds its id
            idAssigned[d] = 1;
            labels[k] = section;
            for (std::size_t l = listedFrom[d]; l < listedFrom[d + 1]; ++l) {
                const std::uint32_t next = listedBy[l];
                if (idAssigned[static_cast<std::size_t>(own[next])]) continue;
                due.push_back(visit(next > k ? pass : pass + 1, next));
                std::push_heap(due.begin(), due.end(), std::greater<>());
            }
        }
        ++section;
    }
    return labels;
}

const Scene* active() { return zelvar::SceneManager::activeScene(); }

} // namespace

int Utility::generateID() {
    const Scene* scene = active();
    return scene ? generateID(*scene) : 1;
}

int Utility::generateID(const Scene& scene) {
    std::vector<int> ids;
    forEachPart(scene, [&](SceneObject&, VABMode& part) {
        ids.push_back(part.id);
        return true;
    });
    if (ids.size() == 1) return 1;
    // The smallest free id of 1 or more, what trying candidates 1, 2, ... against every part
    // finds: n parts block at most n of the candidates 1 ... n + 1.
    std::vector<char> blocked(ids.size() + 2, 0);
    for (int id : ids)
        if (id >= 1 && static_cast<std::size_t>(id) < blocked.size()) blocked[static_cast<std::size_t>(id)] = 1;
    int candidate = 1;
    while (blocked[static_cast<std::size_t>(candidate)]) ++candidate;
    return candidate;
}

SceneObject* Utility::idFind(int id) {
    const Scene* scene = active();
    return scene ? idFind(id, *scene) : nullptr;
}

SceneObject* Utility::idFind(int id, const Scene& scene) {
    SceneObject* found = nullptr;
    forEachPart(scene, [&](SceneObject& o, VABMode& part) {
        if (part.id != id) return true;
        found = &o;
        return false;
    });
    return found;
}

std::unordered_map<int, SceneObject*> Utility::idIndex(const Scene& scene) {
    std::unordered_map<int, SceneObject*> index;
    forEachPart(scene, [&](SceneObject& o, VABMode& part) {
        index.emplace(part.id, &o); // the first part with an id wins, as in idFind
        return true;
    });
    return index;
}

SceneObject* Utility::idFindComplex(int id, int idsc) {
    const Scene* scene = active();
    return scene ? idFindComplex(id, idsc, *scene) : nullptr;
}

SceneObject* Utility::idFindComplex(int id, int idsc, const Scene& scene) {
    SceneObject* found = nullptr;
    forEachPart(scene, [&](SceneObject& o, VABMode& part) {
        if (part.id != id || !o.parent()) return true;
        const PartGravity* body = o.parent()->getComponent<PartGravity>();
        if (!body || body->id != idsc) return true;
        found = &o;
        return false;
    });
    return found;
}

std::vector<int> Utility::findSections(const SavedRocket& sr) {
    std::vector<Entry> entries;
    entries.reserve(sr.Parts.size());
    for (const auto& p : sr.Parts) entries.push_back({p.id, &p.id_connected});
    return sectionsOf(entries);
}

std::vector<SceneObject*> Utility::FindConnectedTransforms(int id) {
    const Scene* scene = active();
    return scene ? FindConnectedTransforms(id, *scene) : std::vector<SceneObject*>{};
}

std::vector<SceneObject*> Utility::FindConnectedTransforms(int id, const Scene& scene) {
    std::vector<Entry> entries;
    std::unordered_map<int, SceneObject*> firstWithId;
    forEachPart(scene, [&](SceneObject& o, VABMode& part) {
        entries.push_back({part.id, &part.id_connected});
        firstWithId.emplace(part.id, &o);
        return true;
    });

    std::size_t p = entries.size();
    for (std::size_t k = entries.size(); k-- > 0;)
        if (entries[k].id == id) {
            p = k;
            break;
        }
    if (p == entries.size()) return {};

    const std::vector<int> labels = sectionsOf(entries);
    std::vector<SceneObject*> result;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (k != p && labels[k] == labels[p]) result.push_back(firstWithId.at(entries[k].id));
    return result;
}

std::vector<int> Utility::RemoveFromArray(const std::vector<int>& array, int toberemoved) {
    std::vector<int> result;
    result.reserve(array.size());
    for (int value : array)
        if (value != toberemoved) result.push_back(value);
    return result;
}

namespace {

template <class T> T at(const std::vector<T>& v, int i, T fallback) {
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : fallback;
}

// Points outlet `outlet` of `from` (its tube) at inlet `inlet` of `to` and redraws the tube.
void drawTube(SceneObject& from, pipeManager& fromPm, int outlet, SceneObject& to, pipeManager& toPm, int inlet) {
    if (inlet < 0 || size_t(inlet) >= toPm.endPipe.size()) return;
    Pipe* tube = at(fromPm.pipeConstructor, outlet, zelvar::Ref<Pipe>()).get();
    if (!tube) return;
    tube->PointB = from.inverseTransformPoint(to.transformPoint(toPm.endPipe[size_t(inlet)]));
    tube->ConnectPoints();
}

// Step for the outlets of one part: each tube whose fed inlet names this part back.
// `find` gives the part idFind gives for an id.
template <class Find> void redrawOutlets(SceneObject& p, pipeManager& pm, int pid, Find&& find) {
    for (size_t i = 0; i < pm.originPipeEnd_id.size(); ++i) {
        const int qid = pm.originPipeEnd_id[i];
        if (qid == 0) continue;
        SceneObject* q = find(qid);
        auto* qpm = q ? q->getComponent<pipeManager>() : nullptr;
        if (!qpm) continue;
        const int k = at(pm.originPipeEnd_pipemanager_id, int(i), -1);
        if (at(qpm->endPipeOrigin_id, k, 0) != pid) continue;
        drawTube(p, pm, int(i), *q, *qpm, k);
    }
}

} // namespace

void Utility::updatePipe(int id) {
    if (const Scene* scene = active()) updatePipe(id, *scene);
}

void Utility::updatePipe(int id, const Scene& scene) {
    SceneObject* p = idFind(id, scene);
    auto* pm = p ? p->getComponent<pipeManager>() : nullptr;
    if (!pm) return;
    redrawOutlets(*p, *pm, id, [&](int qid) { return idFind(qid, scene); });
    for (size_t k = 0; k < pm->endPipeOrigin_id.size(); ++k) {
        const int qid = pm->endPipeOrigin_id[k];
        if (qid == 0) continue;
        SceneObject* q = idFind(qid, scene);
        auto* qpm = q ? q->getComponent<pipeManager>() : nullptr;
        if (!qpm) continue;
        const int m = at(pm->endPipeOrigin_pipemanager_id, int(k), -1);
        if (at(qpm->originPipeEnd_id, m, 0) != id) continue;
        drawTube(*q, *qpm, m, *p, *pm, int(k));
    }
}

void Utility::connectPipes() {
    if (const Scene* scene = active()) connectPipes(*scene);
}

void Utility::connectPipes(const Scene& scene) {
    // One index for the whole pass: a search per tube made loading a large design quadratic.
    const auto byId = idIndex(scene);
    const auto find = [&](int id) {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };
    for (SceneObject* o : scene.findAllWithTag(kPartTag)) {
        auto* pm = o->getComponent<pipeManager>();
        auto* vm = o->getComponent<VABMode>();
        if (pm && vm) redrawOutlets(*o, *pm, vm->id, find);
    }
}

std::array<Vec3, 3> Utility::DirectionVectors(Vec3 inputAxis) {
    const Vec3 v = inputAxis.normalized();
    const float t = std::atan2(v.x, v.z);
    const float y = v.y;
    const float s = std::sin(t);
    const float c = std::cos(t);
    // A normalised vertical can come out a hair above 1; the root of a negative would be NaN.
    const float upY = std::sqrt(std::max(0.0f, 1.0f - y * y));
    return {Vec3(-c, 0.0f, s), Vec3(-y * s, upY, -y * c), v};
}

} // namespace ZelvarG::Utility
