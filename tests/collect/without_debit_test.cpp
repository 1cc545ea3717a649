// Operations without debit against a real data folder: the claim list, what the window
// shows for each kind, adding and deleting lines with their refusals, the checks of the
// commit, the rows written and the counters moved, the restamping of lines added under
// another kind or before the person was typed, a counter advanced by another workstation,
// and the cancellation of the written document through the history.
#include <gtest/gtest.h>

#include <functional>

#include "app/validators.h"
#include "collect/receipt_history.h"
#include "collect/without_debit.h"
#include "collect_fixture.h"

namespace rarove::collect::test {
namespace {

// A date that differs from the fixture's kMarch31, so a test can tell that setDate reached the
// written DATAI (2010-04-02).
constexpr Date kApril2{std::chrono::year{2010}, std::chrono::April, std::chrono::day{2}};

// A natural person (legal is false) whose CNP passes app::isValidCnp. The fields are, in order,
// holder, cnp, address, payer and legal, with the holder and the payer carrying the same name.
WithoutDebitPerson somePerson() {
    return {"POPA VASILE", "1800101221144", "STR. MARE 3, BRASOV", "POPA VASILE", false};
}

class WithoutDebit : public PaymentFolderTest {
protected:
    void SetUp() override {
        // Cashier CASIER1 has series AB, next receipt 57.
        PaymentFolderTest::SetUp();
        // If the base SetUp failed an assertion, the statements below would run against a folder
        // that is not ready.
        if (HasFatalFailure()) return;
        // Apa potabila gets different F and J codes, so a line shows which person type chose its
        // code: 33.02.01 for a natural person, 33.02.02 for a legal one.
        setCodes("Apa potabila", "33.02.01", "33.02.02");
        // Giving Iluminat the code of Paza makes the "another group with the same code" case a
        // duplicate, so adding a line compares codes and not only group names.
        setCodes("Iluminat", "36.02.50", "36.02.50");  // the same code as "Paza"
        // A blank group and a repeated one: the list skips the first and shows the second once.
        database->execute(
            "INSERT INTO CODCL (IDCOD, GRUPA, CODCLF, CODCLJ, TIP) VALUES "
            "(30, '', '1', '1', 'T'), (31, 'Paza', '36.02.50', '36.02.50', 'T')");
        // The payment order number a Plata document takes; after one commit the counter reads 13.
        counters->set("SERVER", "OP", "12");
        // The document id the first commit takes; each commit moves it by one, whatever its number
        // of lines.
        counters->set("SERVER", "IDCHIT", "40");
        // Several cases rely on this CNP passing; the "wrong control digit" case differs from it
        // only in the last digit.
        ASSERT_TRUE(app::isValidCnp(somePerson().cnp));
    }

    // Changes every CODCL row of the group, so it can stand in for an edit made while a document
    // is open.
    void setCodes(const std::string& group, const std::string& f, const std::string& j) {
        database->execute("UPDATE CODCL SET CODCLF = ?, CODCLJ = ? WHERE GRUPA = ?", {f, j, group});
    }

    // By default, a receipt by the cashier() user dated kMarch31, which is the date shown in the
    // history labels (31.03.2010).
    WithoutDebitOperation open(WithoutDebitKind kind = WithoutDebitKind::Incasare,
                               const app::CurrentUser& user = cashier()) {
        return WithoutDebitOperation(*database, *counters, user, kMarch31, kind);
    }

