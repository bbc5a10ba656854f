#pragma once
// A large design built from the real catalogue the way the building holds one: columns of an
// engine under a resized, painted, filled tank, a fuel pump on the tank's side piped to the
// engine, a second resized tank and a separator, every part linked to its neighbours. Shared by
// the load benchmark and the tests that check a large design survives a load and a save.
#include "assembly/PartsList.h"
#include "assembly/VABMode.h"
#include "craft/RocketSave.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "partbehaviours/pipeManager.h"

#include <cstddef>
#include <vector>

namespace craft_test {

/// Makes `count` parts under `construction` with ids 1..count; false when a catalogue part is
/// missing or lacks the pipe ends the pattern needs.
inline bool buildBigDesign(zelvar::Scene& scene, zelvar::SceneObject& construction, const ZelvarG::PartsList& catalogue,
                           int count) {
    using ZelvarG::pipeManager;
    using ZelvarG::VABMode;
    const char* pattern[] = {"Lifter Engine", "C Fuel Tank", "Fuel Pump", "N Fuel Tank", "Stage Separator"};
    constexpr int kColumns = 10;
    std::vector<zelvar::SceneObject*> made;
    made.reserve(std::size_t(count));
    float top[kColumns] = {};
    int below[kColumns] = {};
    int tankOf[kColumns] = {};
    int engineOf[kColumns] = {};
    for (int id = 1; id <= count; ++id) {
        const int c = (id - 1) % kColumns;
        const int step = ((id - 1) / kColumns) % 5;
        const zelvar::Vec3 base{3.5f * float(c % 5), 0.0f, 3.5f * float(c / 5)};
        zelvar::SceneObject* p = ZelvarG::RocketSave::CopyFromCatalogue(scene, catalogue, pattern[step], &construction,
                                                                         id, {}, {}, {});
        VABMode* v = p ? p->getComponent<VABMode>() : nullptr;
        if (!v) return false;
        made.push_back(p);
        const auto link = [&](int other) {
            v->id_connected.push_back(other);
            made[std::size_t(other - 1)]->getComponent<VABMode>()->id_connected.push_back(id);
        };
        if (v->adaptModel) v->AdaptObject(0.5f + 0.125f * float(id % 5), 0.5f + 0.25f * float(id % 7));
        if (v->TankColor) v->SetColor(id % 4, catalogue.paint(id % 4));
        pipeManager* k = p->getComponent<pipeManager>();
        if (k && k->typeOfTank) k->fluidContent.moles.assign(k->fluidContent.chemical_formula.size(), 10.0f * float(id));
        if (step == 2) {
            // Beside its tank, turned to face away from the column, outlet 0 feeding the engine.
            p->setLocalPosition({base.x + 1.3f, top[c] - 0.5f, base.z});
            p->setLocalEulerAngles({0, 90, 0});
            link(tankOf[c]);
            pipeManager* e = made[std::size_t(engineOf[c] - 1)]->getComponent<pipeManager>();
            if (!k || k->originPipeEnd_id.empty() || !e || e->endPipeOrigin_id.empty()) return false;
            k->originPipeEnd_id[0] = engineOf[c];
            k->originPipeEnd_pipemanager_id[0] = 0;
            e->endPipeOrigin_id[0] = id;
            e->endPipeOrigin_pipemanager_id[0] = 0;
            continue;
        }
        top[c] += v->Height;
        p->setLocalPosition({base.x, top[c], base.z});
        top[c] += v->Height;
        if (below[c]) link(below[c]);
        below[c] = id;
        if (step == 0) engineOf[c] = id;
        if (step == 1) tankOf[c] = id;
    }
    return true;
}

} // namespace craft_test
