// Payment notices: the amounts of a household as the documents state them (worked out by
// hand), the pairs of a page, the selection of households, and a whole run.
#include "docs/notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/refusal.h"
#include "db/errors.h"
#include "docs/docs_fixture.h"
#include "docs/household_amounts.h"

namespace rarove::docs::test {
namespace {

// Unwraps the parsed display date without a check, so each text passed here must be a valid
// "dd.mm.yyyy" date.
Date date(const std::string& text) {
    return *collect::parseDisplayDate(text);
}

// Reads the household's village from its Gospodar row, then runs the real selection over that
// whole village and picks the household by id. A row for the id must exist, because rows[0] is
// read unchecked. Throws when the selection leaves the household out.
reg::Household householdOf(db::Database& db, std::int64_t id) {
    NoticeSelection all;
    all.village =
        db::toText(db.query("SELECT SATUL FROM Gospodar WHERE IDGOS = ?", {id}).rows[0][0]);
    for (auto& h : selectHouseholds(db, all))
        if (h.id == id) return h;
    throw std::runtime_error("no household");
}

// Turns every pair into key and shown text, in page order, so a whole page can be compared with
// one EXPECT_EQ.
std::vector<std::pair<std::string, std::string>> shown(const Pairs& pairs) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [k, v] : pairs)
        out.emplace_back(k, v.shown());
    return out;
}

std::string valueOf(const Pairs& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs)
        if (k == key) return v.shown();
    return "<none>";
}

using Amounts = DocsFolder;

