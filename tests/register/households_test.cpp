/*
 * Exercises the household register: validating dialog input, adding households with normalised
 * text and a roll number unique within a village, changing them, deleting them, and choosing the
 * list position after a deletion. Most tests use the RegisterTest fixture for reg, settings,
 * state, counters and the count/value/addHousehold helpers, which read the tables back. The local
 * refusalOf turns check()'s thrown app::Refusal into a message and control pair, so validation
 * cases can be listed in a table. DuesFixture adds rows to the dues, balance, receipt and debit
 * tables, so the tests can see which of those tables a change or deletion touches.
 */
#include "register/households.h"

#include <gtest/gtest.h>

#include <fstream>

#include "register/pages.h"
#include "register_fixture.h"

namespace rarove::reg::test {
namespace {

// Message and control name of a refusal. Both are empty when the input passed, so a passing case
// compares against two empty strings.
struct Refused {
    std::string message;
    std::string control;
};

// The refusal of check(), or an empty message when it passed.
Refused refusalOf(HouseholdRegister& reg, const HouseholdInput& in,
                  std::optional<std::int64_t> own = std::nullopt) {
    // Only app::Refusal is caught. Any other exception escapes and fails the test instead of
    // counting as a pass.
    try {
        reg.check(in, own);
    } catch (const app::Refusal& r) {
        return {r.what(), r.control()};
    }
    return {};
}

// Sets only the four fields the validation cases vary. cnp defaults to blank, which check()
// accepts.
HouseholdInput input(std::string village, std::string rol, std::string name, std::string cnp = "") {
    HouseholdInput in;
    in.village = std::move(village);
    in.rol = std::move(rol);
    in.name = std::move(name);
    in.cnp = std::move(cnp);
    return in;
}

TEST_F(RegisterTest, DialogChecksInOrderWithTheirMessages) {
    struct Case {
        HouseholdInput in;
        std::string message;
        std::string control;
    };
    // Each case runs against an empty register. control is the name of the field the refusal
    // points at. A village of spaces counts as missing, and a roll of spaces or ten digits is
    // refused.
    const Case cases[] = {
        {input("", "1", ""), "Lipseste Localitatea!", "SATUL"},
        {input("   ", "1", "ION"), "Lipseste Localitatea!", "SATUL"},
        {input("SAT", "  ", "ION"), "Numar de ROL incorect!", "ROL"},
        {input("SAT", "1234567890", "ION"), "Numar de ROL incorect!", "ROL"},
        {input("SAT", "1", ""), "Lipseste Capul de gospodarie!", "NUMEP"},
        // CNP / CUI: blank accepted, a valid CNP, a 3-digit code checked as a fiscal code.
        {input("SAT", "1", "ION", ""), "", ""},
        {input("SAT", "1", "ION", "1800101221144"), "", ""},
        {input("SAT", "1", "ION", "1800101221145"), "CNP / CUI incorect!", "CNP"},
        {input("SAT", "1", "ION", "183"), "", ""},
        {input("SAT", "1", "ION", "184"), "CNP / CUI incorect!", "CNP"},
        {input("SAT", "1", "ION", "12"), "CNP / CUI incorect!", "CNP"},
        {input("SAT", "1", "ION", "18000A"), "CNP / CUI incorect!", "CNP"},
        // The CNP is checked before the name.
        {input("SAT", "1", "", "184"), "CNP / CUI incorect!", "CNP"},
    };
    for (const auto& c : cases) {
        const auto r = refusalOf(*reg, c.in);
        EXPECT_EQ(r.message, c.message) << c.in.village << "/" << c.in.rol << "/" << c.in.cnp;
        EXPECT_EQ(r.control, c.control) << c.in.village << "/" << c.in.rol << "/" << c.in.cnp;
    }
    // check() only validates: no case, passing or not, inserted a row into Gospodar.dbf.
    EXPECT_EQ(count("Gospodar.dbf"), 0);
}

TEST_F(RegisterTest, NamesAreNormalisedAndTheRollIsUniqueWithinTheVillage) {
    // Leading, trailing and repeated inner spaces are removed. Village and name are upper-cased,
    // but the address keeps its case.
    auto in = input("  sat   nou ", " 12 ", "  popescu    ion ");
    in.address = "  str.   mare  1 ";
    // Given as the text 12.6, the value is stored as the whole number 13, so it is rounded rather
    // than truncated.
    in.exemptExtravilan = "12.6";
    const auto id = reg->add(in);
    const auto h = reg->find(id);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->village, "SAT NOU");
    EXPECT_EQ(h->rol, "12");
    EXPECT_EQ(h->name, "POPESCU ION");
    EXPECT_EQ(h->address, "str. mare 1");
    EXPECT_EQ(h->exemptExtravilan, 13);
    // The test leaves type and NOTAX unset, and they are stored as FIZICA and NU.
    EXPECT_EQ(h->type, "FIZICA");
    EXPECT_EQ(value("Gospodar.dbf", "NOTAX", id), "NU");

