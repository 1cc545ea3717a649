/*
 * Checks loadReceipt, which turns the Chitante.dbf rows of one document into a printable receipt.
 * The header comes from the settings and the rows, with one line per group and item, amounts
 * printed without sign, eight slots per page padded with " - ", and column totals. Each test
 * inserts rows with addRow into a fresh table, then calls load, which hands the database, the
 * counter file and the settings to loadReceipt together. The counter file is also read for its
 * PE_VERSO switch and written back when that switch is missing or empty.
 */
#include "collect/receipt.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/ini_file.h"
#include "db/schema.h"
#include "support/temp_dir.h"

namespace rarove::collect {
namespace {

// Signed amounts of one Chitante.dbf row; unset ones stay 0, so each test names only the amounts
// that matter.
struct Amounts {
    std::int64_t restanta = 0, majorest = 0, depozit = 0, curent = 0, major = 0, reducere = 0;
};

// Sets up a Data folder holding only the Chitante.dbf table, a counter file object on that folder,
// and the four settings the receipt header reads.
class ReceiptTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    app::Settings settings;

    void SetUp() override {
        std::filesystem::create_directory(dir / "Data");
        database = std::make_unique<db::Database>(dir / "Data", dir / "Work");
        database->createTable(db::Folder::Data, "Chitante.dbf",
                              db::findTable("Chitante.dbf")->fields);
        counters = std::make_unique<db::CounterFile>(dir / "Data");
        // set returns false for a rejected key, so asserting keeps a typo from silently blanking
        // the header.
        ASSERT_TRUE(settings.set("JudetulLab", "Vaslui"));
        ASSERT_TRUE(settings.set("PrimariaLab", "Primaria comunei Dealu Mare"));
        ASSERT_TRUE(settings.set("CUILab", "4539812"));
        ASSERT_TRUE(settings.set("LocalitateaLab", "Dealu Mare"));
    }

    // Every row shares IDGOS 12, series CAS, NR 4711, the date and the people, so only IDCHIT,
    // TIP, group, item, TIPF and amounts vary. CODCLAS is "CC-" plus the group's first four
    // characters, and TOTAL is stored as 0, so printed totals come from the amounts.
    void addRow(std::int64_t idchit, const std::string& tip, const std::string& grupa,
                const std::string& denum, const Amounts& a, const std::string& tipf = "F") {
        database->execute(
            "INSERT INTO Chitante (IDCHIT, IDGOS, SERIA, NR, DATAI, SATUL, ROL, GRUPA, DENUM, "
            "CODCLAS, NUMEP, CNP, ADRESA, TIPF, PLATNUME, INCANUME, LEGITIMA, RESTANTA, MAJOREST, "
            "DEPOZIT, CURENT, MAJOR, REDUCERE, TOTAL, TIP) "
            "VALUES (?, 12, 'CAS', 4711, '2010-03-15', 'Dealu', '0042', ?, ?, ?, 'POPESCU ION', "
            "'1700101226789', 'Str. Morii 3', ?, 'POPESCU ANA', 'IONESCU MARIA', 'L 77', ?, ?, ?, "
            "?, ?, ?, 0, ?)",
            {idchit, grupa, denum, "CC-" + grupa.substr(0, 4), tipf, a.restanta, a.majorest,
             a.depozit, a.curent, a.major, a.reducere, tip});
    }

