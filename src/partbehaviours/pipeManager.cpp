/*
 * Holds a part's fluid amounts and sets up its pipe connections and their visuals. On parts that
 * are not tanks, awake sizes the connection arrays to the outlets and inlets and then builds the
 * visuals; start records the initial mass. Use lowers the moles but leaves the part's mass alone,
 * so updateMass has to run afterwards for actualMass to follow. Formulas and moles are parallel
 * lists matched by index.
 */
#include "partbehaviours/pipeManager.h"

#include "assembly/Pipe.h"
#include "assembly/VABMode.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace ZelvarG {

using zelvar::SceneObject;
using zelvar::Vec3;

pipeManager::~pipeManager() = default;

// Drops the shared marker mesh; the next inlet marker builds a new one.
void pipeManager::resetStatics() { pivotMesh_.reset(); }

float pipeManager::MolarMass(const std::string& formula) {
    if (formula == "C") return 12.0f;
    if (formula == "O") return 16.0f;
    if (formula == "N") return 14.0f;
    return 0.0f;
}

float pipeManager::Use(const std::string& cm, float FlowRate) {
    auto& formulas = fluidContent.chemical_formula;
    auto& moles = fluidContent.moles;
    // The last entry of a repeated formula is the one drawn from.
    std::size_t index = formulas.size();
    for (std::size_t i = 0; i < formulas.size(); ++i)
        if (formulas[i] == cm) index = i;
    // A formula without a matching entry in moles counts as not held.
    if (index == formulas.size() || index >= moles.size()) return 0.0f;
    // A rate of zero or less asks for nothing; answering it would divide by zero.
    if (!(FlowRate > 0.0f)) return 0.0f;

    const float n = moles[index];
    // The stock is compared with one second's demand, so the returned fraction falls below 1 as
    // soon as less than that is left.
    const float b = n < 0.0f ? 0.0f : (n > FlowRate ? FlowRate : n);
    float taken = b * zelvar::Time::fixedDeltaTime;
    // Matters for steps longer than a second, which could otherwise take more than the stock.
    if (taken > n) taken = n;
    // A negative stock makes the cap above negative; resetting it to 0 leaves that stock unchanged
    // instead of altering it.
    if (taken < 0.0f) taken = 0.0f;
    moles[index] = n - taken;
    return b / FlowRate;
}

void pipeManager::updateMass() {
    if (auto* part = getComponent<VABMode>()) updateMass(*part);
}

// Starts from the dry mass each time, so repeated calls do not add up: 10 mol of "O" in a part of
// mass 5 gives 165. Entries beyond the shorter list are ignored.
void pipeManager::updateMass(VABMode& part) const {
    const auto& formulas = fluidContent.chemical_formula;
    const auto& moles = fluidContent.moles;
    float contents = 0.0f;
    for (std::size_t i = 0; i < formulas.size() && i < moles.size(); ++i) {
        const float perMole = MolarMass(formulas[i]);
        if (perMole != 0.0f) contents += moles[i] * perMole;
    }
    part.actualMass = contents + part.Mass;
}

void pipeManager::awake() {
    // Tanks skip the whole setup: their connection arrays stay as they are and no pipes or markers
    // are drawn.
    if (typeOfTank) return;
    originPipeEnd_id.assign(originPipe.size(), 0);
    originPipeEnd_pipemanager_id.assign(originPipe.size(), 0);
    endPipeOrigin_id.assign(endPipe.size(), 0);
    endPipeOrigin_pipemanager_id.assign(endPipe.size(), 0);
    // Must be sized before createPipeVisuals, which writes into it by outlet index.
    pipeConstructor.assign(originPipe.size(), nullptr);
    createPipeVisuals();
}

void pipeManager::start() {
    const auto& moles = fluidContent.moles;
    const auto& formulas = fluidContent.chemical_formula;
    if (moles.empty() || formulas.empty()) return;
    const float perMole = MolarMass(formulas[0]);
    // Only the first compound counts here, unlike in updateMass, which adds up all of them.
    if (perMole != 0.0f) initialMass = moles[0] * perMole;
}

void pipeManager::createPipeVisuals() {
    // Pipe visuals hang under the part's third child; a part modelled without one draws none.
    SceneObject* holder = object()->child(2);
    if (!holder) return;
    zelvar::Scene* s = object()->scene();
    SceneObject* part = object();

    for (std::size_t i = 0; i < originPipe.size(); ++i) {
        SceneObject* node = s->createObject("pipeRenderer", holder);
        // The tube's points are in the part's frame, so the node takes the part's frame.
        node->setPositionAndRotation(part->position(), part->rotation());
        const Vec3 partScale = part->lossyScale(), holderScale = holder->lossyScale();
        // Dividing by the holder's scale cancels it: a part scale of 2 under a holder scale of 4
        // gives 0.5, and 4 * 0.5 is 2 again. An axis where the holder's scale is 0 falls back to
        // 1.
        node->setLocalScale({holderScale.x != 0.0f ? partScale.x / holderScale.x : 1.0f,
                             holderScale.y != 0.0f ? partScale.y / holderScale.y : 1.0f,
                             holderScale.z != 0.0f ? partScale.z / holderScale.z : 1.0f});
        node->addComponent<zelvar::MeshRenderer>()->setMaterial(pipeMaterial);
        node->addComponent<zelvar::MeshFilter>();
        auto* pipe = node->addComponent<Pipe>();
        pipe->PointA = originPipe[i];
        pipeConstructor[i] = pipe;
    }
    for (const Vec3& inlet : endPipe) {
        SceneObject* pivot = s->createObject("Pivot", holder);
        pivot->setLocalPosition(inlet);
        pivot->setLocalScale({0.3f, 0.3f, 0.3f});
        // A unit-diameter sphere, so a marker is as wide as a default tube (radius 0.15).
        if (!pivotMesh_) pivotMesh_ = zelvar::MeshBuilder::sphere(0.5f);
        pivot->addComponent<zelvar::MeshFilter>()->mesh = pivotMesh_;
        pivot->addComponent<zelvar::MeshRenderer>()->setMaterial(pivotMaterial);
    }
}

} // namespace ZelvarG
