#include "partbehaviours/FluidSystem.h"

#include "assembly/VABMode.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "partbehaviours/Chemistry.h"
#include "partbehaviours/pipeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZelvarG {

namespace {
constexpr float kPi = 3.1415927f;
}

FluidSystem::~FluidSystem() = default;

float FluidSystem::molesTransferred(float pressure1, float pressure2, float radius1, float radius2) const {
    const float r = radius2 < radius1 ? radius2 : radius1;
    return (pressure1 - pressure2) * kPi * (r * r) * zelvar::Time::deltaTime * transferScale;
}

void FluidSystem::fluidTransfer(pipeManager& pm1, pipeManager& pm2) {
    VABMode* part1 = pm1.getComponent<VABMode>();
    VABMode* part2 = pm2.getComponent<VABMode>();
    if (!part1 || !part2) return;
    exchange({part1->id, &pm1, part1}, {part2->id, &pm2, part2});
}

void FluidSystem::exchange(const Container& c1, const Container& c2) {
    FluidContent& f1 = c1.pm->fluidContent;
    FluidContent& f2 = c2.pm->fluidContent;
    // Only the first compound of each container takes part; a container without one has
    // nothing to exchange.
    if (f1.chemical_formula.empty() || f2.chemical_formula.empty() || f1.moles.empty() || f2.moles.empty()) return;
    if (f1.chemical_formula[0] != f2.chemical_formula[0]) return;

    float q1 = f1.moles[0];
    float q2 = f2.moles[0];
    if (q1 + q2 > 0.0f) {
        const float p1 = Chemistry::Chemistry::Pressure(c1.part->actualVolume, q1, f1.temperature);
        const float p2 = Chemistry::Chemistry::Pressure(c2.part->actualVolume, q2, f2.temperature);
        const float w = c2.part->Width < c1.part->Width ? c2.part->Width : c1.part->Width;
        const float A = kPi * w * w;
        float n = transferScale * (zelvar::Time::deltaTime * ((p1 - p2) * A));
        if (std::isnan(n)) return;
        // An explicit step longer than the exchange's time constant (small or very unequal
        // containers, slow frames) would carry the flow past the equal-pressure point and flip it
        // back next frame; it stops at that point instead. Equal pressure after moving m:
        // T1 (q1 - m) / V1 = T2 (q2 + m) / V2.
        const float V1 = c1.part->actualVolume, V2 = c2.part->actualVolume;
        const float den = f1.temperature * V2 + f2.temperature * V1;
        if (V1 > 0.0f && V2 > 0.0f && den > 0.0f) {
            const float balance = (f1.temperature * q1 * V2 - f2.temperature * q2 * V1) / den;
            if ((n > 0.0f && n > balance) || (n < 0.0f && n < balance)) n = balance;
        }
        // The clamps keep both sides at or above 0.
        if (n > 0.0f) {
            const float m = n > q1 ? q1 : n;
            q1 -= m;
            q2 += m;
        } else {
            const float m = std::fabs(n) > q2 ? q2 : std::fabs(n);
            q1 += m;
            q2 -= m;
        }
        f1.moles[0] = q1;
        f2.moles[0] = q2;
    }
    c2.pm->updateMass(*c2.part);
}

const FluidSystem::Container* FluidSystem::findContainer(int id) const {
    if (denseIds_) return id >= 0 && static_cast<std::size_t>(id) < byId_.size() ? byId_[id] : nullptr;
    // Sorted by id, equal ids in child order: the last of an equal run is the last in the craft.
    const auto it = std::upper_bound(sorted_.begin(), sorted_.end(), id,
                                     [](int value, const Container& c) { return value < c.id; });
    if (it == sorted_.begin() || std::prev(it)->id != id) return nullptr;
    return &*std::prev(it);
}

void FluidSystem::transferCraft(const zelvar::SceneObject& craft) {
    containers_.clear();
    int minId = std::numeric_limits<int>::max(), maxId = std::numeric_limits<int>::min();
    for (const zelvar::SceneObject* child : craft.children()) {
        auto* pm = child->getComponent<pipeManager>();
        if (!pm || pm->typeOfEngine) continue;
        auto* part = child->getComponent<VABMode>();
        if (!part) continue;
        containers_.push_back({part->id, pm, part});
        minId = std::min(minId, part->id);
        maxId = std::max(maxId, part->id);
    }
    if (containers_.empty()) return;

    // Ids are normally small and dense (1, 2, 3, ...): a table indexed by id. Otherwise a
    // sorted list. Either way the last container in child order wins a repeated id, and
    // nothing done by a transfer changes which container an id names.
    denseIds_ = minId >= 0 && static_cast<std::size_t>(maxId) <= 4 * containers_.size() + 64;
    if (denseIds_) {
        byId_.assign(static_cast<std::size_t>(maxId) + 1, nullptr);
        for (const Container& c : containers_) byId_[c.id] = &c;
    } else {
        sorted_ = containers_;
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](const Container& a, const Container& b) { return a.id < b.id; });
    }

    for (const Container& P : containers_) {
        for (const int id : P.pm->originPipeEnd_id)
            if (const Container* other = findContainer(id)) exchange(P, *other);
        for (const int id : P.pm->connected_id)
            if (const Container* other = findContainer(id)) exchange(P, *other);
        P.pm->updateMass(*P.part);
    }
}

void FluidSystem::update() {
    for (const zelvar::SceneObject* craft : object()->children()) transferCraft(*craft);
}

} // namespace ZelvarG