    ReceiptData load(std::int64_t idchit) {
        return loadReceipt(*database, *counters, settings, idchit);
    }
};

// Builds an expected slot: name, code, then the five amount texts in print order.
ReceiptSlot slot(const std::string& name, const std::string& code,
                 const std::vector<std::string>& amounts) {
    return {name, code, amounts[0], amounts[1], amounts[2], amounts[3], amounts[4]};
}

TEST_F(ReceiptTest, GroupsReceiptRowsPrintsAbsoluteAmountsAndTotals) {
    // Two rows of one claim make one line; a payment order and another document are not
    // part of this receipt.
    addRow(7, "C", "Impozit pe cladiri", "Impozit cladiri",
           {.restanta = 50, .majorest = 5, .curent = 100});
    // Negative amounts print without their sign: -30 and -4 appear as 30 and 4.
    addRow(7, "C", "Taxa pe pasune", "Pasunat", {.curent = -30, .reducere = -4});
    addRow(7, "C", "Impozit pe cladiri", "Impozit cladiri",
           {.restanta = 20, .depozit = 10, .major = 3});
    // The TIP O row and document 8 must not reach this receipt.
    addRow(7, "O", "Amenzi", "Amenda", {.curent = 500});
    addRow(8, "C", "Amenzi", "Amenda", {.curent = 900});
    addRow(7, "C", "Impozit pe teren intravilan", "Teren", {.curent = 40, .reducere = 4});

    const ReceiptData r = load(7);

    EXPECT_EQ(r.county, "Judetul Vaslui");
    EXPECT_EQ(r.issuer, "Primaria comunei Dealu Mare");
    EXPECT_EQ(r.fiscalCode, "4539812");
    // The locality setting is printed upper-cased, and the date as dd.mm.yyyy.
    EXPECT_EQ(r.locality, "DEALU MARE");
    EXPECT_EQ(r.series, "CAS");
    EXPECT_EQ(r.number, "4711");
    EXPECT_EQ(r.date, "15.03.2010");
    EXPECT_EQ(r.rol, "0042");
    EXPECT_EQ(r.taxpayer, "POPESCU ION");
    EXPECT_EQ(r.address, "Str. Morii 3");
    EXPECT_EQ(r.payer, "POPESCU ANA");
    EXPECT_EQ(r.collector, "IONESCU MARIA");
    EXPECT_EQ(r.collectorId, "L 77");

    ASSERT_EQ(r.pageCount(), 1);
    const auto slots = r.slotsOfPage(0);
    ASSERT_EQ(slots.size(), 8u);
    // The two cladiri rows merge: 100 current + 10 deposit = 110, arrears 50 + 20 = 70, increases
    // 5 + 3 = 8, no reduction, and total 110 + 70 + 8 - 0 = 188.
    EXPECT_EQ(slots[0], slot("Impozit pe cladiri - Impozit cladiri", "CC-Impo",
                             {"110", "70", "8", "0", "188"}));
    // Lines are ordered by group name, not by insertion, so teren comes after cladiri and before
    // pasune; its total is 40 - 4 = 36.
    EXPECT_EQ(slots[1],
              slot("Impozit pe teren intravilan - Teren", "CC-Impo", {"40", "0", "0", "4", "36"}));
    EXPECT_EQ(slots[2], slot("Taxa pe pasune - Pasunat", "CC-Taxa", {"30", "0", "0", "4", "26"}));
    // The unused slots up to eight show " - " in every cell.
    for (size_t k = 3; k < slots.size(); ++k)
        EXPECT_EQ(slots[k], slot(" - ", " - ", {" - ", " - ", " - ", " - ", " - "})) << k;

    // Column sums: 110 + 40 + 30 = 180, 70, 8, 4 + 4 = 8, and 188 + 36 + 26 = 250.
    EXPECT_EQ(r.totalCells(), (std::array<std::string, 5>{"180", "70", "8", "8", "250"}));
}

// TIPF F gives PF with the CNP as personal code; J, and an empty TIPF, give PJ with it as
// registration code, the other code shown as " - ".
TEST_F(ReceiptTest, PersonKindChoosesWhichCodeIsShown) {
    struct Case {
        std::string tipf, kind, personal, registration;
    };
    const std::vector<Case> cases = {
        {"F", "PF", "1700101226789", " - "},
        {"J", "PJ", " - ", "1700101226789"},
        {"", "PJ", " - ", "1700101226789"},
    };
    // Each case gets its own document, so earlier rows never join the next receipt.
    std::int64_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE("TIPF '" + c.tipf + "'");
        addRow(++id, "C", "Impozit pe cladiri", "Cladiri", {.curent = 1}, c.tipf);
        const ReceiptData r = load(id);
        EXPECT_EQ(r.personKind, c.kind);
        EXPECT_EQ(r.personalCode, c.personal);
        EXPECT_EQ(r.registrationCode, c.registration);
    }
}

