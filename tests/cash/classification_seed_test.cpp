/*
 * Checks the built-in seed list: eleven rows in a fixed order with identifiers 1 to 11, each with
 * its group name and kind, and with both codes empty. It also checks that every seed name fits the
 * GRUPA field of the CODCL.dbf schema and that every kind is one character long.
 */
#include "cash/classification_seed.h"

#include <gtest/gtest.h>

#include "db/schema.h"

namespace rarove::cash {
namespace {

TEST(ClassificationSeed, ElevenGroupsTaxesFirstWithEmptyCodes) {
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"Impozit pe cladiri", "I"},
        {"Impozit pe teren intravilan", "I"},
        {"Impozit pe mijloace de transport", "I"},
        {"Impozit pe teren extravilan", "I"},
        {"Apa potabila", "T"},
        {"Concesionari", "T"},
        {"Iluminat", "T"},
        {"PSI", "T"},
        {"Paza", "T"},
        {"Taxa pe pasune", "T"},
        {"Vehicule lente", "T"},
    };
    const auto& rows = classificationSeed();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        // Identifiers equal position plus one, so the seed occupies 1 to 11 without gaps.
        EXPECT_EQ(rows[i].idCod, static_cast<long long>(i + 1));
        EXPECT_EQ(rows[i].grupa, expected[i].first);
        EXPECT_EQ(rows[i].tip, expected[i].second);
        EXPECT_EQ(rows[i].codClF, "");
        EXPECT_EQ(rows[i].codClJ, "");
    }
}

TEST(ClassificationSeed, FitsTheNomenclatureTable) {
    const db::TableSchema* table = db::findTable("CODCL.dbf");
    ASSERT_NE(table, nullptr);
    const auto grupa = static_cast<size_t>(table->findField("GRUPA")->length);
    for (const auto& row : classificationSeed()) {
        // A name longer than the GRUPA field length would not fit the stored column.
        EXPECT_LE(row.grupa.size(), grupa) << row.grupa;
        EXPECT_EQ(row.tip.size(), 1u);
    }
}

}  // namespace
}  // namespace rarove::cash
