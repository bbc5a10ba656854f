/*
 * Simulates staging on a plain copy of a craft's parts. FromCraft reads the scene into Part
 * records; Analyse then repeats one cycle per press: fire the lowest unused parts, drop what
 * separators release, group joined containers into pools, and burn until no running engine reaches
 * propellant. Moles, lit engines and dropped parts carry over from one press to the next, so the
 * order of the presses matters. CurrentPropulsion reads thrust and flow from such a run, and
 * BurnTime turns them into a duration.
 */
#include "partbehaviours/StageAnalysis.h"

#include "assembly/VABMode.h"
#include "engine/core/SceneObject.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/StageSeparator.h"
#include "partbehaviours/pipeManager.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace ZelvarG {

namespace {

// Below this a pool counts as dry: the last moles only give a thrust that tapers off.
constexpr float kDryMoles = 1e-4f;

// Maps part ids to positions in the vector it was built from, so that vector must not be reordered
// or shortened while the map is in use. find gives -1 for an unknown id.
struct Ids {
    std::unordered_map<int, std::size_t> index;
    explicit Ids(const std::vector<StageAnalysis::Part>& parts) {
        index.reserve(parts.size() * 2);
        // The last part with an id wins, as in the flight's look-ups.
        for (std::size_t i = 0; i < parts.size(); ++i) index[parts[i].id] = i;
    }
    long find(int id) const {
        const auto it = index.find(id);
        return it == index.end() ? -1 : long(it->second);
    }
};

// Finds the representative of a pool in a union-find forest, where a root is its own parent. The
// loop also shortens the path as it climbs, which keeps later look-ups quick.
std::size_t root(std::vector<std::size_t>& up, std::size_t i) {
    while (up[i] != i) i = up[i] = up[up[i]];
    return i;
}

} // namespace

std::vector<StageAnalysis::Part> StageAnalysis::FromCraft(const zelvar::SceneObject& root) {
    std::vector<Part> parts;
    std::vector<const pipeManager*> containers;
    const zelvar::Quat rootTurn = root.rotation().inverse();
    parts.reserve(root.childCount());
    for (const zelvar::SceneObject* o : root.children()) {
        const VABMode* v = o->getComponent<VABMode>();
        if (!v) continue;
        Part p;
        p.id = v->id;
        p.name = o->name;
        p.pos = o->localPosition();
        p.stageable = v->stageable;
        p.neverActivated = v->neverActivated;
        p.mass = v->actualMass;
        p.attached = v->id_connected;
        const pipeManager* pm = o->getComponent<pipeManager>();
        if (pm) {
            p.container = true;
            // An engine's own container is marked, because Analyse keeps it out of the pools.
            p.engineContainer = pm->typeOfEngine;
            if (!pm->fluidContent.chemical_formula.empty() && !pm->fluidContent.moles.empty()) {
                // Only the first compound is modelled; anything else in the container stays part
                // of the dry mass.
                p.formula = pm->fluidContent.chemical_formula[0];
                p.moles = std::max(0.0f, pm->fluidContent.moles[0]);
            }
            p.pipeOut = pm->originPipeEnd_id;
            p.pipeIn = pm->endPipeOrigin_id;
        }
        if (const RocketEngine* e = o->getComponent<RocketEngine>()) {
            p.engine = true;
            p.solid = e->SRB;
            p.fuel = e->FuelType;
            p.thrust = e->Thrust;
            p.flowRate = e->FlowRate;
            p.running = e->EngineOn;
            const zelvar::SceneObject* along = e->Gimbal ? e->Gimbal.get() : o;
            // Turned into the craft's frame, so the craft's own attitude does not matter: an
            // engine along the axis gives 1, one tilted by 60 degrees gives 0.5.
            p.axial = (rootTurn * along->rotation() * zelvar::Vec3::up()).y;
        }
        if (o->getComponent<StageSeparator>() && !v->Activated) p.separator = true;
        parts.push_back(std::move(p));
        // Pushed even when null, so that containers and parts share their indices.
        containers.push_back(pm);
    }
    // Flow neighbours by attachment, by the rule the build-file writer stores for the flight.
    const Ids ids(parts);
    // Two attached containers are joined if either has attachedToTank. Otherwise this one must be
    // a tank or an engine, the other must have connectTankAbove, and they must be nearly in line
    // vertically: offsets of 0.04 and 0.05 m pass, 0.06 and 0.05 m do not. The link is stored on
    // this part only; the other gets its own when its turn comes, if the rule holds that way round
    // too.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const pipeManager* k = containers[i];
        if (!k) continue;
        for (int c : parts[i].attached) {
            const long j = ids.find(c);
            if (j < 0 || c == parts[i].id || !containers[std::size_t(j)]) continue;
            const pipeManager* nk = containers[std::size_t(j)];
            if (nk->attachedToTank || k->attachedToTank) {
                parts[i].flowNeighbours.push_back(c);
                continue;
            }
            const zelvar::Vec3 d = parts[std::size_t(j)].pos - parts[i].pos;
            if ((k->typeOfTank || k->typeOfSolidTank || k->typeOfEngine) && nk->connectTankAbove &&
                std::fabs(d.x) + std::fabs(d.z) < 0.1f)
                parts[i].flowNeighbours.push_back(c);
        }
    }
    return parts;
}