    // Lets a refused commit be checked to have written no Chitante row.
    std::int64_t rows() {
        return std::get<std::int64_t>(database->query("SELECT COUNT(*) FROM Chitante").rows[0][0]);
    }
    // The rows are sorted by GRUPA and every value is turned to text, so the expected rows go
    // alphabetically, not in the order the lines were added. The indices used later are 3 SERIA, 4
    // NR, 5 DATAI, 8 GRUPA, 10 CODCLAS, 11 to 15 NUMEP to PLATNUME, and 25 TIP.
    std::vector<std::vector<std::string>> written() {
        const auto rs = database->query(
            "SELECT IDCHIT, IDGOS, IDANUL, SERIA, NR, DATAI, SATUL, ROL, GRUPA, DENUM, CODCLAS, "
            "NUMEP, CNP, ADRESA, TIPF, PLATNUME, INCANUME, LEGITIMA, RESTANTA, MAJOREST, "
            "DEPOZIT, CURENT, MAJOR, REDUCERE, TOTAL, TIP FROM Chitante ORDER BY GRUPA");
        std::vector<std::vector<std::string>> out;
        for (const auto& r : rs.rows) {
            out.emplace_back();
            for (const auto& v : r)
                out.back().push_back(db::toText(v));
        }
        return out;
    }
    // The counters a commit may move: CHIT of CASIER1, OP, IDCHIT.
    std::vector<std::string> counterValues() {
        // peek reads a counter without taking a number, so comparing two snapshots shows exactly
        // what a call allocated.
        return {counters->peek("CASIER1", "CHIT"), counters->peek("SERVER", "OP"),
                counters->peek("SERVER", "IDCHIT")};
    }
};

// "message @ control" of the refusal `act` throws; "" when it goes through.
std::string refusalOf(const std::function<void()>& act) {
    // Only a Refusal is caught; any other exception escapes and fails the test.
    try {
        act();
    } catch (const Refusal& r) {
        return std::string(r.what()) + " @ " + r.control();
    }
    return "";
}

// The expected list is sorted by name. Paza appears once although CODCL holds two rows for it, and
// the blank group inserted in SetUp is absent.
TEST_F(WithoutDebit, ClaimListIsTheGroupsThatAreNotTaxesOnceEachInOrder) {
    EXPECT_EQ(
        withoutDebitClaimKinds(*database),
        (std::vector<std::string>{"Apa potabila", "Concesionari", "Cumparare teren", "Iluminat",
                                  "PSI", "Paza", "Taxa pe pasune", "Vehicule lente"}));
}

TEST_F(WithoutDebit, EachKindShowsItsSeriesAndStoredNumberWithoutTakingIt) {
    const auto before = counterValues();
    auto op = open();
    EXPECT_EQ(op.seriesLabel(), "Chitanta seria");
    EXPECT_EQ(op.series(), "AB");
    EXPECT_EQ(op.number(), "57");
    // Plata shows an empty series and the OP counter (12) instead of the cashier's CHIT counter
    // (57).
    op.setKind(WithoutDebitKind::Plata);
    EXPECT_EQ(op.seriesLabel(), "O.P. seria");
    EXPECT_EQ(op.series(), "");
    EXPECT_EQ(op.number(), "12");
    op.setKind(WithoutDebitKind::Incasare);
    EXPECT_EQ(op.number(), "57");
    // Switching kinds back and forth read the counters but did not move them.
    EXPECT_EQ(counterValues(), before);

    // A user who is not a cashier has no series and no receipt number to show.
    auto other = open(WithoutDebitKind::Incasare, {"OPERATOR", "", app::Role::OperatorDeRol, ""});
    EXPECT_EQ(other.series(), "");
    EXPECT_EQ(other.number(), "");
}

TEST_F(WithoutDebit, AddingLinesRefusesWhatCannotGoOnTheDocument) {
    // The lines of before are added at 10 lei each, so the expected total is 10 times their count
    // plus the new sum when it is accepted. The user and kind default to a cashier's receipt.
    struct Case {
        const char* name;
        std::vector<std::string> before;  // groups added first, 10 lei each
        std::string group;
        std::int64_t sum;
        std::string refusal;
        app::CurrentUser user = cashier();
        WithoutDebitKind kind = WithoutDebitKind::Incasare;
    };
    // This user has no receipt series, so it is refused an Incasare, yet the last case shows it
    // may add a line to a payment order.
    const app::CurrentUser notCashier{"OPERATOR", "", app::Role::OperatorDeRol, ""};
    const Case cases[] = {
        {"no sum", {}, "Paza", 0, "Nu ati trecut suma! @ Suma"},
        {"negative sum", {}, "Paza", -5, "Nu ati trecut suma! @ Suma"},
        {"no group", {}, "  ", 10, "Nu ales grupa! @ Contul"},
        {"same group twice",
         {"Paza"},
         "Paza",
         20,
         "Ati adaugat deja operatiunea pe chitanta! @ Contul"},
        {"another group with the same code",
         {"Paza"},
         "Iluminat",
         20,
         "Ati adaugat deja operatiunea pe chitanta! @ Contul"},
        {"two groups without a code", {"PSI"}, "Concesionari", 20, ""},
        {"a receipt of a user without series",
         {},
         "Paza",
         10,
         "Nu aveti serie de chitante! Numai un casier cu serie de chitante poate face o "
         "INCASARE. @ TipOperatiune",
         notCashier},
        {"a payment order of a user without series",
         {},
         "Paza",
         10,
         "",
         notCashier,
         WithoutDebitKind::Plata},
    };
    // Each case starts from a fresh operation, so no line carries over from one case to the next.
    for (const auto& c : cases) {
        auto op = open(c.kind, c.user);
        for (const auto& g : c.before)
            op.addLine(g, "", 10, somePerson());
        const auto before = op.lines().size();
        EXPECT_EQ(refusalOf([&] { op.addLine(c.group, "", c.sum, somePerson()); }), c.refusal)
            << c.name;
        // A refused line leaves the count and total as they were. For example, "two groups without
        // a code" ends with 2 lines and a total of 10 + 20 = 30.
        EXPECT_EQ(op.lines().size(), before + (c.refusal.empty() ? 1 : 0)) << c.name;
        EXPECT_EQ(op.total(),
                  10 * static_cast<std::int64_t>(c.before.size()) + (c.refusal.empty() ? c.sum : 0))
            << c.name;
    }
}

TEST_F(WithoutDebit, ALineCarriesTheCodeOfThePersonTypeAndTheDocumentAsShown) {
    auto op = open();
    // Only the outer blanks of the description are dropped: the inner spaces of "apa   luna
    // martie" stay.
    op.addLine("Apa potabila", "  apa   luna martie ", 40, somePerson());
    auto legal = somePerson();
    legal.legal = true;
    op.addLine("Cumparare teren", "", 1000, legal);
    ASSERT_EQ(op.lines().size(), 2u);
    const auto& l = op.lines()[0];
    // Before a commit, the ids are -1 and NR is the number on show (57). The whole sum goes to
    // CURENT and TOTAL, and the other money fields stay 0.
    EXPECT_EQ(
        std::vector<std::int64_t>({l.IDCHIT, l.IDANUL, l.IDGOS, l.NR, l.CURENT, l.TOTAL,
                                   l.RESTANTA + l.MAJOREST + l.DEPOZIT + l.MAJOR + l.REDUCERE}),
        (std::vector<std::int64_t>{-1, -1, -1, 57, 40, 40, 0}));
    // TIPF F marks the natural person and TIP C marks a receipt.
    EXPECT_EQ(std::vector<std::string>({l.SERIA, l.GRUPA, l.DENUM, l.CODCLAS, l.TIPF, l.TIP}),
              (std::vector<std::string>{"AB", "Apa potabila", "apa   luna martie", "33.02.01", "F",
                                        "C"}));
    // For the legal person, the line takes the J code of its group and TIPF J.
    EXPECT_EQ(op.lines()[1].CODCLAS, "39.02.01");
    EXPECT_EQ(op.lines()[1].TIPF, "J");
    // 40 + 1000.
    EXPECT_EQ(op.total(), 1040);
}

TEST_F(WithoutDebit, DeletingTakesTheLinesOfTheSelectedGroup) {
    auto op = open();
    // With no lines there is nothing to delete, and the refusal points at the grid.
    EXPECT_EQ(refusalOf([&] { op.removeLinesOfGroup(0); }), "Nu aveti ce sterge! @ Grid");
    op.addLine("Paza", "", 30, somePerson());
    op.addLine("Apa potabila", "", 40, somePerson());
    op.addLine("PSI", "", 5, somePerson());
    // The argument is a row index: row 1 is Apa potabila, which leaves Paza 30 and PSI 5, a total
    // of 35.
    op.removeLinesOfGroup(1);
    ASSERT_EQ(op.lines().size(), 2u);
    EXPECT_EQ(op.lines()[0].GRUPA, "Paza");
    EXPECT_EQ(op.lines()[1].GRUPA, "PSI");
    EXPECT_EQ(op.total(), 35);
    // Once deleted, the group can be added again.
    EXPECT_EQ(refusalOf([&] { op.addLine("Apa potabila", "", 41, somePerson()); }), "");
}

// Where a case breaks two rules, the expected refusal shows which check runs first: no lines
// before the holder, and the holder before the CNP.
TEST_F(WithoutDebit, CommitChecksInOrderAndWritesNothingWhenRefused) {
    struct Case {
        const char* name;
        std::function<void(WithoutDebitPerson&)> change;
        std::string refusal;
        bool noLines = false;
    };
    const Case cases[] = {
        {"no line", {}, "Nu aveti nimic pe chitanta! @ Grid", true},
        {"no line comes before the person", [](auto& p) { p.holder = ""; },
         "Nu aveti nimic pe chitanta! @ Grid", true},
        {"holder of spaces", [](auto& p) { p.holder = "   "; },
         "Nu ati specificat Titularul! @ Titular"},
        {"holder comes before the code",
         [](auto& p) {
             p.holder = "";
             p.cnp = "123";
         },
         "Nu ati specificat Titularul! @ Titular"},
        {"wrong control digit", [](auto& p) { p.cnp = "1800101221145"; }, "C.N.P. incorect! @ Cnp"},
        {"too short", [](auto& p) { p.cnp = "18547290"; }, "C.N.P. incorect! @ Cnp"},
        {"no address", [](auto& p) { p.address = " "; }, "Lipseste adresa! @ Adresa"},
        {"no payer", [](auto& p) { p.payer = ""; }, "Lipseste numele platitorului! @ Platitor"},
        {"empty code on a legal person",
         [](auto& p) {
             p.cnp = "";
             p.legal = true;
         },
         ""},
        {"code with blanks around it", [](auto& p) { p.cnp = " 1800101221144 "; }, ""},
    };
    // Accepted cases do write and take numbers; the next case opens a new operation that shows the
    // numbers as they then stand.
    for (const auto& c : cases) {
        auto op = open();
        if (!c.noLines) op.addLine("Paza", "", 30, somePerson());
        auto person = somePerson();
        if (c.change) c.change(person);
        const auto countersBefore = counterValues();
        const auto rowsBefore = rows();
        EXPECT_EQ(refusalOf([&] { op.commit(person); }), c.refusal) << c.name;
        // A refused commit must leave both the Chitante rows and every counter untouched.
        if (!c.refusal.empty()) {
            EXPECT_EQ(rows(), rowsBefore) << c.name;
            EXPECT_EQ(counterValues(), countersBefore) << c.name;
        }
    }

    // A user with role Necunoscut and no name is refused with an Error carrying the window's
    // title, not with a refusal tied to a field.
    auto op = open(WithoutDebitKind::Plata, {"", "", app::Role::Necunoscut, ""});
    op.addLine("Paza", "", 30, somePerson());
    try {
        op.commit(somePerson());
        ADD_FAILURE() << "a user who is not logged in committed";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.kind(), app::RefusalKind::Error);
        EXPECT_EQ(r.title(), "Operatiuni fara debit");
        EXPECT_EQ(std::string(r.what()), kNotLoggedIn);
    }
}

// The holder "  popa   vasile " is written as "POPA VASILE" and the payer as "IONESCU DAN":
// trimmed, with inner runs of spaces made one, and in capitals. The description " paza  " is
// written as "paza".
TEST_F(WithoutDebit, AReceiptTakesTheCashiersNumberAndWritesEveryField) {
    auto op = open();
    op.setDate(kApril2);
    auto person = somePerson();
    person.holder = "  popa   vasile ";
    person.payer = "ionescu  dan";
    op.addLine("Paza", " paza  ", 30, person);
    op.addLine("Apa potabila", "apa", 40, person);
    const auto result = op.commit(person);

    // Both rows share the one IDCHIT taken from the counter (40).
    EXPECT_EQ(result.IDCHIT, 40);
    EXPECT_EQ(result.kind, WithoutDebitKind::Incasare);
    EXPECT_TRUE(result.print());
    // The receipt number goes 57 to 58 and IDCHIT 40 to 41, while OP stays 12.
    EXPECT_EQ(counterValues(), (std::vector<std::string>{"58", "12", "41"}));
    const std::vector<std::string> common = {"POPA VASILE", "1800101221144", "STR. MARE 3, BRASOV",
                                             "F",           "IONESCU DAN",   "CASIER1",
                                             "BV 123456"};
    // Builds one expected row. IDGOS and IDANUL are -1, SATUL and ROL are empty, and the money
    // fields are RESTANTA to REDUCERE with the sum in CURENT and TOTAL, followed by TIP C.
    auto row = [&](const char* group, const char* denum, const char* code, const char* sum) {
        std::vector<std::string> r = {"40", "-1", "-1",  "AB",  "57", "2010-04-02",
                                      "",   "",   group, denum, code};
        r.insert(r.end(), common.begin(), common.end());
        for (const char* v : {"0", "0", "0", sum, "0", "0", sum, "C"})
            r.push_back(v);
        return r;
    };
    EXPECT_EQ(written(),
              (std::vector<std::vector<std::string>>{row("Apa potabila", "apa", "33.02.01", "40"),
                                                     row("Paza", "paza", "36.02.50", "30")}));
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].GRUPA, "Paza");  // in the order the lines were added
    // A successful commit empties the document.
    EXPECT_TRUE(op.lines().empty());
}

