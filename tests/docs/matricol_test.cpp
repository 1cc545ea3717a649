// The matricol registers: buildings, land, vehicles and the cumulative register of three
// households worked out by hand, read back with openpyxl.
#include "docs/matricol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/refusal.h"
#include "docs/docs_fixture.h"
#include "support/workbooks.h"

namespace rarove::docs::test {
namespace {

using nlohmann::json;

// Household 1: brick dwellings of 80 m2 (1970) and 40 m2 (1985), a wooden one of 30 m2
// (1990), a brick annex of 12.5 m2 (2001); yard 500 m2, pasture 0.5 ha and hayfield 0.3 ha
// inside the village, arable land 1.25 + 0.75 ha outside; two vehicle lines. Household 2:
// only "Teren neproductiv" and one land tax row. Household 3: a page of zeros and nothing
// else.
class Matricol : public DocsFolder {
protected:
    // Tests the four matricol registers, buildings, land, vehicles and the cumulative one, each
    // written to a workbook and read back cell by cell as JSON. SetUp gives household 1 buildings,
    // land and vehicle lines, household 2 only unproductive land, household 3 a page of zeros, and
    // each household tax rows by group. run() writes one register, checks that the file written
    // was the last one opened, and keeps its cells for at() and row(). The checks cover headings,
    // how quantities add up by category, taxes matched by group, the box that adds households
    // without patrimony, and the refusal on an empty roll range.
    json cells;

    void SetUp() override {
        DocsFolder::SetUp();
        settings.set("LocalitateaLab", "Comuna Deal");
        household(1, "DEAL", "1", "Pop Ion");
        household(2, "DEAL", "2", "Ana Teren");
        household(3, "DEAL", "3", "Fara Nimic");
        // The third value of each triple is the kind: 0 for the brick lines and 2 for the wooden
        // one, as the expected columns show.
        db().execute(
            "INSERT INTO Pag2 (IDGOS, C1S, C1A, C1C, C2S, C2A, C2C, C3S, C3A, C3C, CAS, CAA, CAC) "
            "VALUES (1, 80, 1970, 0, 40, 1985, 0, 30, 1990, 2, 12.5, 2001, 0), "
            "(3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        const char* const intra = "Impozit pe teren intravilan";
        const char* const extra = "Impozit pe teren extravilan";
        const char* const auto_ = "Impozit pe mijloace de transport";
        // Every line is stored with UM 'ha', the yard's 500 included; the register shows the yard
        // under (mp).
        line(10, 1, intra, "Curti-constructii", 500);
        line(11, 1, intra, "Pasune", 0.5);
        line(12, 1, intra, "Faneata", 0.3);
        line(13, 1, extra, "Teren arabil", 1.25);
        line(14, 1, extra, "Teren arabil", 0.75);
        line(16, 1, auto_, "Autoturisme", 1);
        line(15, 1, auto_, "Alte autovehicule", 2);
        // A line with a supporting document is not patrimony.
        db().execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DENUM, DOCJUS, CANT) VALUES "
            "(17, 1, 'Impozit pe teren intravilan', 'Pasune', 'Decizie 3', 9)");
        line(20, 2, extra, "Teren neproductiv", 1);
        // Tax sums per group, which the registers match to their columns by GRUPA.
        balance(1, 1, "Impozit pe cladiri", 150, 0, 0);
        balance(2, 1, extra, 45, 0, 0);
        balance(3, 1, intra, 30, 0, 0);
        balance(4, 1, auto_, 200, 0, 0);
        balance(5, 2, extra, 7, 0, 0);
        balance(6, 3, "Impozit pe cladiri", 0, 0, 0);
    }
    void line(std::int64_t iddat, std::int64_t idgos, const std::string& grupa,
              const std::string& denum, double cant) {
        db().execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DENUM, DOCJUS, CANT, UM) VALUES "
            "(?, ?, ?, ?, '', ?, 'ha')",
            {iddat, idgos, grupa, denum, cant});
    }
    MatricolResult run(MatricolKind kind, bool box = false, RollSelection s = {"DEAL", 0, 0}) {
        MatricolRequest r;
        r.kind = kind;
        r.selection = s;
        r.withoutPatrimony = box;
        auto result = writeMatricol(db(), settings, r, ReportOutput{dir / "out", {}, true});
        // Every run must open the file it wrote.
        EXPECT_EQ(opener->opened.back(), result.file);
        cells = rarove::test::readWorkbook(result.file)["cells"];
        return result;
    }
    // A missing cell reads as null, the same value used for the empty cells expected.
    json at(const std::string& key) const { return cells.contains(key) ? cells[key]["v"] : json(); }
    std::vector<json> row(int r, const std::string& from, const std::string& to) const {
        std::vector<json> out;
        // Steps through single-letter columns only, so a range cannot go past Z.
        for (char c = from[0]; c <= to[0]; ++c)
            out.push_back(at(std::string(1, c) + std::to_string(r)));
        return out;
    }
};