// A document with no receipt rows, whether its rows are of other kinds or it has none, throws
// EmptyReceiptError instead of printing a blank receipt.
TEST_F(ReceiptTest, DocumentWithoutReceiptRowsIsEmpty) {
    // An accounting note reprinted from the history, and an unknown document.
    addRow(9, "N", "Impozit pe cladiri", "Cladiri", {.curent = 10});
    addRow(9, "O", "Impozit pe cladiri", "Cladiri", {.curent = 10});
    for (std::int64_t id : {9, 404}) {
        try {
            load(id);
            ADD_FAILURE() << "document " << id << " printed";
        } catch (const EmptyReceiptError& e) {
            EXPECT_STREQ(e.what(), "Chitanta nu contine nimic!");
        }
    }
}

// A missing or empty PE_VERSO prints the note and writes DA back; other values are kept as stored,
// and NU or nu turns the note off.
TEST_F(ReceiptTest, ValidityNoteFollowsPeVersoAndAnEmptySwitchIsStoredAsDa) {
    addRow(5, "C", "Impozit pe cladiri", "Cladiri", {.curent = 10});
    struct Case {
        std::optional<std::string> stored;  // nothing: the key is missing
        bool note;
        std::string after;
    };
    const std::vector<Case> cases = {
        {std::nullopt, true, "DA"}, {"", true, "DA"},    {"da", true, "da"},
        {"NU", false, "NU"},        {"nu", false, "nu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("PE_VERSO " + c.stored.value_or("<missing>"));
        // Each case rewrites the whole counter file, so the previous case's PE_VERSO cannot leak
        // into it.
        db::IniFile ini;
        ini.set("Server", "IDCHIT", "6");
        if (c.stored) ini.set("Server", "PE_VERSO", *c.stored);
        ini.save(counters->path());

        EXPECT_EQ(load(5).validityNote, c.note);
        const auto after = db::IniFile::load(counters->path());
        // Written as Server and read as SERVER, so the section is found whatever its case; IDCHIT
        // survives the write-back.
        EXPECT_EQ(after.get("SERVER", "PE_VERSO"), c.after);
        EXPECT_EQ(after.get("SERVER", "IDCHIT"), "6");
    }
}

TEST_F(ReceiptTest, LinesBeyondEightContinueOnAnotherPage) {
    // Ten claims: the first page is full, the second holds two lines and six empty slots.
    for (int i = 0; i < 10; ++i)
        addRow(3, "C", "Grupa " + std::to_string(i), "Denumire", {.curent = i + 1});
    // The amounts 1 to 10 sum to 55.
    const ReceiptData r = load(3);
    ASSERT_EQ(r.lines.size(), 10u);
    ASSERT_EQ(r.pageCount(), 2);
    std::vector<std::string> printed;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const ReceiptSlot& s : r.slotsOfPage(p))
            printed.push_back(s[0]);
    // Two pages of eight slots each make 16, with the ten filled slots in group order.
    ASSERT_EQ(printed.size(), 16u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(printed[static_cast<size_t>(i)], "Grupa " + std::to_string(i) + " - Denumire");
    for (size_t k = 10; k < 16; ++k)
        EXPECT_EQ(printed[k], " - ");
    EXPECT_EQ(r.totalCells()[0], "55");
    EXPECT_EQ(r.totalCells()[4], "55");

    // Exactly eight lines still fit one page.
    for (int i = 0; i < 8; ++i)
        addRow(4, "C", "Grupa " + std::to_string(i), "Denumire", {.curent = 1});
    // Document 4 is separate from 3, so its eight lines alone decide the page count.
    EXPECT_EQ(load(4).pageCount(), 1);
}

}  // namespace
}  // namespace rarove::collect