// Takes the parts by value because the run uses them up: moles drain, links are cut and
// activations are spent in the copy.
StageAnalysis::Result StageAnalysis::Analyse(std::vector<Part> parts, float g, float throttle) {
    Result result;
    const std::size_t n = parts.size();
    const Ids ids(parts);
    // Dropped parts are only flagged as not present, not erased, which keeps the indices in ids
    // valid for the whole run.
    std::vector<char> present(n, 1), lit(n, 0);
    std::vector<float> dry(n), molar(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        if (parts[i].container && !parts[i].formula.empty()) molar[i] = pipeManager::MolarMass(parts[i].formula);
        // Mass without the tracked compound stays fixed; massNow adds back whatever moles are
        // left. A part of 500 kg holding 1000 mol at 0.1 kg/mol has 400 kg dry.
        dry[i] = parts[i].mass - parts[i].moles * molar[i];
        lit[i] = parts[i].engine && parts[i].running;
    }
    auto massNow = [&] {
        double m = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (present[i]) m += dry[i] + parts[i].moles * molar[i];
        return float(m);
    };
    auto presentIndex = [&](int id) -> long {
        const long j = ids.find(id);
        return j >= 0 && present[std::size_t(j)] ? j : -1;
    };

    // Cuts the link to the part most nearly above and drops what then hangs on the separator.
    auto separate = [&](std::size_t s) {
        Part& sep = parts[s];
        // Marks the separator as spent before the early return, so it cannot separate twice.
        sep.separator = false;
        if (sep.attached.empty()) return;
        int cut = sep.attached.front();
        float best = 0.0f;
        for (int c : sep.attached) {
            const long j = presentIndex(c);
            if (j < 0) continue;
            zelvar::Vec3 d = parts[std::size_t(j)].pos - sep.pos;
            const float len = d.magnitude();
            d = len > 0.00001f ? d / len : zelvar::Vec3::zero();
            // The score runs from 2 for a part straight above, through 1 for one beside, to 0 for
            // one straight below. Since 0 does not beat the starting value, the first attached id
            // stays the choice if no part scores higher.
            if (d.y + 1.0f > best) {
                best = d.y + 1.0f;
                cut = c;
            }
        }
        auto unlink = [](std::vector<int>& v, int id) { v.erase(std::remove(v.begin(), v.end(), id), v.end()); };
        unlink(sep.attached, cut);
        // Both ends must forget the link, or a later separation starting on the other side could
        // still walk across it.
        if (const long j = ids.find(cut); j >= 0) unlink(parts[std::size_t(j)].attached, sep.id);

        // Walks the remaining attachments from the separator; everything reached, the separator
        // included, is what falls away.
        std::vector<char> seen(n, 0);
        std::vector<std::size_t> todo{s};
        seen[s] = 1;
        std::size_t reached = 1;
        while (!todo.empty()) {
            const std::size_t i = todo.back();
            todo.pop_back();
            for (int c : parts[i].attached) {
                const long j = presentIndex(c);
                if (j < 0 || seen[std::size_t(j)]) continue;
                seen[std::size_t(j)] = 1;
                ++reached;
                todo.push_back(std::size_t(j));
            }
        }
        const std::size_t count = std::size_t(std::count(present.begin(), present.end(), 1));
        // Reaching every remaining part means another attachment still holds the craft together,
        // as in a closed ring, so nothing is dropped.
        if (reached >= count) return;
        for (std::size_t i = 0; i < n; ++i)
            if (seen[i]) present[i] = 0;
    };

    result.startMass = massNow();
    // Each press spends at least one part's first activation, so this bounds the loop.
    for (std::size_t press = 0; press <= n; ++press) {
        std::string name;
        float height = 1000.0f;
        bool found = false;
        for (std::size_t i = 0; i < n; ++i) {
            const Part& p = parts[i];
            if (!present[i] || !p.stageable || !p.neverActivated) continue;
            // The lowest part not yet fired leads the press; at equal height the first in the list
            // wins. Parts at 1000 m or higher are not considered.
            if (p.pos.y < 1000.0f && p.pos.y < height) {
                height = p.pos.y;
                name = p.name;
                found = true;
            }
        }
        if (!found) break;

        Stage stage;
        stage.name = name;
        stage.massBefore = massNow();
        for (std::size_t i = 0; i < n; ++i) {
            Part& p = parts[i];
            // Parts of the same name less than 0.3 m from the leader fire with it. With the leader
            // at -2.0, one at -1.8 fires now and one at -1.6 waits for a later press.
            if (!present[i] || !p.stageable || std::fabs(p.pos.y - height) >= 0.3f || p.name != name) continue;
            stage.parts.push_back(p.id);
            p.neverActivated = false;
            // An activation toggles a liquid engine; a solid booster cannot be stopped.
            if (p.engine) lit[i] = p.solid ? 1 : !lit[i];
        }
        for (int id : stage.parts) {
            // Looked up again for each id, because an earlier separator of the same press may
            // already have dropped this one.
            const long i = presentIndex(id);
            if (i >= 0 && parts[std::size_t(i)].separator) separate(std::size_t(i));
        }

        // Joined containers of one compound even out fast against the engines' draw, so each
        // such pool drains as one.
        std::vector<std::size_t> up(n);
        // Pools are rebuilt for each press, as a drop can remove containers that linked others.
        // Each part starts as its own pool.
        std::iota(up.begin(), up.end(), 0);
        auto pooled = [&](std::size_t i) {
            return present[i] && parts[i].container && !parts[i].engineContainer && !parts[i].formula.empty();
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (!pooled(i)) continue;
            auto join = [&](int id) {
                const long j = presentIndex(id);
                // Different compounds do not mix, so a join between them is ignored.
                if (j < 0 || !pooled(std::size_t(j)) || parts[std::size_t(j)].formula != parts[i].formula) return;
                up[root(up, i)] = root(up, std::size_t(j));
            };
            for (int id : parts[i].pipeOut) join(id);
            for (int id : parts[i].flowNeighbours) join(id);
        }
        // Per running engine, the pools of its sources (one entry per joined container).
        std::vector<std::vector<std::size_t>> sources(n);
        for (std::size_t e = 0; e < n; ++e) {
            if (!present[e] || !lit[e]) continue;
            auto add = [&](int id) {
                const long j = id == 0 ? -1 : presentIndex(id);
                // Id 0 marks an unconnected inlet. Only containers holding the engine's fuel count
                // as sources, and two of them in one pool enter that pool twice, so it is drawn on
                // at twice the rate.
                if (j >= 0 && pooled(std::size_t(j)) && parts[std::size_t(j)].formula == parts[e].fuel)
                    sources[e].push_back(root(up, std::size_t(j)));
            };
            for (int id : parts[e].flowNeighbours) add(id);
            for (int id : parts[e].pipeIn) add(id);
        }
        std::vector<double> poolMoles(n, 0.0), draw(n, 0.0);
        bool first = true;
        // Taken after any drop, so the burn does not accelerate parts already gone, while
        // massBefore still includes them.
        float mass = massNow();
        double dv = 0, time = 0;
        // Within a phase the rates are constant. It ends when the first pool runs dry, after which
        // the engines still fed go on with new rates. Each phase empties at least one pool, so n +
        // 1 passes are enough.
        for (std::size_t phase = 0; phase <= n; ++phase) {
            std::fill(poolMoles.begin(), poolMoles.end(), 0.0);
            std::fill(draw.begin(), draw.end(), 0.0);
            for (std::size_t i = 0; i < n; ++i)
                if (pooled(i)) poolMoles[root(up, i)] += parts[i].moles;
            double force = 0, flow = 0;
            for (std::size_t e = 0; e < n; ++e) {
                if (sources[e].empty()) continue;
                const Part& p = parts[e];
                const float power = p.solid ? 1.0f : throttle;
                int live = 0;
                for (std::size_t pool : sources[e]) {
                    if (poolMoles[pool] <= kDryMoles) continue;
                    ++live;
                    // Each source gives the full demand. At throttle 0.1 and a flow rate of 250,
                    // two sources draw 50 mol/s together, although the thrust is capped at that of
                    // one.
                    draw[pool] += double(power) * p.flowRate;
                    flow += double(power) * p.flowRate * pipeManager::MolarMass(p.fuel);
                }
                // Two full containers still give no more than full power.
                force += double(std::min(live, 1)) * power * p.thrust * p.axial;
            }
            if (first) {
                stage.thrust = float(force);
                stage.massFlow = float(flow);
                stage.thrustToWeight = mass > 0.0f && g > 0.0f ? float(force / (double(mass) * g)) : 0.0f;
                first = false;
            }
            if (flow <= 0.0) break;
            double t = INFINITY;
            // The pool that empties soonest sets the length of the phase.
            for (std::size_t i = 0; i < n; ++i)
                if (draw[i] > 0.0) t = std::min(t, poolMoles[i] / draw[i]);
            const double m1 = double(mass) - flow * t;
            // Rocket equation with exhaust speed force / flow: 1000 N at 1 kg/s, burning from 100
            // kg down to 50 kg, adds 1000 * ln 2, about 693 m/s.
            if (m1 > 0.0) dv += force / flow * std::log(double(mass) / m1);
            time += t;
            for (std::size_t i = 0; i < n; ++i) {
                if (!pooled(i)) continue;
                const std::size_t pool = root(up, i);
                if (draw[pool] <= 0.0) continue;
                const double left = poolMoles[pool] - draw[pool] * t;
                // All containers of a pool lose the same fraction: if 25 of 100 mol are left, one
                // that held 40 keeps 10. Tiny remainders are set to zero so rounding cannot keep a
                // pool alive.
                parts[i].moles = left <= kDryMoles ? 0.0f : float(parts[i].moles * (left / poolMoles[pool]));
            }
            mass = massNow();
        }
        stage.deltaV = float(dv);
        stage.burnTime = float(time);
        stage.massAfter = massNow();
        result.totalDeltaV += stage.deltaV;
        result.stages.push_back(std::move(stage));
    }
    return result;
}