TEST_F(Matricol, Buildings) {
    auto r = run(MatricolKind::Buildings);
    EXPECT_EQ(r.file.filename(), "MatricT0.xlsx");
    // Without the box only household 1 counts; household 3's page of zeros and household 2 without
    // a page are left out.
    EXPECT_EQ(r.households, 1u);
    EXPECT_EQ(at("A1"), "Localitatea");
    EXPECT_EQ(at("C1"), "DEAL");
    EXPECT_EQ(at("D3"), "REGISTRUL MATRICOL");
    EXPECT_EQ(at("A6"), "ROL");
    EXPECT_EQ(at("B6"), "Numele si Prenumele");
    EXPECT_EQ(at("D5"), "LOCUINTE");
    EXPECT_EQ(at("H5"), "CLADIRI ANEXE");
    EXPECT_EQ(row(6, "D", "L"),
              (std::vector<json>{"Beton,caramida", json(), "Lemn,chirpici", json(),
                                 "Beton,caramida", json(), "Lemn,chirpici", json(), "TOTAL"}));
    EXPECT_EQ(row(7, "D", "L"), (std::vector<json>{"(mp)", "anul", "(mp)", "anul", "(mp)", "anul",
                                                   "(mp)", "anul", "impozit"}));
    // The brick dwellings add up to 80 + 40 = 120 with the later year, 1985; then the wooden 30
    // from 1990, the brick annex 12.5 from 2001, and the building tax 150.
    EXPECT_EQ(row(8, "A", "L"), (std::vector<json>{"1", "Pop Ion", json(), 120, 1985, 30, 1990,
                                                   12.5, 2001, json(), json(), 150}));
    EXPECT_EQ(at("A9"), json());

    // With the box: every household, in roll order, the empty ones with empty cells.
    r = run(MatricolKind::Buildings, true);
    // With the box, households 2 and 3 follow in roll order.
    EXPECT_EQ(r.households, 3u);
    EXPECT_EQ(row(9, "A", "L"),
              (std::vector<json>{"2", "Ana Teren", json(), json(), json(), json(), json(), json(),
                                 json(), json(), json(), json()}));
    EXPECT_EQ(at("B10"), "Fara Nimic");
}

TEST_F(Matricol, Land) {
    const auto r = run(MatricolKind::Land);
    EXPECT_EQ(r.file.filename(), "MatT0.xlsx");
    // Households 1 and 2 have land lines; household 3 has none and gets no row.
    EXPECT_EQ(r.households, 2u);
    EXPECT_EQ(at("C1"), "DEAL");
    EXPECT_EQ(at("F3"), "REGISTRUL MATRICOL");
    EXPECT_EQ(at("E5"), "TEREN INTRAVILAN");
    EXPECT_EQ(at("L5"), "TEREN EXTRAVILAN");
    EXPECT_EQ(row(6, "E", "R"),
              (std::vector<json>{"Curti-c.", "Arabil", "Vii", "Livezi", "Padure", "Pasune", "TOTAL",
                                 "Arabil", "Vii", "Livezi", "Padure", "Pasune", "TOTAL", "TOTAL"}));
    EXPECT_EQ(row(7, "E", "R"),
              (std::vector<json>{"(mp)", "(ha)", "(ha)", "(ha)", "(ha)", "(ha)", "impozit", "(ha)",
                                 "(ha)", "(ha)", "(ha)", "(ha)", "impozit", "general"}));
    // Pasture and hayfield together: 0.8; arable outside 1.25 + 0.75; the taxes matched by
    // their group.
    EXPECT_EQ(row(8, "A", "R"),
              (std::vector<json>{"1", "Pop Ion", json(), json(), 500, json(), json(), json(),
                                 json(), 0.8, 30, 2, json(), json(), json(), json(), 45, 75}));
    // Only "Teren neproductiv": a row with its tax and no quantity.
    EXPECT_EQ(row(9, "A", "R"), (std::vector<json>{"2", "Ana Teren", json(), json(), json(), json(),
                                                   json(), json(), json(), json(), json(), json(),
                                                   json(), json(), json(), json(), 7, 7}));
    EXPECT_EQ(at("B10"), json());
}

