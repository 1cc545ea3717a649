// The roll selection, the lists of arrears and credits and the list to collect: households
// and figures worked out by hand, read back from the workbooks with openpyxl.
#include "docs/roll_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/folder_files.h"
#include "app/refusal.h"
#include "app/startup.h"
#include "docs/docs_fixture.h"
#include "register/households.h"
#include "support/workbooks.h"

namespace rarove::docs::test {
namespace {

using nlohmann::json;

// Only well-formed dd.mm.yyyy texts such as "15.03.2010" are passed here, so the parsed optional
// is dereferenced directly.
Date date(const std::string& text) {
    return *collect::parseDisplayDate(text);
}

// Renders each household as "village/ROL" so that a whole ordered selection is compared in one
// assertion; an empty ROL shows as "DEAL/".
std::vector<std::string> rols(const std::vector<reg::Household>& list) {
    std::vector<std::string> out;
    for (const auto& h : list)
        out.push_back(h.village + "/" + h.rol);
    return out;
}

// The column letters of a column number from 1.
std::string columnName(int column) {
    std::string s;
    // The numbering has no zero digit, so one is taken from the column before each step. For
    // example, 28 gives 'B' from 27 % 26 = 1, then column becomes 27 / 26 = 1, which gives 'A', so
    // the result is "AB". 26 gives 'Z', then 25 / 26 = 0 ends the loop.
    for (; column > 0; column = (column - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (column - 1) % 26));
    return s;
}

// Each balance-list and collect-list test writes a workbook under dir/out, checks that it was
// handed to the opener, reads it into cells, and then asserts single cells by row and column.
class Lists : public DocsFolder {
protected:
    // The "cells" object of the workbook last read back, keyed by addresses such as "M9", each
    // entry holding its value under "v".
    json cells;
    // Every report of these tests goes under dir/out; outputEmpty looks at that same folder.
    ReportOutput output() { return ReportOutput{dir / "out", std::nullopt, true}; }