// Each case is one household whose id is its position in the list, starting at 1. Later checks
// reach cases by that id: 4 is the 49 lei case, 7 the legal person, 8 the advance, 9 the credit
// and 12 NOTAX.
TEST_F(Amounts, TaxLinesAsTheDocumentsStateThem) {
    struct Case {
        const char* what;
        std::int64_t SUMA, REST, REDUC, DATOR, DEPOZ, MAJOR;
        const char* date;
        std::int64_t CUR1, RAM1, RED1, MAJOR1, DEPLATA;
        const char* tip = "FIZICA";
        const char* notax = "NU";
        std::int64_t SCUTIRE = 0;
    };
    // CUR1 is the current sum after any bonus, as in the first case: 5000 − 500 = 4500. DEPLATA is
    // CUR1 + RAM1 + MAJOR1, for example 51 + 1000 + 93 = 1144, where 93 = 1000 × 73 days × 0.1 % +
    // 20 carried. The exempt case sets SCUTIRE to the whole sum, so everything is 0.
    const std::vector<Case> cases = {
        {"bonus by 31 March", 5000, 5000, 500, 0, 0, 0, "15.03.2010", 4500, 0, 500, 0, 4500},
        {"1 April: 2500 x 1 day = 2.5 -> 2", 5000, 5000, 500, 0, 0, 0, "01.04.2010", 5000, 0, 0, 2,
         5002},
        {"2500 at 17.2 %, 2500 at 8 %", 5000, 5000, 500, 0, 0, 0, "10.10.2010", 5000, 0, 0, 630,
         5630},
        {"49 lei gets its bonus whatever BONIF50", 49, 49, 5, 0, 0, 0, "15.03.2010", 44, 0, 5, 0,
         44},
        {"49 lei due whole on 31 March: 49 x 17.2 %", 49, 49, 0, 0, 0, 0, "10.10.2010", 49, 0, 0, 8,
         57},
        {"51 lei splits 25 + 26: 4 + 2", 51, 51, 0, 0, 0, 0, "10.10.2010", 51, 0, 0, 6, 57},
        {"legal person: no bonus whatever REDUCERE_JURIDICE", 1000, 1000, 100, 0, 0, 0,
         "15.03.2010", 1000, 0, 0, 0, 1000, "JURIDICA"},
        {"advance left pays the first instalment: 300 x 17.2 % + 500 x 8 %", 1000, 1000, 0, 100,
         300, 0, "10.10.2010", 1000, -200, 0, 92, 892},
        {"credit beyond everything", 1000, 1000, 0, 0, 1500, 0, "10.10.2010", 1000, -1500, 0, 0,
         -500},
        {"arrears 1000 x 73 days + carried 20", 51, 51, 0, 1000, 0, 20, "15.03.2010", 51, 1000, 0,
         93, 1144},
        {"carried 20 + 500 x 5 days = 2.5 -> 2", 1000, 1000, 0, 0, 0, 20, "05.04.2010", 1000, 0, 0,
         22, 1022},
        {"NOTAX: no increases at all", 1000, 1000, 0, 200, 0, 30, "10.10.2010", 1000, 200, 0, 0,
         1200, "FIZICA", "DA"},
        {"exempt", 1000, 1000, 100, 0, 0, 0, "15.03.2010", 0, 0, 0, 0, 0, "FIZICA", "NU", 1000},
    };
    std::int64_t id = 0;
    for (const auto& c : cases) {
        ++id;
        household(id, "DEAL", std::to_string(id), "Contribuabil " + std::to_string(id),
                  "1800101221144", c.tip, c.notax);
        balance(id, id, "Impozit pe cladiri", c.SUMA, c.REST, c.REDUC, c.DATOR, c.DEPOZ, c.MAJOR,
                c.SCUTIRE);
    }
    // Every household is written before any is read, so each selection sees the full village.
    id = 0;
    for (const auto& c : cases) {
        ++id;
        const auto h = householdOf(db(), id);
        const auto a = householdAmounts(db(), h, date(c.date));
        ASSERT_EQ(a.taxes.size(), 1u) << c.what;
        const auto& t = a.taxes[0];
        EXPECT_EQ(t.CUR1, c.CUR1) << c.what;
        EXPECT_EQ(t.RAM1, c.RAM1) << c.what;
        EXPECT_EQ(t.RED1, c.RED1) << c.what;
        EXPECT_EQ(t.MAJOR1, c.MAJOR1) << c.what;
        EXPECT_EQ(t.DEPLATA, c.DEPLATA) << c.what;
        // With one tax line and no fees or debits, the household total must equal that line's
        // DEPLATA.
        EXPECT_EQ(a.total, c.DEPLATA) << c.what;
    }

    // Where the account differs: with BONIF50 "NU" it shows 49, with REDUCERE_JURIDICE
    // "DA" 900.
    collect::AccountRules rules;
    // These rules differ from the defaults used above. Case 4 then loses its 5 lei bonus (49
    // instead of 44), and legal person 7 gets its 100 bonus (900 instead of 1000).
    rules.BONIF50 = false;
    rules.REDUCERE_JURIDICE = true;
    EXPECT_EQ(
        collect::HouseholdAccount::compute(db(), householdOf(db(), 4), date("15.03.2010"), rules)
            .totalDue(),
        49);
    EXPECT_EQ(
        collect::HouseholdAccount::compute(db(), householdOf(db(), 7), date("15.03.2010"), rules)
            .totalDue(),
        900);

    // What the page shows for a credit, and for a household without increases.
    const Identity identity;
    // The page is built from the default Identity and always gets number 1 and registration date
    // 01.05.2010. Only the household and the computation date vary.
    auto pairsOf = [&](std::int64_t household, const char* d) {
        const auto h = householdOf(db(), household);
        return noticePairs(identity, h, "DEAL", householdAmounts(db(), h, date(d)), 1,
                           date("01.05.2010"));
    };
    // The credit of 500 (1500 deposited against 1000 due) is shown as SOLD1, and REST1 shows 0.
    // RAM1 for this line is −1500, yet TOTAL1 keeps the signed −500.
    const auto credit = pairsOf(9, "10.10.2010");
    EXPECT_EQ(valueOf(credit, "[SOLD1]"), "500");
    EXPECT_EQ(valueOf(credit, "[CURENT1]"), "0");
    EXPECT_EQ(valueOf(credit, "[REST1]"), "0");
    EXPECT_EQ(valueOf(credit, "[TOTAL1]"), "-500");
    // An advance that is left over appears as a negative REST1 of 100 − 300 = −200, and SOLD1
    // stays 0.
    const auto owed = pairsOf(8, "10.10.2010");
    EXPECT_EQ(valueOf(owed, "[SOLD1]"), "0");
    EXPECT_EQ(valueOf(owed, "[CURENT1]"), "1000");
    EXPECT_EQ(valueOf(owed, "[REST1]"), "-200");
    EXPECT_EQ(valueOf(owed, "[PENAL1]"), "92");
    // For the NOTAX household, arrears of 200 and a carried 30 still bring no increase.
    EXPECT_EQ(valueOf(pairsOf(12, "10.10.2010"), "[PENAL1]"), "0");
}

