// zelvar-tool chem: a chemical formula read the way propellant tanks read it.
#include "app/tools/ToolCommand.h"
#include "engine/math/FloatText.h"
#include "partbehaviours/Chemistry.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

namespace {

using ZelvarG::Chemistry::Chemistry;

/// The float as the number its shortest text names, so the JSON shows that text.
nlohmann::ordered_json floatJson(float v) {
    // JSON has no notation for infinity or NaN, so these become null.
    if (!std::isfinite(v)) return nullptr;
    double d = 0.0;
    // Widening the float directly would expose its rounding: 0.1f would print as
    // 0.10000000149011612, whereas going through its text gives 0.1.
    zelvar::FloatText::parse(zelvar::FloatText::format(v), d);
    return d;
}

// Returns 2 for a wrong number of arguments, 1 for an unreadable formula and 0 once the JSON is
// printed.
int run(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "zelvar-tool chem: expected exactly one formula (usage: chem FORMULA)\n";
        return 2;
    }
    const std::string& formula = args[0];
    const Chemistry::chemicalCompound compound(formula);
    if (compound.unreadable) {
        std::cerr << "zelvar-tool chem: formula '" << formula
                  << "' has a count that is not a decimal number\n";
        return 1;
    }

    nlohmann::ordered_json atoms = nlohmann::ordered_json::array();
    // atom and amount run in parallel: entry i of one belongs to entry i of the other.
    for (std::size_t i = 0; i < compound.atom.size(); ++i) {
        nlohmann::ordered_json entry;
        entry["symbol"] = compound.atom[i];
        entry["count"] = compound.amount[i];
        entry["atomicMass"] = floatJson(Chemistry::AtomicMass(compound.atom[i]));
        atoms.push_back(std::move(entry));
    }
    nlohmann::ordered_json j;
    j["formula"] = formula;
    j["atoms"] = std::move(atoms);
    j["molarMass"] = floatJson(Chemistry::CompoundMass(formula));
    // The formula comes from the command line and may hold invalid UTF-8. The replace handler
    // substitutes such bytes, where the default one would throw.
    std::cout << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}

} // namespace

// Constructed during static initialisation, which hands over run without a call from elsewhere.
static zelvar::tool::ToolCommandRegistrar reg(
    "chem", {"chem FORMULA",
             "atoms, counts and molar mass [g/mol] of a formula such as H2O; unknown elements weigh 0",
             run});