    // The same roll number, spelt differently, in the same village is refused; in another
    // village it is accepted.
    EXPECT_EQ(refusalOf(*reg, input("Sat Nou", "12", "ALTUL")).message,
              "Numarul de ROL exista deja in localitatea aleasa!");
    const auto other = addHousehold("ALT SAT", "12", "ALTUL");
    EXPECT_NE(other, id);

    // Changing a household keeps its own roll number; taking another's is refused.
    auto same = HouseholdInput::from(*h);
    same.name = "POPESCU ION VASILE";
    EXPECT_NO_THROW(reg->change(id, same));
    EXPECT_EQ(reg->find(id)->name, "POPESCU ION VASILE");
    auto taken = HouseholdInput::from(*reg->find(other));
    taken.village = "SAT NOU";
    // Moving the other household into SAT NOU with its roll 12 collides with id. The refusal is a
    // Hint with its own title.
    try {
        reg->change(other, taken);
        FAIL() << "duplicate accepted";
    } catch (const app::Refusal& r) {
        EXPECT_STREQ(r.what(), "Numarul de ROL exista deja in localitatea aleasa!");
        EXPECT_EQ(r.kind(), app::RefusalKind::Hint);
        EXPECT_EQ(r.title(), "Problema !");
    }
    // The refused change left the stored row as it was.
    EXPECT_EQ(reg->find(other)->village, "ALT SAT");