TEST_F(Amounts, FeesAndDebits) {
    // NOTAX is "DA" here. The debit increases below must still appear, which shows that debits
    // ignore it.
    household(1, "DEAL", "7", "Pop Ana", "2800101221144", "FIZICA", "DA");
    // Fee 1: 50 − 5 bonus = 45 current plus 20 left gives 65. Fee 2: its 10 is fully cancelled by
    // the bonus. Fee 3 has nothing due and a negative bonus. Row 4 is of the main tax kind, so it
    // belongs to the taxes, not the fees.
    db().execute(
        "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, GRUPA, DENUM, DOCJUS, DINDATA, SUMA, REST, "
        "REDUC) VALUES "
        "(1, 1, 'DEAL', 'Paza', 'Taxa paza', 'HCL 5', '2010-02-01', 50, 20, 5), "
        "(2, 1, 'DEAL', 'Iluminat', 'Iluminat', 'HCL 6', '2010-02-01', 10, 0, 10), "
        "(3, 1, 'DEAL', 'Apa potabila', 'Apa', 'HCL 7', '2010-02-01', 0, 0, -5), "
        "(4, 1, 'DEAL', 'Impozit pe cladiri', 'Casa', '', '2010-01-01', 300, 300, 0)");
    // All debits fall due on 05.03 against the date 15.03, so they are 10 days late. The
    // exceptions are debit 3 (category 'Vanzare', so not a purchase), debit 4 (due on 20.03),
    // debit 5 (no dates) and debit 6 (nothing owed).
    db().execute(
        "INSERT INTO Debit (IDDEB, IDGOS, GRUPA, DOCJUS, CATEG, DENUM, DINDATA, PENDATA, SUMAC) "
        "VALUES "
        "(1, 1, 'Vanzare teren', 'Contract 9', 'Cumparare', 'Teren', '2010-01-15', "
        "'2010-03-05', 1000), "
        "(2, 1, 'Vanzare teren', 'Contract 10', 'Cumparare', 'Lot', '2010-01-15', "
        "'2010-03-05', 250), "
        "(3, 1, 'Inchiriere', 'Contract 11', 'Vanzare', 'Chirie', '2010-01-15', '2010-03-05', "
        "300), "
        "(4, 1, 'Vanzare teren', 'Contract 12', 'Cumparare', 'Gradina', '2010-01-15', "
        "'2010-03-20', 400), "
        "(5, 1, 'Vanzare teren', 'Contract 13', 'Cumparare', 'Livada', NULL, NULL, 500), "
        "(6, 1, 'Vanzare teren', 'Contract 14', 'Cumparare', 'Achitat', '2010-01-15', "
        "'2010-03-05', 0)");
    const auto h = householdOf(db(), 1);
    const auto a = householdAmounts(db(), h, date("15.03.2010"));

    ASSERT_EQ(a.fees.size(), 2u);  // 0/0/-5 and the main tax kind are not fees
    EXPECT_EQ(a.fees[0].IDDAT, 1);
    EXPECT_EQ(a.fees[0].CUR1, 45);
    EXPECT_EQ(a.fees[0].REST1, 20);
    EXPECT_EQ(a.fees[0].DEPLATA, 65);
    EXPECT_EQ(a.fees[1].IDDAT, 2);
    // A fee with nothing to pay is still kept in the amounts. Only the page leaves it out.
    EXPECT_EQ(a.fees[1].DEPLATA, 0);

    ASSERT_EQ(a.debits.size(), 6u);  // SUMAC 0 included, file order kept
    const std::vector<std::pair<std::int64_t, std::int64_t>> debits = {
        {10, 1010},  // 1000 x 10 days x 0.1 %, even with NOTAX
        {2, 252},    // 250 x 10 x 0.1 % = 2.5 -> 2
        {0, 300},    // not a purchase
        {0, 400},    // due after the date
        {0, 500},    // no due date
        {0, 0}};
    for (std::size_t i = 0; i < debits.size(); ++i) {
        EXPECT_EQ(a.debits[i].IDDEB, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(a.debits[i].MAJOR, debits[i].first) << i;
        EXPECT_EQ(a.debits[i].DEPLATA, debits[i].second) << i;
    }
    // The household total adds fee 1 and every debit's DEPLATA. The zero-paying fee 2 and debit 6
    // add nothing.
    EXPECT_EQ(a.total, 65 + 1010 + 252 + 300 + 400 + 500);

    // Only lines with something to pay are listed; the fee line and the debit lines as the
    // documents write them.
    const auto pairs = noticePairs(Identity{}, h, "DEAL", a, 1, date("01.05.2010"));
    // Both spellings are collected, so a stray "[Debite]" filler, which stands for "no debits",
    // would show up in the comparison.
    std::vector<std::string> fees, debitLines;
    for (const auto& [k, v] : pairs) {
        if (k == "[Taxe]") fees.push_back(v.shown());
        // The key is prefixed to each debit line, so the check also proves which key every line
        // used.
        if (k == "[DEBITE]" || k == "[Debite]") debitLines.push_back(k + v.shown());
    }
    // Fee 2 (0 lei) is absent. "\\tab" is the RTF tab control word, written into the value as
    // text.
    EXPECT_EQ(fees, std::vector<std::string>{"Taxa paza HCL 5 din 01.02.2010  : \\tab 65 lei."});
    // The paid-off debit 6 is absent. Debit 5 has no date, so blanks follow the "/".
    EXPECT_EQ(debitLines,
              (std::vector<std::string>{
                  "[DEBITE]Teren Contract 9 / 15.01.2010  : \\tab restanta : 1000\\tab majorari : "
                  "10\\tab total :1010 lei.",
                  "[DEBITE]Lot Contract 10 / 15.01.2010  : \\tab restanta : 250\\tab majorari : "
                  "2\\tab total :252 lei.",
                  "[DEBITE]Chirie Contract 11 / 15.01.2010  : \\tab restanta : 300\\tab majorari "
                  ": 0\\tab total :300 lei.",
                  "[DEBITE]Gradina Contract 12 / 15.01.2010  : \\tab restanta : 400\\tab majorari "
                  ": 0\\tab total :400 lei.",
                  "[DEBITE]Livada Contract 13 /   : \\tab restanta : 500\\tab majorari : 0\\tab "
                  "total :500 lei."}));
}

TEST_F(Amounts, PairsOfAPageInOrder) {
    household(1, "DEAL", "7", "Pop Ana", "2800101221144");
    // 1000 due less a 100 bonus gives the 900 of CURENT1 on 15.03. Adding the 65 of fee 4 gives
    // the page [Total] of 965.
    balance(1, 1, "Impozit pe cladiri", 1000, 1000, 100);
    // Details come from rows of the tax kind with a quantity. Magazie has quantity 0 and is
    // skipped. Veche belongs to another village and is also skipped.
    db().execute(
        "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, GRUPA, DENUM, DOCJUS, DINDATA, SUMA, REST, "
        "REDUC, CANT, UM) VALUES "
        "(1, 1, 'DEAL', 'Impozit pe cladiri', 'Casa', '', NULL, NULL, NULL, NULL, 120.5, 'mp'), "
        "(2, 1, 'DEAL', 'Impozit pe cladiri', 'Anexa', '', NULL, NULL, NULL, NULL, 2, 'buc'), "
        "(3, 1, 'DEAL', 'Impozit pe cladiri', 'Magazie', '', NULL, NULL, NULL, NULL, 0, 'mp'), "
        "(4, 1, 'DEAL', 'Paza', 'Taxa paza', 'HCL 5', '2010-02-01', 50, 20, 5, 1, 'an'), "
        // A row left with another village is not the village's.
        "(5, 1, 'VALE', 'Impozit pe cladiri', 'Veche', '', NULL, NULL, NULL, NULL, 3, 'mp')");
    const auto h = householdOf(db(), 1);
    const auto pairs =
        noticePairs(Identity::from(settings), h, "DEAL",
                    householdAmounts(db(), h, date("15.03.2010")), 12, date("02.05.2010"));
    // The page always has four tax groups. Groups with no tax are filled with " - ", zeros and "-
    // - -". "[Judet]" appears twice, once for the town hall and once for the household's address.
    // "[Debite]" with " - " stands for "no debits".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"[Judet]", "Olt"},
        {"[PRIMARIA]", "Primaria Deal"},
        {"[Nr]", "12"},
        {"[Data]", "02.05.2010"},
        {"[CUI]", "4221306"},
        {"[NumeP]", "Pop Ana"},
        {"[CNP]", "2800101221144"},
        {"[TIPCNP]", "C.N.P."},
        {"[ROL]", "7"},
        {"[Localitate]", "DEAL"},
        {"[Judet]", "Olt"},
        {"[Total]", "965"},
        {"[GRUPA1]", "Impozit pe cladiri"},
        {"[SOLD1]", "0"},
        {"[CURENT1]", "900"},
        {"[REST1]", "0"},
        {"[PENAL1]", "0"},
        {"[TOTAL1]", "900"},
        {"[Detalii1]", "Casa   : 120.5mp;"},
        {"[Detalii1]", "Anexa   : 2buc;"},
        {"[GRUPA2]", " - "},
        {"[SOLD2]", "0"},
        {"[CURENT2]", "0"},
        {"[REST2]", "0"},
        {"[PENAL2]", "0"},
        {"[TOTAL2]", "0"},
        {"[Detalii2]", "- - -"},
        {"[GRUPA3]", " - "},
        {"[SOLD3]", "0"},
        {"[CURENT3]", "0"},
        {"[REST3]", "0"},
        {"[PENAL3]", "0"},
        {"[TOTAL3]", "0"},
        {"[Detalii3]", "- - -"},
        {"[GRUPA4]", " - "},
        {"[SOLD4]", "0"},
        {"[CURENT4]", "0"},
        {"[REST4]", "0"},
        {"[PENAL4]", "0"},
        {"[TOTAL4]", "0"},
        {"[Detalii4]", "- - -"},
        {"[Taxe]", "Taxa paza HCL 5 din 01.02.2010  : \\tab 65 lei."},
        {"[Debite]", " - "},
    };
    EXPECT_EQ(shown(pairs), expected);
    // A legal person.
    auto company = h;
    // Only the type changes. With empty amounts the page still builds, and the identity tag
    // switches from "C.N.P." to "C.F.".
    company.type = "JURIDICA";
    EXPECT_EQ(
        valueOf(noticePairs(Identity{}, company, "DEAL", {}, 1, date("02.05.2010")), "[TIPCNP]"),
        "C.F.");
    // Quantities are held in ten-thousandths: 1205000 / 10000 = 120.5, with trailing zeros and a
    // trailing point dropped.
    EXPECT_EQ(quantityText(1205000), "120.5");
    EXPECT_EQ(quantityText(20000), "2");
    EXPECT_EQ(quantityText(1), "0.0001");
}

