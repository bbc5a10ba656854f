#include "assembly/PartComponentTypes.h"

#include "engine/render/Material.h"
#include "partbehaviours/FluidChamber.h"
#include "partbehaviours/FuelTank.h"
#include "partbehaviours/pipeManager.h"
#include "engine/render/Mesh.h"

namespace ZelvarG {

std::map<std::string, PartComponentTypes::Type, std::less<>>& PartComponentTypes::registry() {
    static std::map<std::string, Type, std::less<>> types;
    return types;
}

void PartComponentTypes::add(Type type) {
    std::string name = type.name;
    registry().insert_or_assign(std::move(name), std::move(type));
}

const PartComponentTypes::Type* PartComponentTypes::find(std::string_view name) {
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
}

void PartComponentTypes::resetStatics() {
    registry().clear();
    builtRegistered_ = false;
}

} // namespace ZelvarG