    void readBack(const std::filesystem::path& file) {
        // The file must be the last one opened, so a report that was written but not opened fails
        // here. If this assertion fails, cells still holds the previous workbook.
        ASSERT_EQ(opener->opened.back(), file);
        cells = rarove::test::readWorkbook(file)["cells"];
    }
    json at(int row, int column) const {
        const auto key = columnName(column) + std::to_string(row);
        // A cell absent from the workbook yields a null json, so comparing with json() asserts
        // that the cell was left blank rather than written as 0.
        return cells.contains(key) ? cells[key]["v"] : json();
    }
    void start(std::int64_t idres, std::int64_t idgos, const std::string& grupa,
               std::int64_t datori, std::int64_t depozi, std::int64_t majori) {
        // One opening-balance row in SoldCalc with TIP 'I'. IDRES only keeps rows distinct, and
        // IDGOS ties the row to a household.
        db().execute(
            "INSERT INTO SoldCalc (IDRES, IDGOS, GRUPA, DATORI, DEPOZI, MAJORI, TIP) VALUES "
            "(?, ?, ?, ?, ?, ?, 'I')",
            {idres, idgos, grupa, datori, depozi, majori});
    }
    void fee(std::int64_t iddat, std::int64_t idgos, const std::string& grupa,
             const std::string& dindata, std::int64_t restini, std::int64_t suma = 0,
             std::int64_t rest = 0, std::int64_t reduc = 0) {
        // GRUPA doubles as DENUM and every fee carries the same DOCJUS. SUMA, REST and REDUC
        // default to 0, so the balance lists see only RESTINI.
        db().execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DENUM, DOCJUS, DINDATA, RESTINI, SUMA, "
            "REST, REDUC) VALUES (?, ?, ?, ?, 'HCL 3', ?, ?, ?, ?, ?)",
            {iddat, idgos, grupa, grupa, dindata, restini, suma, rest, reduc});
    }
    bool outputEmpty() {
        // True both when the folder was never created and when it exists but holds no file.
        return !std::filesystem::exists(dir / "out") || std::filesystem::is_empty(dir / "out");
    }
};

TEST_F(Lists, RollSelectionRangesAndOrder) {
    std::int64_t id = 0;
    // ROLs 1 to 7 of DEAL are, in order, "12", "", "5", "A7", "20", "3" and "21"; household 8 is
    // VALE "5" and shows only when all villages are selected.
    for (const char* rol : {"12", "", "5", "A7", "20", "3", "21"})
        household(++id, "DEAL", rol, "H");
    household(++id, "VALE", "5", "H");

    using V = std::vector<std::string>;
    // No range: the roll register keeps the ROLs not below "0" in text order (not the
    // empty one); the lists keep all. ROLs without a number come first.
    EXPECT_EQ(rols(selectRollHouseholds(db(), {"DEAL", 0, 0}, RangeRule::RollRegister)),
              (V{"DEAL/A7", "DEAL/3", "DEAL/5", "DEAL/12", "DEAL/20", "DEAL/21"}));
    // The only difference from the roll register is the household with the empty ROL, which the
    // lists keep at the front.
    EXPECT_EQ(rols(selectRollHouseholds(db(), {"DEAL", 0, 0}, RangeRule::Lists)),
              (V{"DEAL/", "DEAL/A7", "DEAL/3", "DEAL/5", "DEAL/12", "DEAL/20", "DEAL/21"}));
    // 5 to 20 by number: "12" and "20" are in, "3" and "21" out, whatever their text.
    for (const auto rule : {RangeRule::RollRegister, RangeRule::Lists})
        EXPECT_EQ(rols(selectRollHouseholds(db(), {"DEAL", 5, 20}, rule)),
                  (V{"DEAL/", "DEAL/A7", "DEAL/5", "DEAL/12", "DEAL/20"}));
    // All villages.
    EXPECT_EQ(rols(selectRollHouseholds(db(), {"", 5, 5}, RangeRule::Lists)),
              (V{"DEAL/", "DEAL/A7", "DEAL/5", "VALE/5"}));
    // A village name is bound, never part of the statement.
    EXPECT_TRUE(selectRollHouseholds(db(), {"DEAL' OR '1'='1", 0, 0}, RangeRule::Lists).empty());

    // A range whose start is above its end is refused before any query, and the refusal points at
    // the FromRol control.
    try {
        checkRollRange({"DEAL", 20, 5});
        FAIL() << "no refusal";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(std::string(r.what()), "Interval incorect!");
        EXPECT_EQ(r.control(), "FromRol");
    }
    // Equal bounds are a valid one-ROL range.
    EXPECT_NO_THROW(checkRollRange({"DEAL", 5, 5}));
}

TEST_F(Lists, VillagesFromSateLstOrFromTheHouseholds) {
    household(1, "VALE", "1", "H");
    household(2, "DEAL", "2", "H");
    household(3, "", "3", "H");
    // Without Sate.lst the villages come from the households, sorted and without household 3's
    // empty village name.
    app::removeFromFolder(db().dataFolder(), "Sate.lst");
    EXPECT_EQ(rollVillages(db()), (std::vector<std::string>{"DEAL", "VALE"}));
    // Saved: the file now answers.
    EXPECT_EQ(reg::readVillageFile(db().dataFolder()), (std::vector<std::string>{"DEAL", "VALE"}));
    // Once the file exists its content wins, even though no household lives in LUNCA.
    app::writeVillageFile(db().dataFolder(), {"LUNCA"});
    EXPECT_EQ(rollVillages(db()), (std::vector<std::string>{"LUNCA"}));
}

// Household 1: building arrears with increases, an intravilan credit above its arrears, a
// fee owed and a fee overpaid at 1 January, a fee of March (not listed). Household 2: only
// a credit. Household 3: nothing.
class BalanceLists : public Lists {
protected:
    void SetUp() override {
        Lists::SetUp();
        household(1, "DEAL", "1", "Pop Ion", "1800101221144");
        household(2, "DEAL", "2", "Ana Credit", "2800101221144");
        household(3, "DEAL", "3", "Fara Nimic", "1700101221144");
        // Arrears of 500 plus increases of 50, with no deposit, so household 1 owes 550 for
        // buildings.
        start(1, 1, "Impozit pe cladiri", 500, 0, 50);
        // A deposit of 300 against arrears of 100 nets to a credit of 200. This keeps the column
        // blank in the arrears list and gives 200 in the credits list.
        start(2, 1, "Impozit pe teren intravilan", 100, 300, 0);
        fee(1, 1, "Paza", "2010-01-01", 40);
        // A negative RESTINI is an overpayment: it shows as 15 in the credits list and gives no
        // column in the arrears list.
        fee(2, 1, "Iluminat", "2010-01-01", -15);
        fee(3, 1, "Salubritate", "2010-03-01", 99);
        // Household 2's only row is a deposit of 70, so it appears in the credits list and shows 0
        // in the arrears list.
        start(3, 2, "Impozit pe cladiri", 0, 70, 0);
    }
    // A selection of {"DEAL", 0, 0} means DEAL with no ROL range.
    ListResult list(BalanceListKind kind, bool exclude) {
        BalanceListRequest r;
        r.kind = kind;
        r.selection = {"DEAL", 0, 0};
        r.excludeWithout = exclude;
        auto result = writeBalanceList(db(), settings, r, output());
        readBack(result.file);
        return result;
    }
};

TEST_F(BalanceLists, ArrearsList) {
    const auto r = list(BalanceListKind::Arrears, false);
    // The 0 is the first free number under the fresh output folder.
    EXPECT_EQ(r.file.filename(), "Ramas0.xlsx");
    EXPECT_EQ(r.households, 3u);
    EXPECT_EQ(at(1, 1), "Primaria Primaria Deal");
    EXPECT_EQ(at(2, 1), "Localitatea DEAL");
    EXPECT_EQ(at(4, 3), "LISTA RAMASITE 2010");
    EXPECT_EQ(at(5, 3), "la data de 01.01.2010");
    EXPECT_EQ(at(7, 1), "ROL");
    EXPECT_EQ(at(7, 2), "TITULAR");
    EXPECT_EQ(at(7, 3), "CNP");
    // The four tax kinds in two columns each, then "Paza" (the zero "Iluminat" takes no
    // column), then the total.
    EXPECT_EQ(at(7, 4), "Impozit pe cladiri");
    // Each of the four tax kinds takes two columns, Sold and Majorare, filling columns 4 to 11;
    // this is why Paza lands at 12 and TOTAL at 13.
    EXPECT_EQ(at(8, 4), "Sold");
    EXPECT_EQ(at(8, 5), "Majorare");
    EXPECT_EQ(at(7, 6), "Impozit pe teren intravilan");
    EXPECT_EQ(at(7, 10), "Impozit pe mijloace de transport");
    EXPECT_EQ(at(7, 12), "Paza");
    EXPECT_EQ(at(8, 12), "Sold");
    EXPECT_EQ(at(7, 13), "TOTAL");
    EXPECT_EQ(at(7, 14), json());

    EXPECT_EQ(at(9, 1), "1");
    EXPECT_EQ(at(9, 2), "Pop Ion");
    EXPECT_EQ(at(9, 3), "1800101221144");
    EXPECT_EQ(at(9, 4), 500);
    EXPECT_EQ(at(9, 5), 50);
    EXPECT_EQ(at(9, 6), json());  // the credit above the arrears shows nothing here
    EXPECT_EQ(at(9, 12), 40);
    // 500 arrears + 50 increases + 40 Paza = 590.
    EXPECT_EQ(at(9, 13), 590);
    EXPECT_EQ(at(10, 2), "Ana Credit");
    EXPECT_EQ(at(10, 4), json());
    EXPECT_EQ(at(10, 13), 0);  // totals are written, 0 included
    EXPECT_EQ(at(11, 2), "Fara Nimic");
    EXPECT_EQ(at(11, 13), 0);
    EXPECT_EQ(at(12, 2), "TOTAL");
    EXPECT_EQ(at(12, 4), 500);
    EXPECT_EQ(at(12, 5), 50);
    // The intravilan total is 0, not blank, because household 1's intravilan nets to a credit and
    // the totals row writes zeros.
    EXPECT_EQ(at(12, 6), 0);
    EXPECT_EQ(at(12, 12), 40);
    EXPECT_EQ(at(12, 13), 590);

    // Excluding the households without arrears.
    const auto excluded = list(BalanceListKind::Arrears, true);
    // Households 2 and 3 owe nothing, so only one row remains and the TOTAL row moves up to row
    // 10.
    EXPECT_EQ(excluded.households, 1u);
    EXPECT_EQ(at(9, 2), "Pop Ion");
    EXPECT_EQ(at(10, 2), "TOTAL");
    EXPECT_EQ(at(10, 13), 590);
}

TEST_F(BalanceLists, CreditsList) {
    const auto r = list(BalanceListKind::Credits, false);
    EXPECT_EQ(r.households, 3u);
    EXPECT_EQ(at(4, 3), "LISTA PLUSURI 2010");
    // One column a group: the four tax kinds, "Paza" (first other group, even at 0),
    // "Iluminat", then the total.
    const std::vector<std::string> names = {"Impozit pe cladiri",
                                            "Impozit pe teren intravilan",
                                            "Impozit pe teren extravilan",
                                            "Impozit pe mijloace de transport",
                                            "Paza",
                                            "Iluminat",
                                            "TOTAL"};
    // Columns 4 to 10 hold the four tax kinds, Paza, Iluminat and TOTAL; only the six group
    // columns carry "Plus" in row 8.
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(at(7, 4 + static_cast<int>(i)), names[i]);
        if (i < 6) {
            EXPECT_EQ(at(8, 4 + static_cast<int>(i)), "Plus");
        }
    }
    EXPECT_EQ(at(9, 4), json());
    EXPECT_EQ(at(9, 5), 200);  // 300 credit - 100 arrears
    EXPECT_EQ(at(9, 8), json());
    // The 15 is the overpaid Iluminat fee, its RESTINI of -15 shown as a positive credit.
    EXPECT_EQ(at(9, 9), 15);
    // Household 1's credits total 200 + 15 = 215.
    EXPECT_EQ(at(9, 10), 215);
    EXPECT_EQ(at(10, 4), 70);
    EXPECT_EQ(at(10, 10), 70);
    EXPECT_EQ(at(11, 10), 0);
    EXPECT_EQ(at(12, 2), "TOTAL");
    EXPECT_EQ(at(12, 4), 70);
    EXPECT_EQ(at(12, 5), 200);
    EXPECT_EQ(at(12, 8), 0);
    EXPECT_EQ(at(12, 9), 15);
    // The total of all credits is 215 + 70 = 285.
    EXPECT_EQ(at(12, 10), 285);