using Selection = DocsFolder;

TEST_F(Selection, RangeOfRollNumbers) {
    // The rolls mix plain numbers, a number with a letter and one starting with a letter. A "5" in
    // another village checks that the village filter is applied.
    const std::vector<std::string> rolls = {"1",  "2",  "5",   "9",   "10",
                                            "12", "20", "100", "12A", "A7"};
    for (std::size_t i = 0; i < rolls.size(); ++i)
        household(static_cast<std::int64_t>(i + 1), "DEAL", rolls[i], "H" + rolls[i]);
    household(50, "VALE", "5", "Other village");

    // checkSelection runs before selecting, so every range used here also passes validation.
    auto rollsOf = [&](std::int64_t from, std::int64_t to) {
        NoticeSelection s;
        s.village = "DEAL";
        s.fromRol = from;
        s.toRol = to;
        checkSelection(s);
        std::vector<std::string> out;
        for (const auto& h : selectHouseholds(db(), s))
            out.push_back(h.rol);
        return out;
    };
    // fromRol 0 with toRol 1 returns the whole village. Results come in text order, where "10" and
    // "100" sort before "2".
    EXPECT_EQ(rollsOf(0, 1),
              (std::vector<std::string>{"1", "10", "100", "12", "12A", "2", "20", "5", "9", "A7"}));
    // Numbers by number; other rolls when their text is not below "5" ("12A" is, "A7" not).
    EXPECT_EQ(rollsOf(5, 20), (std::vector<std::string>{"10", "12", "20", "5", "9", "A7"}));
    // "12A" is not below "100" as text.
    EXPECT_EQ(rollsOf(100, 100), (std::vector<std::string>{"100", "12A", "A7"}));
    // Above every numeric roll, only "A7" is left, since its text sorts after "200".
    EXPECT_EQ(rollsOf(200, 300), (std::vector<std::string>{"A7"}));

    struct Bad {
        std::string village;
        std::int64_t from, to;
        std::string message, control;
    };
    // Each refusal is a Hint and names the control to focus. The village is checked first, so case
    // 1 reports Village even though its range is also reversed. A toRol of 0 means no range was
    // chosen, unless fromRol exceeds it.
    for (const auto& b :
         std::vector<Bad>{{"", 5, 3, "Nu aveti nici o localitate selectata!", "Village"},
                          {"DEAL", 5, 3, "Interval incorect!", "FromRol"},
                          {"DEAL", 5, 0, "Interval incorect!", "FromRol"},
                          {"DEAL", 0, 0, "Nu ati ales intervalul!", "ToRol"}}) {
        NoticeSelection s;
        s.village = b.village;
        s.fromRol = b.from;
        s.toRol = b.to;
        // Reaching ADD_FAILURE means no refusal was thrown, and the expected message is logged.
        try {
            checkSelection(s);
            ADD_FAILURE() << b.message;
        } catch (const app::Refusal& r) {
            EXPECT_EQ(r.kind(), app::RefusalKind::Hint);
            EXPECT_EQ(r.what(), b.message);
            EXPECT_EQ(r.control(), b.control);
        }
    }
    // rollNumber ignores spaces around the number. Empty text counts as 0, and text that is not a
    // number gives nullopt.
    EXPECT_EQ(rollNumber(" 12 "), 12);
    EXPECT_EQ(rollNumber(""), 0);
    EXPECT_EQ(rollNumber("12A"), std::nullopt);
}

