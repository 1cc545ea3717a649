// The budget classification nomenclature a new data folder starts with: one row per
// claim group, both codes empty for the office to fill in.
#pragma once

#include <string>
#include <vector>

namespace rarove::cash {

struct ClassificationSeedRow {
    // IDCOD in a new data folder. The creator allocates each row's identifier from the
    // IDCOD counter, one by one in this order, which gives 1 to 11 on a fresh counter.
    long long idCod = 0;
    std::string grupa;   // GRUPA: claim group, matched exactly by posting and assessment
    std::string codClF;  // CODCLF: code for natural persons
    std::string codClJ;  // CODCLJ: code for legal persons
    std::string tip;     // TIP: "I" for the four local taxes, "T" for every other group
};

// The initial rows of CODCL.dbf, in insertion order.
const std::vector<ClassificationSeedRow>& classificationSeed();

}  // namespace rarove::cash