TEST_F(WithoutDebit, APaymentOrderTakesTheServerNumberAndLeavesTheReceiptsAlone) {
    auto op = open(WithoutDebitKind::Plata);
    op.addLine("Cumparare teren", "restituire", 500, somePerson());
    const auto result = op.commit(somePerson());
    EXPECT_EQ(result.kind, WithoutDebitKind::Plata);
    EXPECT_FALSE(result.print());
    // A payment order moves OP (12 to 13) and IDCHIT, and leaves the cashier's receipt counter at
    // 57.
    EXPECT_EQ(counterValues(), (std::vector<std::string>{"57", "13", "41"}));
    const auto w = written();
    ASSERT_EQ(w.size(), 1u);
    // SERIA, NR, TIP.
    EXPECT_EQ((std::vector<std::string>{w[0][3], w[0][4], w[0][25]}),
              (std::vector<std::string>{"", "12", "O"}));
    // The window shows the next payment order once it is committed.
    EXPECT_EQ(op.number(), "13");
}

// Lines are stamped with the kind at hand when added, and the commit restamps them with the kind
// selected then.
TEST_F(WithoutDebit, LinesTakeTheKindSelectedAtTheCommit) {
    struct Case {
        WithoutDebitKind added, committed;
        std::vector<std::string> seriesNumberTip;
        std::vector<std::string> counters;  // CHIT, OP, IDCHIT after
    };
    // The cases share one fixture, so the second starts after the first took OP 12 and IDCHIT 40.
    // That is why it ends at OP 13 and IDCHIT 42 while taking receipt 57.
    const Case cases[] = {
        {WithoutDebitKind::Incasare, WithoutDebitKind::Plata, {"", "12", "O"}, {"57", "13", "41"}},
        {WithoutDebitKind::Plata,
         WithoutDebitKind::Incasare,
         {"AB", "57", "C"},
         {"58", "13", "42"}},
    };
    for (const auto& c : cases) {
        auto op = open(c.added);
        op.addLine("Paza", "", 30, somePerson());
        op.addLine("Apa potabila", "", 40, somePerson());
        op.setKind(c.committed);
        const auto id = op.commit(somePerson()).IDCHIT;
        const auto rs =
            database->query("SELECT SERIA, NR, TIP FROM Chitante WHERE IDCHIT = ?", {id});
        ASSERT_EQ(rs.rows.size(), 2u);
        for (const auto& r : rs.rows)
            EXPECT_EQ(
                (std::vector<std::string>{db::toText(r[0]), db::toText(r[1]), db::toText(r[2])}),
                c.seriesNumberTip);
        EXPECT_EQ(counterValues(), c.counters);
    }
}