using Generation = DocsFolder;

TEST_F(Generation, NumbersRunOnPastHouseholdsThatOweNothing) {
    household(1, "DEAL", "1", "Pop Ana");
    balance(1, 1, "Impozit pe cladiri", 100, 100, 0);
    household(2, "DEAL", "2", "Ion Credit");
    // Deposit 500 against 100 due leaves a credit: T = 100 − 500 = −400.
    balance(2, 2, "Impozit pe cladiri", 100, 100, 0, 0, 500);  // T = -400
    household(3, "DEAL", "3", "Vasile Zero");                  // nothing at all: T = 0
    household(4, "DEAL", "4", "Maria Dan", "2800101221144");
    balance(4, 4, "Impozit pe teren intravilan", 60, 60, 0);

    NoticeRequest request;
    request.kind = NoticeKind::Summons;
    request.selection.village = "DEAL";
    request.selection.toRol = 1;
    request.selection.date = date("15.03.2010");
    // Numbers are given only to households that owe something. Household 4 therefore gets 8 right
    // after 7, with no gaps for households 2 and 3.
    request.selection.firstNumber = 7;
    request.selection.registrationDate = date("02.05.2010");
    request.outputFolder = state.outputFolder;
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    // The callback receives done and all. It is called once before the first household and once
    // after each, which gives five calls for four entries.
    const auto run =
        generateNotices(db(), settings, request,
                        [&](std::size_t done, std::size_t all) { steps.emplace_back(done, all); });

    // A summons is written as Somatie0.rtf in the output folder.
    EXPECT_EQ(run.file, state.outputFolder / "Somatie0.rtf");
    ASSERT_EQ(run.entries.size(), 4u);
    EXPECT_EQ(run.entries[0].number, 7);
    // A household that owes nothing keeps its entry and total but gets no number and no page
    // pairs.
    EXPECT_EQ(run.entries[1].number, std::nullopt);
    EXPECT_EQ(run.entries[1].total, -400);
    EXPECT_TRUE(run.entries[1].pairs.empty());
    EXPECT_EQ(run.entries[2].number, std::nullopt);
    EXPECT_EQ(run.entries[2].total, 0);
    EXPECT_EQ(run.entries[3].number, 8);
    EXPECT_EQ(run.entries[3].total, 60);
    EXPECT_EQ(steps, (std::vector<std::pair<std::size_t, std::size_t>>{
                         {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    // The finished document is handed to the opener exactly once.
    EXPECT_EQ(opener->opened, std::vector<std::filesystem::path>{run.file});

    const auto doc = readBytes(run.file);
    // One page break between two pages, and each page carries the summons title.
    EXPECT_EQ(occurrences(doc, "\\par \\page"), 1);  // two pages
    EXPECT_EQ(occurrences(doc, "SOMATIE DE PLATA"), 2);
    EXPECT_EQ(occurrences(doc, "Nr. 7 / 02.05.2010"), 1);
    EXPECT_EQ(occurrences(doc, "Nr. 8 / 02.05.2010"), 1);
    EXPECT_EQ(occurrences(doc, "Ion Credit"), 0);
    EXPECT_EQ(occurrences(doc, "Total de plata: 60 lei"), 1);
    // The RTF ends with its closing brace and CRLF. No '[' may remain, so every placeholder was
    // replaced.
    EXPECT_EQ(doc.substr(doc.size() - 3), "}\r\n");
    EXPECT_EQ(doc.find('['), std::string::npos) << "a placeholder was left";
}

TEST_F(Generation, NobodyOwesAnythingStillGivesTheEmptyDocument) {
    household(1, "DEAL", "1", "Ion Credit");
    balance(1, 1, "Impozit pe cladiri", 100, 100, 0, 0, 500);
    NoticeRequest request;
    // With no kind set, the request produces a payment notice (Instiintare).
    request.selection.village = "DEAL";
    request.selection.toRol = 1;
    request.selection.date = date("15.03.2010");
    request.outputFolder = state.outputFolder;
    const auto run = generateNotices(db(), settings, request);
    EXPECT_EQ(run.file, state.outputFolder / "Instiintare0.rtf");
    const auto doc = readBytes(run.file);
    // No "\\pard" means no page was merged in, yet the file is still a valid RTF and is still
    // opened.
    EXPECT_EQ(doc.find("\\pard"), std::string::npos);
    EXPECT_EQ(doc.substr(0, 5), "{\\rtf");
    EXPECT_EQ(opener->opened.size(), 1u);
}

TEST_F(Generation, RefusalsComeBeforeAnythingIsWritten) {
    household(1, "DEAL", "1", "Pop Ana");
    balance(1, 1, "Impozit pe cladiri", 100, 100, 0);
    NoticeRequest request;
    request.kind = NoticeKind::Title;
    request.selection.village = "DEAL";
    // No roll lies between 200 and 300, so the selection is empty.
    request.selection.fromRol = 200;
    request.selection.toRol = 300;
    request.selection.date = date("15.03.2010");
    request.outputFolder = state.outputFolder;
    try {
        generateNotices(db(), settings, request);
        ADD_FAILURE();
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Listare Formular");
        EXPECT_STREQ(r.what(), "Nu exista nici un ROL in conditiile alese!");
    }
    // With the Title template removed, the same request is refused for the missing file, not for
    // the empty selection. This shows that the template is checked before the selection.
    std::filesystem::remove(state.dataFolder / "Executoriu.rtf");
    try {
        generateNotices(db(), settings, request);
        ADD_FAILURE();
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Listare");
        EXPECT_EQ(std::string(r.what()), "Va lipseste fisierul " +
                                             (state.dataFolder / "Executoriu.rtf").string() +
                                             " !\r\nActualizati programul!");
    }
    // Neither refusal leaves an output file or opens anything.
    EXPECT_FALSE(std::filesystem::exists(state.outputFolder / "Executoriu0.rtf"));
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(Generation, DatabaseErrorStopsTheRunAndOpensNothing) {
    household(1, "DEAL", "1", "Pop Ana");
    // Without the Debit table, reading a household's debits fails. The db::Error reaches the
    // caller and no document is opened.
    db().dropTable(db::Folder::Data, "Debit.dbf");
    NoticeRequest request;
    request.selection.village = "DEAL";
    request.selection.toRol = 1;
    request.selection.date = date("15.03.2010");
    request.outputFolder = state.outputFolder;
    EXPECT_THROW(generateNotices(db(), settings, request), db::Error);
    EXPECT_TRUE(opener->opened.empty());
}

}  // namespace
}  // namespace rarove::docs::test