    // An id with no household is refused rather than ignored.
    EXPECT_THROW(reg->change(9999, same), app::Refusal);
}

TEST_F(RegisterTest, AddingCreatesTheEmptyPagesAndAppendsANewVillage) {
    // ComboBox2 and ComboBox3 supply the zone and rank written into a new PAG2 row, C and II here.
    ASSERT_TRUE(settings.set("ComboBox2", "C"));
    ASSERT_TRUE(settings.set("ComboBox3", "II"));
    const auto first = addHousehold("VALEA", "1", "ION");
    const auto second = addHousehold("VALEA", "2", "ANA");
    // Ids are consecutive, and the Server IDGOS counter holds the next id to hand out: second is
    // first + 1 and the counter reads second + 1.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(counters->peek("Server", "IDGOS"), std::to_string(second + 1));

    // Each of the seven page tables gets exactly one row for the new id.
    for (const char* table :
         {"PAG1.dbf", "PAG2.dbf", "PAG4.dbf", "PAG5.dbf", "PAG6.dbf", "PAG7.dbf", "PAG8.dbf"})
        EXPECT_EQ(count(table, "IDGOS = ?", {first}), 1) << table;
    // For each building line n: NRn holds n, CnC holds 1, zone and rank come from the settings,
    // AMn and INVn are NU, and CnS is 0.
    for (int n = 1; n <= 4; ++n) {
        const auto k = std::to_string(n);
        EXPECT_EQ(value("PAG2.dbf", "NR" + k, first), k);
        EXPECT_EQ(value("PAG2.dbf", "C" + k + "C", first), "1");
        EXPECT_EQ(value("PAG2.dbf", "C" + k + "Z", first), "C");
        EXPECT_EQ(value("PAG2.dbf", "C" + k + "R", first), "II");
        EXPECT_EQ(value("PAG2.dbf", "AM" + k, first), "NU");
        EXPECT_EQ(value("PAG2.dbf", "INV" + k, first), "NU");
        EXPECT_EQ(value("PAG2.dbf", "C" + k + "S", first), "0");
    }
    EXPECT_EQ(value("PAG2.dbf", "CAC2", first), "1");
    EXPECT_EQ(value("PAG2.dbf", "CAZ", first), "C");
    EXPECT_EQ(value("PAG2.dbf", "INVA2", first), "NU");
    EXPECT_EQ(value("PAG7.dbf", "LIN6", first), "0");
    EXPECT_EQ(value("PAG8.dbf", "SOLD4", first), "0");

    // The new village is in the list and in Sate.lst once.
    EXPECT_EQ(std::count(state.villages.begin(), state.villages.end(), "VALEA"), 1);
    // VALEA was used by two households but was appended once, and Sate.lst on disk equals the list
    // in memory.
    const auto saved = readVillageFile(state.dataFolder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, state.villages);
}

// Inserted out of order. list() sorts by village, then name, then roll, and roll 10 precedes 9, so
// rolls compare as text.
TEST_F(RegisterTest, ListOrderFilterAndNamePrefix) {
    addHousehold("B", "2", "ZAMFIR");
    addHousehold("A", "10", "POP");
    addHousehold("A", "9", "POP");
    addHousehold("A", "3", "ADAM");
    addHousehold("B", "1", "POPA");
    std::vector<std::string> order;
    for (const auto& h : reg->list())
        order.push_back(h.village + "/" + h.name + "/" + h.rol);
    EXPECT_EQ(order, (std::vector<std::string>{"A/ADAM/3", "A/POP/10", "A/POP/9", "B/POPA/1",
                                               "B/ZAMFIR/2"}));

    // A filter is {village, roll}. An empty part matches every value.
    const auto inB = reg->list({"B", ""});
    ASSERT_EQ(inB.size(), 2u);
    // findByNamePrefix searches only the list it is given and ignores case. It returns the index
    // in that list, or nothing when no name starts with the prefix. A prefix of one space finds
    // nothing.
    EXPECT_EQ(findByNamePrefix(inB, "po"), 0u);  // POPA, not A's POP
    EXPECT_EQ(findByNamePrefix(inB, "Z"), 1u);
    EXPECT_FALSE(findByNamePrefix(inB, "ADAM"));
    EXPECT_FALSE(findByNamePrefix(inB, " "));
    EXPECT_EQ(reg->list({"A", "9"}).size(), 1u);
    EXPECT_EQ(reg->list({"", "2"}).size(), 1u);
}

class DuesFixture : public RegisterTest {
protected:
    // Each call adds one row to each of the four tables, keyed by one past the current Datorii.dbf
    // count and reusing that key in all four. Debit rows carry only the id, with no village or
    // roll.
    void addDue(std::int64_t id, const std::string& village, const std::string& rol) {
        const auto n = count("Datorii.dbf") + 1;
        db().execute(
            "INSERT INTO \"Datorii.dbf\" (IDDAT, IDGOS, SATUL, ROL, SUMA) "
            "VALUES (?, ?, ?, ?, 10)",
            {n, id, village, rol});
        db().execute(
            "INSERT INTO \"SoldCalc.dbf\" (IDRES, IDGOS, SATUL, ROL, SUMA) "
            "VALUES (?, ?, ?, ?, 10)",
            {n, id, village, rol});
        db().execute(
            "INSERT INTO \"Chitante.dbf\" (IDCHIT, IDGOS, SATUL, ROL, TOTAL) "
            "VALUES (?, ?, ?, ?, 10)",
            {n, id, village, rol});
        db().execute("INSERT INTO \"Debit.dbf\" (IDDEB, IDGOS, SUMAC) VALUES (?, ?, 10)", {n, id});
    }
};

TEST_F(DuesFixture, ChangingVillageAndRollMovesDuesAndBalancesOnly) {
    // Both households have roll 5 in different villages, so the test can show that only the
    // changed household's rows move.
    const auto id = addHousehold("VECHI", "5", "ION");
    const auto other = addHousehold("ALTUL", "5", "ANA");
    addDue(id, "VECHI", "5");
    addDue(other, "ALTUL", "5");

    // The new village is typed in lower case, and the rows are expected under the normalised NOU.
    auto in = HouseholdInput::from(*reg->find(id));
    in.village = "nou";
    in.rol = "7";
    reg->change(id, in);

    // Dues and balances are re-keyed to the new village and roll.
    EXPECT_EQ(count("Datorii.dbf", "SATUL = 'NOU' AND ROL = '7'"), 1);
    EXPECT_EQ(count("SoldCalc.dbf", "SATUL = 'NOU' AND ROL = '7'"), 1);
    EXPECT_EQ(count("Datorii.dbf", "SATUL = 'VECHI'"), 0);
    // Receipts keep the old village and roll; the other household's rows are untouched.
    EXPECT_EQ(count("Chitante.dbf", "SATUL = 'VECHI' AND ROL = '5'"), 1);
    EXPECT_EQ(count("Datorii.dbf", "SATUL = 'ALTUL' AND ROL = '5'"), 1);
    EXPECT_EQ(count("SoldCalc.dbf", "SATUL = 'ALTUL' AND ROL = '5'"), 1);
    // Debit rows carry no village or roll, and both remain.
    EXPECT_EQ(count("Debit.dbf"), 2);
    // The village joins the list in memory; Sate.lst is rewritten only by an addition.
    EXPECT_NE(std::find(state.villages.begin(), state.villages.end(), "NOU"), state.villages.end());
    const auto saved = readVillageFile(state.dataFolder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::find(saved->begin(), saved->end(), "NOU"), saved->end());
}

TEST_F(DuesFixture, DeletionRemovesPagesDuesAndBalancesAndPositions) {
    const auto a = addHousehold("SAT", "1", "A");
    const auto b = addHousehold("SAT", "2", "B");
    const auto c = addHousehold("SAT", "3", "C");
    // Each household gets one row in each dues-related table, so the counts after deletion show
    // which tables are cleared.
    for (auto [id, rol] : {std::pair{a, "1"}, {b, "2"}, {c, "3"}})
        addDue(id, "SAT", rol);
    // A vehicle detail row for b, to show that deletion leaves AutoDet.dbf alone.
    db().execute("INSERT INTO \"AutoDet.dbf\" (IDGOS, IDDETA, CAPACIT) VALUES (?, 1, 1400)", {b});

    // Ids of the village's households in list order. remove() is given this view and picks the
    // position after deletion from it.
    auto view = [&] {
        std::vector<std::int64_t> ids;
        for (const auto& h : reg->list({"SAT", ""}))
            ids.push_back(h.id);
        return ids;
    };
    std::vector<int> progress;
    // A middle household: back to the previous one.
    EXPECT_EQ(reg->remove(b, view(), [&](int p) { progress.push_back(p); }), a);
    // The progress callback receives these steps in this order: 30 appears twice, and the last
    // step is 85.
    EXPECT_EQ(progress, (std::vector<int>{10, 20, 30, 30, 40, 50, 60, 70, 80, 85}));
    EXPECT_FALSE(reg->find(b));
    for (const char* table :
         {"PAG1.dbf", "PAG2.dbf", "PAG4.dbf", "PAG5.dbf", "PAG6.dbf", "PAG7.dbf", "PAG8.dbf"}) {
        EXPECT_EQ(count(table, "IDGOS = ?", {b}), 0) << table;
        EXPECT_EQ(count(table, "IDGOS = ?", {a}), 1) << table;
    }
    EXPECT_EQ(count("Datorii.dbf", "ROL = '2'"), 0);
    EXPECT_EQ(count("SoldCalc.dbf", "ROL = '2'"), 0);
    // Only b's due is gone; a's and c's remain.
    EXPECT_EQ(count("Datorii.dbf"), 2);
    // Receipts, debits and vehicle details stay.
    EXPECT_EQ(count("Chitante.dbf", "ROL = '2'"), 1);
    EXPECT_EQ(count("Debit.dbf", "IDGOS = ?", {b}), 1);
    EXPECT_EQ(count("AutoDet.dbf", "IDGOS = ?", {b}), 1);

    // The first household: on to the next; the last one left: nowhere.
    EXPECT_EQ(reg->remove(a, view()), c);
    EXPECT_EQ(reg->remove(c, view()), std::nullopt);
    // Removing an id already deleted is refused.
    EXPECT_THROW(reg->remove(c, view()), app::Refusal);
}

TEST(PositionAfterDelete, PreviousOrNextOrNothing) {
    // Deleting the first id moves to the next one, deleting any other moves to the previous one,
    // and deleting the only id leaves no position. For {4,7,9}: 4 gives 7, 9 gives 7 and 7 gives
    // 4.
    EXPECT_EQ(positionAfterDelete({4, 7, 9}, 4), 7);
    EXPECT_EQ(positionAfterDelete({4, 7, 9}, 9), 7);
    EXPECT_EQ(positionAfterDelete({4, 7, 9}, 7), 4);
    EXPECT_EQ(positionAfterDelete({4}, 4), std::nullopt);
}

}  // namespace
}  // namespace rarove::reg::test