TEST_F(Matricol, Vehicles) {
    const auto r = run(MatricolKind::Vehicles);
    EXPECT_EQ(r.file.filename(), "MijT0.xlsx");
    EXPECT_EQ(r.households, 1u);
    EXPECT_EQ(at("E3"), "REGISTRUL MATRICOL");
    EXPECT_EQ(row(5, "A", "F"), (std::vector<json>{"ROL", "Numele si Prenumele", json(),
                                                   "Mijloace de transport", json(), "Impozit"}));
    // The heading cell has borders on all four sides.
    EXPECT_EQ(cells["A5"]["border"], "tblr");
    // Each vehicle line is written as name, quantity and "buc; ", and the cell ends with the
    // separator.
    EXPECT_EQ(row(6, "A", "F"),
              (std::vector<json>{"1", "Pop Ion", json(),
                                 "Alte autovehicule 2 buc; Autoturisme 1 buc; ", json(), 200}));
}

TEST_F(Matricol, CumulativeRowsFollowTheBuildingsPassByHousehold) {
    const auto r = run(MatricolKind::Cumulative, false, {"", 0, 0});
    EXPECT_EQ(r.file.filename(), "MatricT0.xlsx");
    EXPECT_EQ(r.households, 3u);
    // With the village left empty the heading falls back to the locality setting.
    EXPECT_EQ(at("C1"), "Comuna Deal");  // all villages: the locality setting
    EXPECT_EQ(at("M5"), "TEREN INTRAVILAN");
    EXPECT_EQ(at("Z5"), "Mij.transport");
    EXPECT_EQ(at("Z6"), "TOTAL");
    EXPECT_EQ(at("Z7"), "impozit");
    EXPECT_EQ(at("AA6"), "TOTAL");
    EXPECT_EQ(at("AA7"), "general");
    EXPECT_EQ(at("A8"), "1");
    EXPECT_EQ(at("D8"), 120);
    EXPECT_EQ(at("L8"), 150);
    EXPECT_EQ(at("M8"), 500);
    EXPECT_EQ(at("R8"), 0.8);
    EXPECT_EQ(at("S8"), 30);
    EXPECT_EQ(at("T8"), 2);
    EXPECT_EQ(at("Y8"), 45);
    EXPECT_EQ(at("Z8"), 200);
    // 150 + 45 + 30 + 200 = 425, the sum of household 1's taxes from every group.
    EXPECT_EQ(at("AA8"), 425);
    EXPECT_TRUE(cells["AA8"]["bold"].get<bool>());
    // A household without buildings, with a land tax only, lands on its own row.
    EXPECT_EQ(at("A9"), "2");
    EXPECT_EQ(at("L9"), json());
    EXPECT_EQ(at("S9"), json());
    EXPECT_EQ(at("Y9"), 7);
    EXPECT_EQ(at("AA9"), 7);
    // Nothing at all: the general total is still written.
    EXPECT_EQ(at("A10"), "3");
    EXPECT_EQ(at("Y10"), json());
    EXPECT_EQ(at("Z10"), json());
    EXPECT_EQ(at("AA10"), 0);
    EXPECT_EQ(at("A11"), json());
    // No totals file is left in the data folder.
    EXPECT_FALSE(std::filesystem::exists(db().dataFolder() / "tot.dbf"));
}

TEST_F(Matricol, EmptySelections) {
    const std::vector<std::pair<MatricolKind, std::string>> cases = {
        {MatricolKind::Buildings, "Listare Matricole"},
        {MatricolKind::Land, "Listare Matricola"},
        {MatricolKind::Vehicles, "Listare Matricole"},
        {MatricolKind::Cumulative, "Listare Matricole"},
    };
    for (const auto& [kind, title] : cases) {
        MatricolRequest r;
        r.kind = kind;
        // No household has a roll from 4 to 9, so every kind is refused with the same message;
        // only the land register's title differs.
        r.selection = {"DEAL", 4, 9};
        try {
            writeMatricol(db(), settings, r, ReportOutput{dir / "out", {}, true});
            ADD_FAILURE() << title << ": no refusal";
        } catch (const app::Refusal& e) {
            EXPECT_EQ(e.title(), title);
            EXPECT_EQ(std::string(e.what()), "Nu exista nici un ROL in intervalul specificat!");
        }
    }
    // Household 3 has no vehicle, with or without the box.
    MatricolRequest r;
    r.kind = MatricolKind::Vehicles;
    r.selection = {"DEAL", 3, 3};
    // Even with the box, a selection with no vehicle is refused.
    r.withoutPatrimony = true;
    EXPECT_THROW(writeMatricol(db(), settings, r, ReportOutput{dir / "out", {}, true}),
                 app::Refusal);
    // Nothing was written: the out folder is missing or empty.
    EXPECT_FALSE(std::filesystem::exists(dir / "out") && !std::filesystem::is_empty(dir / "out"));
    EXPECT_TRUE(opener->opened.empty());
}

}  // namespace
}  // namespace rarove::docs::test
