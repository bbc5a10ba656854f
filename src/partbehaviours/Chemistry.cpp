/*
 * Reads chemical formulas into symbols and counts, and derives molar mass and gas pressure from
 * them. CompoundMass parses the formula, then sums AtomicMass times the count for each entry: H2O
 * gives 2 * 1 + 1 * 16 = 18.
 */
#include "partbehaviours/Chemistry.h"

#include "engine/core/Log.h"

namespace ZelvarG::Chemistry {

namespace {

// Formulas are ASCII; any other byte is neither a letter nor a digit.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetter(char c) { return isUpper(c) || isLower(c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

Chemistry::chemicalCompound::chemicalCompound(const std::string& name) {
    const std::size_t n = name.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!isUpper(name[i])) continue;
        std::size_t p = i + 1;
        if (p < n && isLower(name[p])) ++p;
        atom.emplace_back(name, i, p - i);

        std::int32_t count = 1;
        if (p < n && !isLetter(name[p])) {
            // The count is one character when the formula ends or a letter follows it, otherwise
            // two. In C12H26 this reads 12 and 26. The outer loop later passes over these digits
            // because they are not capitals.
            const std::size_t len = (p + 1 == n || isLetter(name[p + 1])) ? 1 : 2;
            count = 0;
            for (std::size_t k = p; k < p + len; ++k) {
                if (!isDigit(name[k])) {
                    // Something like "Ca(OH)2": the count cannot be read, so the whole
                    // formula weighs nothing rather than a guessed part of it.
                    zelvar::Log::debug("Chemistry: unreadable count in formula \"", name, "\"");
                    atom.clear();
                    amount.clear();
                    unreadable = true;
                    return;
                }
                count = count * 10 + (name[k] - '0');
            }
        }
        // Pushed once for each symbol, 1 when no count is written, so atom and amount stay
        // index-aligned as CompoundMass needs.
        amount.push_back(count);
    }
}

float Chemistry::AtomicMass(const std::string& atom) {
    for (std::size_t i = 0; i < symbol.size(); ++i)
        if (symbol[i] == atom) return atomicMass[i];
    return 0.0f;
}

float Chemistry::CompoundMass(const std::string& chemicalFormula) {
    const chemicalCompound compound(chemicalFormula);
    float mass = 0.0f;
    for (std::size_t i = 0; i < compound.atom.size(); ++i)
        mass += AtomicMass(compound.atom[i]) * static_cast<float>(compound.amount[i]);
    return mass;
}

// With volume in cubic metres and temperature in kelvin the result is in pascals: 1 mol at 300 K
// in 0.01 gives 8.314 * 300 / 0.01 = 249420.
float Chemistry::Pressure(float volume, float moles, float temperature) {
    if (volume == 0.0f) return 0.0f;
    return gasConstant * moles * temperature / volume;
}

float Chemistry::Density(float volume, float mass) { return mass / volume; }

} // namespace ZelvarG::Chemistry
