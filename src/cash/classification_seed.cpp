/*
 * Supplies the rows a new CODCL.dbf is seeded with: four local taxes of kind "I" and seven fees of
 * kind "T", every code left empty.
 */
#include "cash/classification_seed.h"

namespace rarove::cash {

const std::vector<ClassificationSeedRow>& classificationSeed() {
    // Built once, on the first call, and returned by reference to every later caller.
    static const std::vector<ClassificationSeedRow> rows = {
        {1, "Impozit pe cladiri", "", "", "I"},
        {2, "Impozit pe teren intravilan", "", "", "I"},
        {3, "Impozit pe mijloace de transport", "", "", "I"},
        {4, "Impozit pe teren extravilan", "", "", "I"},
        {5, "Apa potabila", "", "", "T"},
        {6, "Concesionari", "", "", "T"},
        {7, "Iluminat", "", "", "T"},
        {8, "PSI", "", "", "T"},
        {9, "Paza", "", "", "T"},
        {10, "Taxa pe pasune", "", "", "T"},
        {11, "Vehicule lente", "", "", "T"},
    };
    return rows;
}

}  // namespace rarove::cash