// Reuses Analyse instead of repeating its source and pool rules; only the thrust and flow at the
// start of a burn are read.
StageAnalysis::Propulsion StageAnalysis::CurrentPropulsion(std::vector<Part> parts, float throttle) {
    bool running = false;
    for (const Part& p : parts) running = running || (p.engine && p.running);
    if (running) {
        // A press below everything that fires nothing: the burn after it is what the running
        // engines give.
        Part idle;
        // With no mass and no engine the added part changes neither weight nor thrust. Its
        // neverActivated keeps the default true, and its height makes it the first press.
        idle.id = -1;
        idle.stageable = true;
        idle.pos = {0, -1.0e6f, 0};
        parts.push_back(idle);
    }
    const Result r = Analyse(std::move(parts), 9.81f, throttle);
    for (const Stage& s : r.stages) {
        // With engines running, the first stage is the answer even if its thrust is zero.
        // Otherwise presses that give no thrust, such as a lone separator, are passed over.
        if (running || s.thrust > 0.0f) return {s.thrust, s.massFlow};
    }
    return {};
}

float StageAnalysis::BurnTime(float deltaV, float mass, const Propulsion& p) {
    if (p.thrust <= 0.0f || p.massFlow <= 0.0f || mass <= 0.0f) return INFINITY;
    const double ve = double(p.thrust) / p.massFlow;
    // The rocket equation solved for propellant: with 1000 N, 1 kg/s and 100 kg, gaining 693 m/s
    // uses about 50 kg and so takes about 50 s.
    const double used = double(mass) * (1.0 - std::exp(-double(deltaV) / ve));
    return float(used / p.massFlow);
}

} // namespace ZelvarG