    const auto excluded = list(BalanceListKind::Credits, true);
    // Only "Fara Nimic" has no credit, so two rows remain and TOTAL sits at row 11.
    EXPECT_EQ(excluded.households, 2u);
    EXPECT_EQ(at(11, 2), "TOTAL");
    EXPECT_EQ(at(11, 10), 285);
}

TEST_F(Lists, ArrearsOfSeventyFeeGroupsAndAFirstHouseholdWithOnlyFees) {
    household(1, "DEAL", "1", "Numai Taxe");
    household(2, "DEAL", "2", "Numai Impozit");
    std::int64_t sum = 0;
    for (int n = 1; n <= 70; ++n) {
        // Zero-padding keeps text order equal to number order, so "Taxa 01" to "Taxa 70" take
        // consecutive columns.
        const auto name = std::string("Taxa ") + (n < 10 ? "0" : "") + std::to_string(n);
        // Each fee is dated before 1 January and owes its own number n, so the sum of the fees is
        // 1 + … + 70 = 2485.
        fee(n, 1, name, "2009-12-31", n);
        sum += n;
    }
    start(1, 2, "Impozit pe cladiri", 100, 0, 0);
    BalanceListRequest r;
    // An empty village selects every village, which the header writes as " * toate *".
    r.selection = {"", 0, 0};
    const auto result = writeBalanceList(db(), settings, r, output());
    readBack(result.file);
    // The 74 groups are the four tax kinds plus the 70 fees.
    EXPECT_EQ(result.groups.size(), 74u);
    EXPECT_EQ(at(2, 1), "Localitatea  * toate *");
    // The fees go to their own columns after the tax kinds' blocks.
    EXPECT_EQ(at(7, 4), "Impozit pe cladiri");
    // The fees start after the 4 × 2 tax columns 4 to 11; fee n sits at column 11 + n, so "Taxa
    // 70" is at 81 and TOTAL at 82.
    EXPECT_EQ(at(7, 12), "Taxa 01");
    EXPECT_EQ(at(9, 12), 1);
    EXPECT_EQ(at(7, 81), "Taxa 70");
    EXPECT_EQ(at(9, 81), 70);
    EXPECT_EQ(at(7, 82), "TOTAL");
    // The first household owes only fees, so its building column stays blank while its total is
    // still written.
    EXPECT_EQ(at(9, 4), json());
    EXPECT_EQ(at(9, 82), sum);
    EXPECT_EQ(at(10, 4), 100);
    EXPECT_EQ(at(10, 82), 100);
    EXPECT_EQ(at(11, 81), 70);
    EXPECT_EQ(at(11, 82), sum + 100);
}

