/*
 * Turns a distributed posting into stored documents. openConfirmation fills the dialog and the
 * normalise and check functions validate it. commitPosting repeats the emptiness and confirmation
 * checks, builds one Chitante row per posting line and validates every value against its field.
 * Then, in one database transaction, it compares the household's source rows, takes IDANUL, writes
 * undo snapshots, updates balances, takes IDCHIT and the cashier's receipt number, and inserts the
 * rows. The Posting passed in is changed only after the transaction returns, so a refusal or
 * failure leaves its lines and kind as they were.
 */
#include "collect/payment_commit.h"

#include <algorithm>
#include <charconv>

#include "app/app_state.h"
#include "app/text.h"
#include "cash/classification_codes.h"
#include "db/counters.h"
#include "db/database.h"

namespace rarove::collect {

namespace {

// Every refusal built here is of kind Error with an empty last argument; only the title and
// message vary.
Refusal error(std::string_view title, const std::string& message) {
    return Refusal(app::RefusalKind::Error, std::string(title), message, "");
}

// Parses the trimmed text as a whole number; any failure reads as 0, so " 42 " gives 42 while
// "42a", "" or an out-of-range number give 0. A negative text such as "-5" comes back negative, so
// callers that need a non-negative value must clamp it.
std::int64_t parseWhole(std::string_view text) {
    const auto t = app::trim(text);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size()) return 0;
    return v;
}

}  // namespace

std::optional<Refusal> emptyPostingRefusal(const Posting& posting) {
    // A posting counts as empty when it has no lines or its first line has a blank group; later
    // lines are not looked at.
    if (!posting.lines.empty() && !app::trim(posting.lines.front().GRUPA).empty())
        return std::nullopt;
    return error(kConfirmCaption, "Nu ati facut nici o operatiune!" + std::string(app::kLineBreak) +
                                      "Nu aveti ce opera...");
}

Confirmation openConfirmation(const Posting& posting, const HouseholdAccount& account) {
    Confirmation c;
    // Receipt and Transfer both offer "CHITANTA" first, so the dialog opens on the receipt choice
    // for either kind.
    c.choice = kindChoices(posting.kind).front();
    if (posting.kind == DocumentKind::Receipt && !posting.lines.empty())
        c.number = std::to_string(posting.lines.front().NR);
    c.payer = account.household().name;
    c.date = account.date();
    return c;
}

bool numberEditable(const Confirmation& confirmation) {
    // Only the exact text "CHITANTA" locks the number, because a receipt takes its number from the
    // cashier's counter at commit.
    return confirmation.choice != "CHITANTA";
}

bool payerEditable(const Posting& posting) {
    // An accounting note is stored with the household's own name as payer (see commitPosting), so
    // a typed payer would have no effect.
    return posting.kind != DocumentKind::AccountingNote;
}

std::int64_t normaliseNumber(std::string_view text) {
    // Negative numbers become 0, so checkConfirmation refuses them like unreadable text: "-3" and
    // "abc" both yield 0.
    return std::max<std::int64_t>(0, parseWhole(text));
}

