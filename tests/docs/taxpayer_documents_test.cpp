// Single-taxpayer documents: the form of address, the household chooser and its
// complaints, the document's pairs and its output name.
#include "docs/taxpayer_documents.h"

#include <gtest/gtest.h>

#include "app/folder_files.h"
#include "app/refusal.h"
#include "docs/docs_fixture.h"

namespace rarove::docs::test {
namespace {

TEST(FormOfAddress, OnlyAWomansPersonalCodeIsDoamna) {
    // The cases expect "doamna" only for thirteen-digit codes whose first digit is 2, 4, 6 or 8,
    // with spaces around the code ignored. Shorter codes, an empty code and a code with a letter
    // all give "domnul".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1800101221144", "domnul"},
        {"2800101221144", "doamna"},
        {"5010101221144", "domnul"},
        {"6010101221144", "doamna"},
        {"7010101221144", "domnul"},
        {"8010101221144", "doamna"},
        {"4800101221144", "doamna"},
        {"3800101221144", "domnul"},
        {"4221306", "domnul"},
        {"26", "domnul"},
        {"", "domnul"},
        {" 2800101221144 ", "doamna"},
        {"2800101A21144", "domnul"},
    };
    for (const auto& [cnp, expected] : cases)
        EXPECT_EQ(formOfAddress(cnp), expected) << "'" << cnp << "'";
}

using Chooser = DocsFolder;

TEST_F(Chooser, EntriesAndComplaints) {
    household(1, "VALE", "3", "Pop Ana");
    household(2, "DEAL", "7", "Pop Ion");
    household(3, "DEAL", "12", "Ana Maria");
    household(4, "DEAL", "7", "Pop Ion", "2800101221144");  // same text as IDGOS 2
    // A household with no village still loads but gives no village entry, so only DEAL and VALE
    // are listed.
    household(5, "", "1", "Fara sat");
    const auto c = HouseholdChooser::load(db());
    EXPECT_EQ(c.villages(), (std::vector<std::string>{"DEAL", "VALE"}));
    std::vector<std::pair<std::int64_t, std::string>> deal;
    for (const auto* e : c.entries("DEAL"))
        deal.emplace_back(e->IDGOS, e->text);
    // Entries are ordered by their "name rol.ROL" text; the two equal texts come in IDGOS order
    // here, 2 before 4.
    EXPECT_EQ(deal, (std::vector<std::pair<std::int64_t, std::string>>{
                        {3, "Ana Maria rol.12"}, {2, "Pop Ion rol.7"}, {4, "Pop Ion rol.7"}}));
    EXPECT_TRUE(c.entries("MUNTE").empty());

    // Two entries that cannot be told apart: the first in order.
    EXPECT_EQ(c.choose("DEAL", "Pop Ion rol.7").IDGOS, 2);
    struct Bad {
        std::string village, holder, message, control;
    };
    // Each Hint refusal names the control to fix: a missing village, a missing holder, or a holder
    // that is not in the chosen village.
    for (const auto& b : std::vector<Bad>{
             {"", "Pop Ion rol.7", "Nu ati ales Localitatea!", "Village"},
             {"MUNTE", "", "Nu ati ales Titularul!", "Holder"},
             {"VALE", "Pop Ion rol.7", "Nu exista Titularul in satul ales!", "Holder"}}) {
        try {
            c.choose(b.village, b.holder);
            ADD_FAILURE() << b.message;
        } catch (const app::Refusal& r) {
            EXPECT_EQ(r.kind(), app::RefusalKind::Hint);
            EXPECT_EQ(r.what(), b.message);
            EXPECT_EQ(r.control(), b.control);
        }
    }
}

using TaxpayerDocuments = DocsFolder;

TEST_F(TaxpayerDocuments, PairsAndTheSharedOutputName) {
    // The braces in the address check that a value can never open or close an RTF group.
    household(1, "DEAL", "7", "Pop Ana", "2800101221144", "FIZICA", "NU", "Str. {Mare} 1");
    const auto chooser = HouseholdChooser::load(db());
    const auto& h = chooser.choose("DEAL", "Pop Ana rol.7");

    const auto first = generateTaxpayerDocument(db(), settings, TaxpayerDocument::Certificate, h,
                                                state.outputFolder);
    EXPECT_EQ(first.file, state.outputFolder / "Cert0.rtf");
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [k, v] : first.pairs)
        pairs.emplace_back(k, v.shown());
    // The pairs keep the raw text, braces included; the form of address comes from the CNP.
    EXPECT_EQ(pairs,
              (std::vector<std::pair<std::string, std::string>>{{"[JUDET]", "Olt"},
                                                                {"[PRIMARIA]", "Primaria Deal"},
                                                                {"[PRIMAR]", "Ion Vasile"},
                                                                {"[CUI]", "4221306"},
                                                                {"[ROL]", "7"},
                                                                {"[DL]", "doamna"},
                                                                {"[NUMEP]", "Pop Ana"},
                                                                {"[ADRESA]", "Str. {Mare} 1"},
                                                                {"[CNP]", "2800101221144"}}));
    const auto doc = readBytes(first.file);
    EXPECT_NE(doc.find("DOAMNA POP ANA"), std::string::npos);
    EXPECT_NE(doc.find("STR. (MARE) 1"), std::string::npos);
    // No '[' left means every placeholder of the certificate was filled.
    EXPECT_EQ(doc.find('['), std::string::npos);
    EXPECT_EQ(opener->opened, std::vector<std::filesystem::path>{first.file});

    // The certificate is open in the word processor: the address takes the next number.
    std::ofstream(app::officeLockFile(first.file)) << "lock";
    const auto second =
        generateTaxpayerDocument(db(), settings, TaxpayerDocument::Address, h, state.outputFolder);
    // Every document kind shares the "Cert" base name, so the address takes the next free number.
    EXPECT_EQ(second.file, state.outputFolder / "Cert1.rtf");
    EXPECT_NE(readBytes(first.file).find("CERTIFICAT FISCAL"), std::string::npos);
    EXPECT_NE(readBytes(second.file).find("ADRESA DE INFIINTARE A POPRIRII"), std::string::npos);
    // Closed again: the annex replaces it.
    std::filesystem::remove(app::officeLockFile(first.file));
    const auto third =
        generateTaxpayerDocument(db(), settings, TaxpayerDocument::Annex, h, state.outputFolder);
    // With the lock gone, Cert0.rtf is deleted and reused for the annex.
    EXPECT_EQ(third.file, state.outputFolder / "Cert0.rtf");
    EXPECT_NE(readBytes(third.file).find("ANEXA"), std::string::npos);

    // Without the AIP.rtf template the address is refused before any file is written or opened.
    std::filesystem::remove(state.dataFolder / "AIP.rtf");
    try {
        generateTaxpayerDocument(db(), settings, TaxpayerDocument::Address, h, state.outputFolder);
        ADD_FAILURE();
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Fisier lipsa");
        EXPECT_EQ(std::string(r.what()), "Modelul " + (state.dataFolder / "AIP.rtf").string() +
                                             " nu exista!\r\nActualizati programul!");
    }
    // Only the three documents that were written were opened; the refused one added nothing.
    EXPECT_EQ(opener->opened.size(), 3u);
}

}  // namespace
}  // namespace rarove::docs::test