// Household 1 owes a building tax (arrears with increases, current part after its
// reduction), an exempt intravilan tax with arrears, a fee with a reduction, and a fine in
// Debit.dbf. Household 2 has only a credit; household 3 nothing.
class CollectList : public Lists {
protected:
    void SetUp() override {
        Lists::SetUp();
        household(1, "DEAL", "1", "Pop Ion");
        household(2, "DEAL", "2", "Ana Credit");
        household(3, "DEAL", "3", "Fara Nimic");
        balance(1, 1, "Impozit pe cladiri", 1000, 1000, 100, 200, 0, 10);
        balance(2, 1, "Impozit pe teren intravilan", 300, 300, 0, 50, 0, 0, 300);
        fee(1, 1, "Paza", "2010-02-01", 0, 60, 20, 10);
        db().execute(
            "INSERT INTO Debit (IDDEB, IDGOS, GRUPA, DOCJUS, CATEG, SUMAINI, SUMAC) VALUES "
            "(1, 1, 'Amenzi', 'PV 4', 'Amenzi', 150, 150)");
        // Household 2's only balance is the credit that the collect list shows as -80.
        balance(3, 2, "Impozit pe cladiri", 0, 0, 0, 0, 80, 0);
    }
    // Every collect list here is asked for 15.03.2010, a date 73 days after 1 January, which the
    // increase figures above use.
    ListResult list(bool withCredits, bool withoutDebts) {
        CollectListRequest r;
        r.village = "DEAL";
        r.date = date("15.03.2010");
        r.withCredits = withCredits;
        r.withoutDebts = withoutDebts;
        auto result = writeCollectList(db(), settings, r, output());
        readBack(result.file);
        return result;
    }
};

