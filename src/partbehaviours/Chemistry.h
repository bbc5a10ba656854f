#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZelvarG::Chemistry {

/// Atomic masses, formula parsing and the ideal-gas law behind propellant containers.
class Chemistry {
public:
    /// [g/mol], index-aligned with symbol.
    static constexpr std::array<float, 20> atomicMass{
        1.0f,  4.0f,  6.941f, 9.01218f, 10.81f, 12.0f,    14.0f, 16.0f, 19.0f, 20.179f,
        23.0f, 24.305f, 27.0f, 28.0f,   31.0f,  32.0f, 35.453f, 40.0f, 39.0f, 40.0f};
    static constexpr std::array<std::string_view, 20> symbol{
        "H",  "He", "Li", "Be", "B", "C", "N",  "O",  "F", "Ne",
        "Na", "Mg", "Al", "Si", "P", "S", "Cl", "Ar", "K", "Ca"};
    /// [J/(mol·K)]
    static constexpr float gasConstant = 8.314f;

    /// One formula split into element symbols and their counts, in formula order, unmerged.
    struct chemicalCompound {
        std::vector<std::string> atom;
        std::vector<std::int32_t> amount;
        /// True when a count was not a decimal number; atom and amount are then empty.
        bool unreadable = false;

        explicit chemicalCompound(const std::string& name);
    };

    /// [g/mol]; 0 for a symbol not in the table (case-sensitive).
    static float AtomicMass(const std::string& atom);
    /// Molar mass [g/mol]; 0 when the formula yields no entries.
    static float CompoundMass(const std::string& chemicalFormula);
    /// Ideal-gas pressure; exactly 0 for a zero volume.
    static float Pressure(float volume, float moles, float temperature);
    static float Density(float volume, float mass);
};

} // namespace ZelvarG::Chemistry