TEST_F(WithoutDebit, TheNumberWrittenIsTheOneTakenWhenAnotherWorkstationTookTheShownOne) {
    for (const auto kind : {WithoutDebitKind::Incasare, WithoutDebitKind::Plata}) {
        auto op = open(kind);
        const std::string shown = op.number();
        op.addLine("Paza", "", 30, somePerson());
        // A line added now carries the number on show.
        ASSERT_EQ(op.lines()[0].NR, std::stoll(shown));
        // Another workstation on the same folder takes the shown number meanwhile.
        db::CounterFile elsewhere(state.dataFolder);
        if (kind == WithoutDebitKind::Incasare)
            elsewhere.allocate("CASIER1", "CHIT");
        else
            elsewhere.allocate("SERVER", "OP");
        // The number on show has already been taken through a separate CounterFile, so the commit
        // takes the next one: a receipt shows 57 and writes 58, a payment order shows 12 and
        // writes 13.
        const auto result = op.commit(somePerson());
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(result.rows[0].NR, std::stoll(shown) + 1);
        EXPECT_EQ(
            db::toText(database->query("SELECT NR FROM Chitante WHERE IDCHIT = ?", {result.IDCHIT})
                           .rows.at(0)
                           .at(0)),
            std::to_string(std::stoll(shown) + 1));
    }
    // CHIT reads 59 after 57 was taken elsewhere and 58 by the commit, OP reads 14 after 12 and
    // 13, and IDCHIT reads 42 after two commits.
    EXPECT_EQ(counterValues(), (std::vector<std::string>{"59", "14", "42"}));
}