TEST_F(CollectList, AmountsOnTheDateAndTheTwoBoxes) {
    // Building: arrears 200, current 1000 - 100, increases 200 x 73 days x 0.1 % = 14.6 ->
    // 15, plus 10 established. Intravilan (exempt): arrears 50, no current part, 50 x 73 x
    // 0.1 % = 3.65 -> 4. Fee: arrears 20, current 60 - 10. Total 1125 + 54 + 70.
    const auto r = list(false, false);
    EXPECT_EQ(r.file.filename(), "DeIncasat0.xlsx");
    // Only household 1 owes anything, so without the two boxes the list holds a single row.
    EXPECT_EQ(r.households, 1u);
    EXPECT_EQ(at(1, 1), "Primaria Primaria Deal");
    EXPECT_EQ(at(2, 1), "Localitatea DEAL");
    EXPECT_EQ(at(4, 3), "LISTA DE INCASAT");
    EXPECT_EQ(at(5, 3), "la data de 15.03.2010");
    // Three columns for each tax, the name over the middle one; two for the fee.
    EXPECT_EQ(at(7, 5), "Impozit pe cladiri");
    EXPECT_EQ(at(8, 4), "Ramas.");
    EXPECT_EQ(at(8, 5), "Curent");
    EXPECT_EQ(at(8, 6), "Major.");
    EXPECT_EQ(at(7, 8), "Impozit pe teren intravilan");
    EXPECT_EQ(at(7, 14), "Impozit pe mijloace de transport");
    EXPECT_EQ(at(7, 16), "Paza");
    EXPECT_EQ(at(8, 16), "Ramas.");
    EXPECT_EQ(at(8, 17), "Curent");
    EXPECT_EQ(at(7, 18), "TOTAL");
    EXPECT_EQ(at(7, 19), json());  // no "Amenzi": debits are not listed
    const std::vector<std::pair<int, json>> row = {
        {4, 200}, {5, 900}, {6, 25}, {7, 50}, {8, json()}, {9, 4}, {16, 20}, {17, 50}, {18, 1249}};
    for (const auto& [column, value] : row)
        EXPECT_EQ(at(9, column), value) << "column " << column;
    EXPECT_EQ(at(10, 2), "TOTAL");
    EXPECT_EQ(at(10, 8), 0);
    EXPECT_EQ(at(10, 17), 50);
    EXPECT_EQ(at(10, 18), 1249);
    EXPECT_EQ(at(11, 2), json());

    // The credit as a negative amount.
    EXPECT_EQ(list(true, false).households, 2u);
    EXPECT_EQ(at(10, 2), "Ana Credit");
    EXPECT_EQ(at(10, 4), -80);
    EXPECT_EQ(at(10, 18), -80);
    EXPECT_EQ(at(11, 18), 1169);

    // The household without debts.
    EXPECT_EQ(list(false, true).households, 3u);
    EXPECT_EQ(at(10, 2), "Ana Credit");
    EXPECT_EQ(at(10, 4), json());
    EXPECT_EQ(at(10, 18), 0);
    EXPECT_EQ(at(11, 2), "Fara Nimic");
    EXPECT_EQ(at(12, 18), 1249);

    // With both boxes all three households appear, and only the credit changes the total, giving
    // 1169.
    EXPECT_EQ(list(true, true).households, 3u);
    EXPECT_EQ(at(12, 18), 1169);
}

