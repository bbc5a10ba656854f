/*
 * Checks the chemistry helper from its element table up to the gas formulas. A formula string is
 * parsed into two parallel lists, atoms and their amounts, and the compound's mass is the sum of
 * each atom's table mass times its amount. Unknown symbols weigh zero, and a formula that cannot
 * be read yields empty lists and zero mass instead of an exception. Pressure and density stand
 * apart from the parser and work on plain numbers. Many results are compared exactly, so the order
 * of float operations matters.
 */
#include "partbehaviours/Chemistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Chem = ZelvarG::Chemistry::Chemistry;

TEST(Chemistry, ElementTableHoldsExactlyTheTwentyElements) {
    const std::vector<std::pair<std::string, float>> expected = {
        {"H", 1.0f},     {"He", 4.0f},    {"Li", 6.941f},  {"Be", 9.01218f}, {"B", 10.81f},
        {"C", 12.0f},    {"N", 14.0f},    {"O", 16.0f},    {"F", 19.0f},     {"Ne", 20.179f},
        {"Na", 23.0f},   {"Mg", 24.305f}, {"Al", 27.0f},   {"Si", 28.0f},    {"P", 31.0f},
        {"S", 32.0f},    {"Cl", 35.453f}, {"Ar", 40.0f},   {"K", 39.0f},     {"Ca", 40.0f}};
    // Symbols and masses sit in parallel lists joined by index, so their sizes must agree before
    // the loop indexes both.
    ASSERT_EQ(Chem::symbol.size(), expected.size());
    ASSERT_EQ(Chem::atomicMass.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(Chem::symbol[i], expected[i].first);
        EXPECT_EQ(Chem::atomicMass[i], expected[i].second);
        EXPECT_EQ(Chem::AtomicMass(expected[i].first), expected[i].second);
    }
    EXPECT_EQ(Chem::gasConstant, 8.314f);
}

TEST(Chemistry, AtomicMassIsCaseSensitiveAndZeroForUnknownSymbols) {
    // The lookup needs the exact text: wrong case, a trailing space or a doubled symbol all miss
    // and give zero.
    for (const char* s : {"c", "h", "CL", "cl", "Xe", "", "HH", "H "}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(Chem::AtomicMass(s), 0.0f);
    }
}

TEST(Chemistry, FormulaGrammar) {
    struct Case {
        std::string formula;
        std::vector<std::string> atom;
        std::vector<std::int32_t> amount;
    };
    // A symbol is an uppercase letter with an optional lowercase one, followed by at most two
    // digits; no digits means 1. In C1000H4 the count is 10, the remaining zeros are skipped and H
    // starts the next atom. Repeated symbols stay separate entries, as CH3CH3 shows.
    const std::vector<Case> cases = {
        {"H2O", {"H", "O"}, {2, 1}},
        {"CO2", {"C", "O"}, {1, 2}},
        {"C10H22", {"C", "H"}, {10, 22}},
        {"CH3CH3", {"C", "H", "C", "H"}, {1, 3, 1, 3}},
        {"NaCl", {"Na", "Cl"}, {1, 1}},
        {"Xe", {"Xe"}, {1}},
        {"", {}, {}},
        {"h2o", {}, {}},
        {"Uuo", {"Uu"}, {1}},            // a third letter starts nothing unless uppercase
        {"C100", {"C"}, {10}},           // only two digits count
        {"C1000H4", {"C", "H"}, {10, 4}},
        {"2H2O", {"H", "O"}, {2, 1}},    // leading characters are passed over
        {"HHe", {"H", "He"}, {1, 1}},
        {"H02", {"H"}, {2}},             // a leading zero is still a decimal count
        {"N2H4", {"N", "H"}, {2, 4}},
        {"O2", {"O"}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const Chem::chemicalCompound compound(c.formula);
        EXPECT_EQ(compound.atom, c.atom);
        EXPECT_EQ(compound.amount, c.amount);
        EXPECT_FALSE(compound.unreadable);
    }
}

TEST(Chemistry, MolarMassesInFloatArithmetic) {
    struct Case {
        const char* formula;
        float mass;
    };
    // C10H22 gives 10 × 12 + 22 × 1 = 142. An unknown symbol does not spoil the rest: in XeF2, Xe
    // adds 0 and fluorine 2 × 19 = 38.
    const Case cases[] = {
        {"H2O", 18.0f},   {"CO2", 44.0f},        {"CH4", 16.0f}, {"NaCl", 23.0f + 35.453f},
        {"CH3CH3", 30.0f}, {"C10H22", 142.0f},   {"", 0.0f},     {"h2o", 0.0f},
        {"Xe", 0.0f},     {"XeF2", 38.0f},       {"Li2O", 6.941f * 2.0f + 16.0f},
        {"N2O4", 92.0f},  {"C12H26", 170.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Chem::CompoundMass(c.formula), c.mass);
    }
    EXPECT_EQ(Chem::CompoundMass("NaCl"), 58.453f);
}

TEST(Chemistry, UnreadableCountFailsTheWholeFormulaCleanly) {
    // The character right after a symbol is neither letter nor digit, or the two-character
    // count text holds something that is not a digit.
    for (const char* formula : {"Ca(OH)2", "H2O.", "H-1", "H+2", "H 2", "H2 ", "C1.5H4", "O2,", "H\xc3\xa9"}) {
        SCOPED_TRACE(formula);
        // Declared outside the macro, because a variable declared inside it would be out of scope
        // for the checks that follow.
        Chem::chemicalCompound compound("");
        EXPECT_NO_THROW(compound = Chem::chemicalCompound(formula));
        EXPECT_TRUE(compound.unreadable);
        // Atoms read before the bad character are dropped too: H2O. must not leave H and O behind.
        // In C1.5H4 the count text is "1.", which is not a number.
        EXPECT_TRUE(compound.atom.empty());
        EXPECT_TRUE(compound.amount.empty());
        EXPECT_EQ(Chem::CompoundMass(formula), 0.0f);
    }
}

TEST(Chemistry, PressureAndDensity) {
    // The arguments are volume, moles and temperature, giving 8.314 × 100 × 300 / 1 = 249420. The
    // exact checks below repeat the multiplications in a fixed order, since regrouping could
    // change the last bit.
    EXPECT_FLOAT_EQ(Chem::Pressure(1.0f, 100.0f, 300.0f), 249420.0f);
    EXPECT_EQ(Chem::Pressure(1.0f, 100.0f, 300.0f), 8.314f * 100.0f * 300.0f / 1.0f);
    EXPECT_EQ(Chem::Pressure(2.5f, 3.0f, 77.0f), 8.314f * 3.0f * 77.0f / 2.5f);
    for (float moles : {0.0f, 1.0f, 1e6f})
        for (float t : {0.0f, 300.0f, 1e4f}) {
            // Zero volume is a special case that returns 0 where the division would give infinity
            // or NaN; negative zero takes the same path.
            EXPECT_EQ(Chem::Pressure(0.0f, moles, t), 0.0f);
            EXPECT_EQ(Chem::Pressure(-0.0f, moles, t), 0.0f);
        }
    EXPECT_EQ(Chem::Density(4.0f, 10.0f), 2.5f);
    // Density has no such special case: volume divides mass directly, so 10 / 0 is infinite and 0
    // / 0 is NaN.
    EXPECT_TRUE(std::isinf(Chem::Density(0.0f, 10.0f)));
    EXPECT_TRUE(std::isnan(Chem::Density(0.0f, 0.0f)));
}