TEST_F(WithoutDebit, LinesTakeThePersonDateAndCodesAsTheyStandAtTheCommit) {
    auto op = open();
    // The lines are added before anything about the person is typed.
    op.addLine("Apa potabila", "", 40, WithoutDebitPerson{});
    op.addLine("Paza", "", 30, WithoutDebitPerson{});
    // Changed after the lines exist. The firm is a legal person, so the commit must read this new
    // J code.
    setCodes("Paza", "36.02.50", "36.02.99");  // changed through "Coduri clasificare"
    op.setDate(kApril2);
    // A legal person with an empty CNP, which the commit accepts.
    WithoutDebitPerson firm{"SC ALFA SRL", "", "STR. LUNGA 1", "POPA VASILE", true};
    op.commit(firm);
    const auto w = written();
    ASSERT_EQ(w.size(), 2u);
    for (const auto& r : w)
        EXPECT_EQ((std::vector<std::string>{r[5], r[11], r[12], r[13], r[14], r[15]}),
                  (std::vector<std::string>{"2010-04-02", "SC ALFA SRL", "", "STR. LUNGA 1", "J",
                                            "POPA VASILE"}))
            << r[8];
    // Rows sorted by group: Apa potabila gets its J code, and Paza gets the J code changed above.
    EXPECT_EQ(w[0][10], "33.02.02");
    EXPECT_EQ(w[1][10], "36.02.99");
}