TEST_F(CollectList, Complaints) {
    CollectListRequest r;
    r.village = "";
    r.date = date("15.03.2010");
    // Returns "control: message" for a refusal and an empty string when the request passes.
    auto refusal = [&](Date today) -> std::string {
        try {
            checkCollectList(r, today);
        } catch (const app::Refusal& e) {
            return e.control() + ": " + e.what();
        }
        return "";
    };
    // An empty village counts as no choice; only kAnyVillage selects all villages.
    EXPECT_EQ(refusal(date("15.03.2010")), "Village: Nu ati ales satul!");
    r.village = std::string(kAnyVillage);
    EXPECT_EQ(refusal(date("15.03.2010")), "");
    // A list date earlier than today is refused, here 15.03 against a today of 16.03.
    EXPECT_EQ(refusal(date("16.03.2010")), "Date: Data aleasa nu poate fi din trecut!");
}

TEST_F(Lists, EmptySelectionsWriteNothing) {
    household(1, "DEAL", "7", "H");
    // Every empty selection must be an Error refusal; the lambda returns its title and message for
    // comparison.
    auto refusal = [&](auto&& run) -> std::string {
        try {
            run();
        } catch (const app::Refusal& e) {
            EXPECT_EQ(e.kind(), app::RefusalKind::Error);
            return e.title() + ": " + e.what();
        }
        return "";
    };
    EXPECT_EQ(refusal([&] {
                  // The only DEAL household has ROL 7, which lies outside 8 to 9.
                  exportRollRegister(db(), {"DEAL", 8, 9}, output());
              }),
              "Selectare ROL-uri: Nu exista nici un ROL in intervalul specificat!");
    BalanceListRequest b;
    // LUNCA has no households, so both balance-list kinds find nothing.
    b.selection = {"LUNCA", 0, 0};
    EXPECT_EQ(refusal([&] { writeBalanceList(db(), settings, b, output()); }),
              "Lista cu ramasite: Nu exista nici un ROL in intervalul specificat!");
    b.kind = BalanceListKind::Credits;
    EXPECT_EQ(refusal([&] { writeBalanceList(db(), settings, b, output()); }),
              "Lista cu plusuri: Nu exista nici un ROL in intervalul specificat!");
    CollectListRequest c;
    c.village = "LUNCA";
    c.date = date("15.03.2010");
    EXPECT_EQ(refusal([&] { writeCollectList(db(), settings, c, output()); }),
              "Lista de incasat: Nu exista nici un ROL in LUNCA!");
    // A refused list leaves the output folder absent or empty and opens nothing.
    EXPECT_TRUE(outputEmpty());
    EXPECT_TRUE(opener->opened.empty());
}

}  // namespace
}  // namespace rarove::docs::test