std::string normalisePayer(std::string_view text) {
    auto s = app::toUpperAscii(app::tidyName(text));
    // Cut at a character, never inside one.
    size_t end = 0;
    // Counts characters by UTF-8 lead bytes, skipping continuation bytes (10xxxxxx); the loop
    // stops at the start of the 41st character, so end is the byte length of the first 40. With 40
    // or fewer characters end reaches the string's size and nothing is cut.
    for (size_t chars = 0; end < s.size(); ++end) {
        if ((static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) continue;
        if (chars++ == kPayerChars) break;
    }
    // The cut can leave a trailing space from the tidied text, hence the trim: 41 characters whose
    // 40th is a space yield 39.
    if (end < s.size()) s = app::trim(s.substr(0, end));
    return s;
}

void checkConfirmation(db::CounterFile& counters, const Posting& posting,
                       const Confirmation& confirmation) {
    // A missing ANINCHIS entry skips the closed-year check entirely.
    if (const auto closed = counters.get("VARIABILE", "ANINCHIS")) {
        const auto text = app::trim(*closed);
        const std::int64_t year = parseWhole(text);
        // An empty, unreadable or zero ANINCHIS counts as unset; otherwise a posting date whose
        // year is equal to or earlier than the closed year is refused.
        if (!text.empty() && year != 0 && year >= static_cast<int>(confirmation.date.year()))
            throw error(kClosedYearTitle, "Anul " + text + " este inchis!" +
                                              std::string(app::kLineBreak) +
                                              "Nu mai puteti lucra in el! Adios...");
    }
    // Only the first failing check is reported, in this order; the number is checked even for
    // "CHITANTA", where it cannot be typed and shows the first line's NR.
    if (normaliseNumber(confirmation.number) == 0)
        throw Refusal::hint(std::string(kWrongNumber), std::string(kNumberControl));
    // The payer is checked in the tidied form normalisePayer also starts from, so a payer of only
    // spaces counts as missing.
    if (app::tidyName(confirmation.payer).empty())
        throw Refusal::hint(std::string(kMissingPayer), std::string(kPayerControl));
    // The field takes 40 characters; a longer text is refused, never cut unseen.
    if (app::charCount(app::tidyName(confirmation.payer)) > kPayerChars)
        throw Refusal::hint(std::string(kLongPayer), std::string(kPayerControl));
    // Lines are checked in posting order, so the message names the first group lacking a
    // classification code.
    for (const auto& l : posting.lines)
        if (app::trim(l.CODCLAS).empty())
            throw Refusal::hint("Nu aveti Contul la " + l.GRUPA + "!" +
                                    std::string(app::kLineBreak) +
                                    "Apasati pe butonul Coduri clasificare si adaugati-l!",
                                std::string(kGridControl));
}

void refreshClassificationCodes(db::Database& db, Posting& posting,
                                const HouseholdAccount& account) {
    // The code lookup depends on whether the household is a natural person, so each group's code
    // is chosen by the household's type.
    const bool natural = account.household().type == reg::kPersonNatural;
    for (auto& l : posting.lines)
        l.CODCLAS = cash::classificationCode(db, l.GRUPA, natural);
}

std::optional<Refusal> lineDetailsRefusal(db::Database& db, const Posting& posting,
                                          std::string_view group) {
    // Without lines there is no split to change.
    if (posting.lines.empty()) return error(kLineDetailsTitle, std::string(kNothingToModify));
    // Only groups with a natural-person code qualify, whatever the household's type; a non-blank
    // code lets the details window open.
    if (!app::trim(cash::classificationCode(db, group, true)).empty()) return std::nullopt;
    return error(kLineDetailsTitle,
                 "De aici puteti modifica numai impozitele!" + std::string(app::kLineBreak) +
                     "Pentru alte taxe si amenzi, folositi butonul \"Modificare taxa / amenda\"" +
                     std::string(app::kLineBreak) +
                     "sau verificati daca ati trecut conturile la impozite !");
}

namespace {

// The fields of a Chitante.dbf row with their values, in the table's order.
std::vector<std::pair<std::string, db::Value>> receiptRowValues(const ReceiptRow& r) {
    // This order fixes both the column list and the parameter order of insertReceiptRow, and it is
    // the same set of values checkValues validates before the commit.
    return {{"IDCHIT", r.IDCHIT},
            {"IDGOS", r.IDGOS},
            {"IDANUL", r.IDANUL},
            {"SERIA", r.SERIA},
            {"NR", r.NR},
            {"DATAI", isoDate(r.DATAI)},
            {"SATUL", r.SATUL},
            {"ROL", r.ROL},
            {"GRUPA", r.GRUPA},
            {"DENUM", r.DENUM},
            {"CODCLAS", r.CODCLAS},
            {"NUMEP", r.NUMEP},
            {"CNP", r.CNP},
            {"ADRESA", r.ADRESA},
            {"TIPF", r.TIPF},
            {"PLATNUME", r.PLATNUME},
            {"INCANUME", r.INCANUME},
            {"LEGITIMA", r.LEGITIMA},
            {"RESTANTA", r.RESTANTA},
            {"MAJOREST", r.MAJOREST},
            {"DEPOZIT", r.DEPOZIT},
            {"CURENT", r.CURENT},
            {"MAJOR", r.MAJOR},
            {"REDUCERE", r.REDUCERE},
            {"TOTAL", r.TOTAL},
            {"TIP", r.TIP}};
}

}  // namespace

void insertReceiptRow(db::Database& db, const ReceiptRow& r) {
    const auto values = receiptRowValues(r);
    std::string columns, marks;
    std::vector<db::Value> params;
    for (const auto& [field, value] : values) {
        // Column names come only from the fixed list and each value is bound as a parameter; with
        // three fields this builds "IDCHIT, IDGOS, IDANUL" and "?, ?, ?".
        columns += (columns.empty() ? "" : ", ") + field;
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(value);
    }
    db.execute("INSERT INTO Chitante (" + columns + ") VALUES (" + marks + ")", params);
}

bool canPostPayments(app::Role role) {
    return app::isLoggedIn(role);
}

CommitResult commitPosting(db::Database& db, db::CounterFile& counters,
                           const HouseholdAccount& account, Posting& posting,
                           const Confirmation& confirmation, const app::CurrentUser& user) {
    // Each of these checks throws before anything is allocated or written, leaving the database,
    // counters and posting untouched.
    if (!canPostPayments(user.role)) throw error(kConfirmCaption, std::string(kNotLoggedIn));
    if (auto empty = emptyPostingRefusal(posting)) throw *empty;
    checkConfirmation(counters, posting, confirmation);

    CommitResult result;
    result.kind = posting.kind;
    // Works on a copy of the lines; they replace posting.lines only after the transaction
    // succeeds.
    std::vector<DocumentLine> lines = posting.lines;
    // Choosing "VIRAMENT" on a receipt rewrites every line as a transfer with letter V, no series
    // and number 0, so below each line takes the " - " series and the typed number instead of the
    // cashier's counter.
    if (posting.kind == DocumentKind::Receipt && confirmation.choice == "VIRAMENT") {
        result.kind = DocumentKind::Transfer;
        for (auto& l : lines) {
            l.TIP = "V";
            l.DOCJUS = "VIRAMENT";
            l.SERIA.clear();
            l.NR = 0;
        }
    }
    const auto& h = account.household();
    const std::int64_t typedNumber = normaliseNumber(confirmation.number);
    // An accounting note ignores the typed payer and stores the household name, normalised the
    // same way.
    const std::string payer = posting.kind == DocumentKind::AccountingNote
                                  ? normalisePayer(h.name)
                                  : normalisePayer(confirmation.payer);

    // The document's rows, complete but for the numbers the unit takes.
    std::vector<ReceiptRow> rows;
    std::optional<std::string> series;  // the cashier's, read once
    for (const auto& l : lines) {
        ReceiptRow r;
        r.IDGOS = h.id;
        // Only receipt lines (letter C) carry the cashier's series, read at most once and only
        // when such a line exists; other letters get the fixed " - " series and the typed number.
        if (l.TIP == "C") {
            if (!series) series = counters.get(user.name, "SERIA").value_or("");
            r.SERIA = *series;
        } else {
            r.SERIA = " - ";
            r.NR = typedNumber;
        }
        r.DATAI = confirmation.date;
        r.SATUL = h.village;
        r.ROL = h.rol;
        r.NUMEP = h.name;
        r.CNP = h.cnp;
        r.ADRESA = h.address;
        r.GRUPA = l.GRUPA;
        r.DENUM = l.DENUM;
        r.CODCLAS = l.CODCLAS;
        r.TIPF = h.type == reg::kPersonNatural ? "F" : "J";
        r.PLATNUME = payer;
        r.INCANUME = user.name;
        r.LEGITIMA = user.identityDocument;
        r.RESTANTA = l.RESTANTA;
        // With the posting's no-increase flag set, both established and new increases are stored
        // as 0, while TOTAL keeps the line's own total.
        r.MAJOREST = posting.noIncrease ? 0 : l.MAJOREST;
        r.DEPOZIT = l.DEPOZIT;
        r.CURENT = l.CURENT;
        r.MAJOR = posting.noIncrease ? 0 : l.MAJOR;
        r.REDUCERE = l.REDUCERE;
        r.TOTAL = l.TOTAL;
        r.TIP = l.TIP;
        rows.push_back(std::move(r));
    }
    // Every value is checked against its field before a number is taken, so a value that
    // does not fit (an amount too large, a text the tables cannot hold) refuses the
    // posting with nothing written and no number used up.
    for (const auto& r : rows)
        db.checkValues(db::Folder::Data, "Chitante", receiptRowValues(r));
    // Balance rows are validated only on the fields the UPDATE statements in the transaction
    // write.
    for (const auto& b : posting.FinalTmp)
        db.checkValues(db::Folder::Data, "SoldCalc",
                       {{"SUMA", b.SUMA},
                        {"REST", b.REST},
                        {"REDUC", b.REDUC},
                        {"DATOR", b.DATOR},
                        {"DEPOZ", b.DEPOZ},
                        {"MAJOR", b.MAJOR}});
    for (const auto& f : posting.FTaxe)
        db.checkValues(db::Folder::Data, "Datorii", {{"SUMA", f.SUMA}, {"REST", f.REST}});
    for (const auto& d : posting.FDebit)
        db.checkValues(db::Folder::Data, "Debit", {{"SUMAC", d.SUMAC}});

    // One unit of work; the counters it takes change with it (see db::CounterFile), so a
    // failure at any point leaves the numbering as it was.
    db.transaction([&] {
        // Two workstations may post for the same household at once: each computed its
        // account from the balances it read. Writing balances computed from rows that have
        // changed since would undo the other posting, so the rows are read again inside
        // the unit (the writer lock keeps them still until it ends) and the commit is
        // refused when they are not the ones the account was computed from.
        if (readSourceRows(db, h.id) != account.source())
            throw error(kConfirmCaption, std::string(kStaleAccount));

        // IDANUL is taken after the stale-account check, so a refused commit uses no number; it
        // tags every undo snapshot below.
        result.IDANUL = parseWhole(counters.allocate("SERVER", "IDANUL"));

        // Undo snapshots: the rows as they are before the posting.
        for (const auto& b : posting.FinalTmp)
            db.execute(
                "INSERT INTO UndelSold (IDANUL, IDRES, SUMA, REST, REDUC, SCUTIRE, DATOR, DEPOZ, "
                "MAJOR, DATORI, DEPOZI, MAJORI) SELECT ?, IDRES, SUMA, REST, REDUC, SCUTIRE, "
                "DATOR, DEPOZ, MAJOR, DATORI, DEPOZI, MAJORI FROM SoldCalc "
                "WHERE IDGOS = ? AND IDRES = ?",
                {result.IDANUL, h.id, b.IDRES});
        // Each snapshot copies a row as it stands before the UPDATE statements further down, which
        // is why all snapshots are written first.
        for (const auto& f : posting.FTaxe)
            db.execute(
                "INSERT INTO UndelDat (IDANUL, IDDAT, SUMA, REST, REDUC, SUMA2, RESTINI) "
                "SELECT ?, IDDAT, SUMA, REST, REDUC, SUMA2, RESTINI FROM Datorii "
                "WHERE IDGOS = ? AND IDDAT = ?",
                {result.IDANUL, h.id, f.IDDAT});
        for (const auto& d : posting.FDebit)
            db.execute(
                "INSERT INTO UndelDebit (IDANUL, IDDEB, SUMAINI, SUMAC) "
                "SELECT ?, IDDEB, SUMAINI, SUMAC FROM Debit WHERE IDGOS = ? AND IDDEB = ?",
                {result.IDANUL, h.id, d.IDDEB});

        // New balances.
        for (const auto& b : posting.FinalTmp)
            db.execute(
                "UPDATE SoldCalc SET SUMA = ?, REST = ?, REDUC = ?, DATOR = ?, DEPOZ = ?, "
                "MAJOR = ? WHERE IDRES = ?",
                {b.SUMA, b.REST, b.REDUC, b.DATOR, b.DEPOZ, b.MAJOR, b.IDRES});
        for (const auto& f : posting.FTaxe)
            db.execute("UPDATE Datorii SET SUMA = ?, REST = ? WHERE IDDAT = ?",
                       {f.SUMA, f.REST, f.IDDAT});
        for (const auto& d : posting.FDebit)
            db.execute("UPDATE Debit SET SUMAC = ? WHERE IDDEB = ?", {d.SUMAC, d.IDDEB});

        // One IDCHIT is shared by every row of this document, whatever its letter.
        result.IDCHIT = parseWhole(counters.allocate("SERVER", "IDCHIT"));

        // The document's rows; a receipt takes the cashier's next number once.
        std::optional<std::int64_t> receiptNumber;
        // Emptied before filling so result.rows holds exactly the rows this run wrote.
        result.rows.clear();
        // rows was built from lines in the same order, so index i addresses the same line in both.
        for (size_t i = 0; i < lines.size(); ++i) {
            ReceiptRow r = rows[i];
            r.IDCHIT = result.IDCHIT;
            r.IDANUL = result.IDANUL;
            if (r.TIP == "C") {
                // All receipt lines share one number, taken from the cashier's CHIT at the first
                // of them; a posting with no receipt line takes none.
                if (!receiptNumber)
                    receiptNumber = parseWhole(counters.allocate(user.name, "CHIT"));
                r.NR = *receiptNumber;
                // Copying series and number back makes the posting show what was written;
                // non-receipt lines get the typed number.
                lines[i].SERIA = r.SERIA;
            }
            lines[i].NR = r.NR;
            insertReceiptRow(db, r);
            result.rows.push_back(std::move(r));
        }
    });
    // Reached only after the transaction returned, so the posting now holds the written series and
    // numbers and, after "VIRAMENT", the Transfer kind.
    posting.lines = std::move(lines);
    if (result.kind == DocumentKind::Transfer) posting.kind = DocumentKind::Transfer;
    return result;
}

}  // namespace rarove::collect