TEST_F(WithoutDebit, WrittenDocumentsAreListedAndCancelledInAnyOrder) {
    std::vector<std::int64_t> ids;
    for (const auto kind : {WithoutDebitKind::Incasare, WithoutDebitKind::Plata}) {
        auto op = open(kind);
        op.addLine("Paza", "", 30, somePerson());
        ids.push_back(op.commit(somePerson()).IDCHIT);
    }
    const auto history = loadHistory(*database, HistoryScope::withoutDebit());
    ASSERT_EQ(history.documents.size(), 2u);
    // The label reads kind, series, number and date.
    EXPECT_EQ(history.documents[0].label, "CHIT. seria AB nr.57 / 31.03.2010");
    // The payment order has no series, which leaves two spaces between "seria" and "nr.".
    EXPECT_EQ(history.documents[1].label, "O.P. seria  nr.12 / 31.03.2010");
    // A household's history does not show them.
    EXPECT_TRUE(loadHistory(*database, HistoryScope::ofHousehold(1)).documents.empty());

    // The first one goes although it is not the last.
    const auto scope = scopeOfDocument(*database, ids[0]);
    // The receipt written without debit belongs to no household.
    ASSERT_TRUE(scope);
    EXPECT_FALSE(scope->household);
    // Cancelling moves the receipt's single Chitante row into ChitAnul under the same IDCHIT.
    const auto result = cancelDocument(*database, app::Role::Admin, *scope, ids[0]);
    EXPECT_EQ(result.rowsMoved, 1);
    EXPECT_FALSE(result.restored);
    EXPECT_EQ(
        db::toText(
            database->query("SELECT COUNT(*) FROM ChitAnul WHERE IDCHIT = ?", {ids[0]}).rows[0][0]),
        "1");
    // Only the payment order remains listed.
    const auto after = loadHistory(*database, HistoryScope::withoutDebit());
    ASSERT_EQ(after.documents.size(), 1u);
    EXPECT_EQ(after.documents[0].idchit, ids[1]);
}

}  // namespace
}  // namespace rarove::collect::test
