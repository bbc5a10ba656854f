/*
 * Keeps a process-wide table from type name to the recipe for putting that behaviour on an object,
 * reading its template values and storing its references. registerBuiltTypes() fills the table
 * through add(), and find() and names() read it without filling it, so built types are found only
 * after that call. The table and the flag that marks it as filled are shared static state, and
 * resetStatics() clears both.
 */
#include "assembly/PartComponentTypes.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "partbehaviours/ActivatePart.h"
#include "partbehaviours/CommandPart.h"
#include "partbehaviours/FluidChamber.h"
#include "partbehaviours/Gimbal.h"
#include "partbehaviours/HandleInput.h"
#include "partbehaviours/Parachute.h"
#include "partbehaviours/Retract.h"
#include "partbehaviours/RocketEngine.h"
#include "partbehaviours/RocketGiro.h"
#include "partbehaviours/StageSeparator.h"
#include "partbehaviours/Staging.h"
#include "partbehaviours/FuelTank.h"
#include "partbehaviours/pipeManager.h"
#include "engine/render/Mesh.h"

namespace ZelvarG {

std::map<std::string, PartComponentTypes::Type, std::less<>>& PartComponentTypes::registry() {
    // Being local to the function, the map is constructed on the first call, so it is ready even
    // for a caller that runs during static initialisation.
    static std::map<std::string, Type, std::less<>> types;
    return types;
}

void PartComponentTypes::add(Type type) {
    // The key needs its own string, because the type is moved into the value together with its
    // name.
    std::string name = type.name;
    registry().insert_or_assign(std::move(name), std::move(type));
}

const PartComponentTypes::Type* PartComponentTypes::find(std::string_view name) {
    // The transparent comparator lets a string_view be looked up without building a std::string.
    // The returned pointer survives later add() calls, since map nodes do not move, but not
    // resetStatics().
    auto& types = registry();
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

std::vector<std::string> PartComponentTypes::names() {
    std::vector<std::string> out;
    for (const auto& [name, type] : registry()) out.push_back(name);
    return out;
}

void PartComponentTypes::registerBuiltTypes() {
    // A repeat call leaves the table alone, so a built type replaced through add() after the first
    // call stays replaced.
    if (builtRegistered_) return;
    builtRegistered_ = true;

    Type container = fieldsType<pipeManager>("pipeManager");
    container.references["pipeMaterial"] = materialField(&pipeManager::pipeMaterial);
    container.references["pivotMaterial"] = materialField(&pipeManager::pivotMaterial);
    add(std::move(container));

    Type tank = fieldsType<FuelTank>("FuelTank");
    tank.references["TankMeasures"] = nodeField(&FuelTank::TankMeasures);
    add(std::move(tank));

    add(fieldsType<FluidChamber>("FluidChamber"));

    Type engine = fieldsType<RocketEngine>("RocketEngine");
    engine.references["flame"] = nodeField(&RocketEngine::flame);
    // Unlike flame, which takes the node itself, this looks up the component on the node; if
    // "@exhaust" names a node without it, set returns false with a message quoting that node's
    // name.
    engine.references["exhaust"] = componentField(&RocketEngine::exhaust);
    engine.references["smoke"] = componentField(&RocketEngine::smoke);
    engine.references["Nozzle"] = componentField(&RocketEngine::Nozzle);
    engine.references["Gimbal"] = nodeField(&RocketEngine::Gimbal);
    add(std::move(engine));

    Type gimbal = fieldsType<Gimbal>("Gimbal");
    gimbal.references["StaticParts"] = nodeField(&Gimbal::StaticParts);
    add(std::move(gimbal));

    Type separator = fieldsType<StageSeparator>("StageSeparator");
    separator.references["DecouplerFairing"] = nodeField(&StageSeparator::DecouplerFairing);
    separator.references["DecouplerFairingBaseMesh"] = meshField(&StageSeparator::DecouplerFairingBaseMesh);
    add(std::move(separator));

    Type chute = fieldsType<Parachute>("Parachute");
    chute.references["phatch"] = nodeField(&Parachute::phatch);
    chute.references["ParachuteCloth"] = nodeField(&Parachute::ParachuteCloth);
    chute.references["DestroyParticles"] = nodeField(&Parachute::DestroyParticles);
    add(std::move(chute));

    Type legs = fieldsType<Retract>("Retract");
    legs.references["RetractObject1"] = nodeField(&Retract::RetractObject1);
    legs.references["RetractObject2"] = nodeField(&Retract::RetractObject2);
    add(std::move(legs));

    add(fieldsType<CommandPart>("CommandPart"));

    Type handle = fieldsType<HandleInput>("HandleInput");
    handle.references["HandleTransform"] = nodeField(&HandleInput::HandleTransform);
    add(std::move(handle));
    add(fieldsType<RocketGiro>("RocketGiro"));
    add(fieldsType<Staging>("Staging"));
    Type tap = fieldsType<ActivatePart>("ActivatePart");
    tap.references["TransferredSpaceCraft"] = nodeField(&ActivatePart::TransferredSpaceCraft);
    add(std::move(tap));
}

void PartComponentTypes::resetStatics() {
    registry().clear();
    // Must go with the clear: were the flag left true, the next registerBuiltTypes() would return
    // early and the table would stay empty.
    builtRegistered_ = false;
}

} // namespace ZelvarG
