/*
 * Gathers the lines of one document without debit in memory and writes them in one database
 * transaction. setKind only reads the shown series and number from the counter file, while commit
 * allocates the real numbers inside the transaction. addLine and check refuse bad input before
 * anything is stored. After a successful commit the list is emptied and setKind runs again, so the
 * shown number follows the counter.
 */
#include "collect/without_debit.h"

#include <algorithm>
#include <charconv>

#include "app/table_lookups.h"
#include "app/text.h"
#include "app/validators.h"
#include "cash/classification_codes.h"
#include "collect/receipt_history.h"
#include "db/counters.h"
#include "db/database.h"

namespace rarove::collect {

namespace {

constexpr std::string_view kServerSection = "SERVER";
constexpr std::string_view kSeriesKey = "SERIA";
constexpr std::string_view kReceiptCounter = "CHIT";
constexpr std::string_view kPaymentOrderCounter = "OP";
constexpr std::string_view kDocumentCounter = "IDCHIT";

// Parses a counter text as a whole number after trimming. An empty text, or one that is not
// entirely an optional minus sign and digits, yields 0 instead of throwing, so an unreadable
// counter gives number 0.
std::int64_t wholeOf(std::string_view text) {
    const auto t = app::trim(text);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size()) return 0;
    return v;
}

// The first `chars` characters of a UTF-8 text, trailing blanks removed (the fields hold
// one byte per character on disk).
std::string cut(std::string_view text, std::size_t chars) {
    // Only bytes that begin a character are counted; continuation bytes (10xxxxxx) are skipped.
    // The loop stops at the byte that would begin character chars+1, so a multi-byte character is
    // never split. Example: "ĂBC" with chars 2 stops at 'C' (byte 3) and keeps the three bytes of
    // "ĂB".
    std::size_t count = 0, i = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == chars) break;
        ++count;
    }
    return app::trim(text.substr(0, i));
}

// A name field as stored: trimmed, single spaces, upper case, cut to its width.
std::string tidyUpper(std::string_view text, std::size_t chars) {
    // Cutting comes last, so the width is measured on the tidied, upper-cased text that is
    // actually stored.
    return cut(app::toUpperAscii(app::tidyName(text)), chars);
}

// The person's and the cashier's fields of a line.
void stampPerson(ReceiptRow& r, const WithoutDebitPerson& person, const app::CurrentUser& user) {
    r.NUMEP = tidyUpper(person.holder, kWithoutDebitNameChars);
    r.CNP = cut(app::trim(person.cnp), kWithoutDebitCnpChars);
    r.ADRESA = tidyUpper(person.address, kWithoutDebitNameChars);
    r.TIPF = std::string(1, person.legal ? 'J' : 'F');
    r.PLATNUME = tidyUpper(person.payer, kWithoutDebitNameChars);
    // The cashier's name and identity document come from the logged-in user, not from anything
    // typed for the person.
    r.INCANUME = user.name;
    r.LEGITIMA = user.identityDocument;
}

// Callers throw the returned refusal; the control name lets the window point its balloon at that
// field.
Refusal at(std::string_view message, std::string_view control) {
    return Refusal::hint(std::string(message), std::string(control));
}

}  // namespace

std::string_view withoutDebitKindName(WithoutDebitKind kind) {
    // Any kind other than Incasare maps to PLATA, and the same holds for the letter below.
    return kind == WithoutDebitKind::Incasare ? "INCASARE" : "PLATA";
}

std::string_view withoutDebitKindLetter(WithoutDebitKind kind) {
    return kind == WithoutDebitKind::Incasare ? "C" : "O";
}

std::vector<std::string> withoutDebitClaimKinds(db::Database& db) {
    return app::distinctValues(db, db::Folder::Data, "CODCL.dbf", "GRUPA", "TIP <> ?",
                               {std::string("I")});
}

WithoutDebitOperation::WithoutDebitOperation(db::Database& db, db::CounterFile& counters,
                                             app::CurrentUser user, Date date,
                                             WithoutDebitKind kind)
    : db_(db), counters_(counters), user_(std::move(user)), date_(date) {
    // series_ and number_ are filled right away by setKind, which reads the counter file during
    // construction.
    setKind(kind);
}

bool WithoutDebitOperation::hasReceiptSeries() {
    // A missing key and a series made only of blanks both count as having no series.
    return !app::trim(counters_.get(user_.name, kSeriesKey).value_or("")).empty();
}

void WithoutDebitOperation::requireSeriesForKind() {
    // A payment order never needs a series, so only Incasare can be refused here.
    if (kind_ == WithoutDebitKind::Incasare && !hasReceiptSeries())
        throw at(kNoReceiptSeries, WithoutDebitControl::Kind);
}

void WithoutDebitOperation::setKind(WithoutDebitKind kind) {
    kind_ = kind;
    if (kind == WithoutDebitKind::Incasare) {
        // Receipts are numbered per cashier, under the user's own section of the counter file.
        series_ = app::trim(counters_.get(user_.name, kSeriesKey).value_or(""));
        // A user without a series has no receipt numbers to show.
        number_ = series_.empty() ? std::string() : counters_.peek(user_.name, kReceiptCounter);
    } else {
        series_.clear();
        // Payment orders share one counter in the SERVER section, whoever the user is.
        number_ = counters_.peek(kServerSection, kPaymentOrderCounter);
    }
}

std::string_view WithoutDebitOperation::seriesLabel() const {
    return kind_ == WithoutDebitKind::Incasare ? kReceiptSeriesLabel : kPaymentOrderSeriesLabel;
}

void WithoutDebitOperation::addLine(std::string_view group, std::string_view details,
                                    std::int64_t sum, const WithoutDebitPerson& person) {
    // The order of these checks decides which complaint the user sees first when several apply.
    requireSeriesForKind();
    if (sum <= 0) throw at(kNoSum, WithoutDebitControl::Sum);
    // The group is trimmed and cut before the duplicate test, so two texts that are equal after
    // cutting to 60 characters count as the same group.
    const std::string grupa = cut(app::trim(group), kWithoutDebitGroupChars);
    if (grupa.empty()) throw at(kNoGroup, WithoutDebitControl::Group);
    // The code depends on the person type at the time of adding; commit computes it again for the
    // type at commit time.
    const std::string code = cash::classificationCode(db_, grupa, !person.legal);
    // An empty classification code never matches another line, so only the group name can make
    // such a line a duplicate.
    const bool present = std::any_of(lines_.begin(), lines_.end(), [&](const ReceiptRow& l) {
        return l.GRUPA == grupa || (!code.empty() && l.CODCLAS == code);
    });
    if (present) throw at(kAlreadyOnReceipt, WithoutDebitControl::Group);

    ReceiptRow l;
    // IDCHIT, IDGOS and NR are placeholders here; commit overwrites them on a copy of each line.
    l.IDCHIT = -1;
    l.IDANUL = kNoUndo;
    l.IDGOS = -1;
    l.SERIA = series_;
    // The shown number, or 0 when no number is shown, as for a cashier without a series.
    l.NR = wholeOf(number_);
    l.DATAI = date_;
    l.GRUPA = grupa;
    l.CODCLAS = code;
    l.DENUM = cut(app::trim(details), kWithoutDebitDetailsChars);
    stampPerson(l, person, user_);
    l.CURENT = sum;
    l.TOTAL = sum;
    l.TIP = std::string(withoutDebitKindLetter(kind_));
    lines_.push_back(std::move(l));
}

void WithoutDebitOperation::removeLinesOfGroup(std::size_t selected) {
    if (lines_.empty()) throw at(kNothingToDelete, WithoutDebitControl::Lines);
    // An index past the end selects the last line: with 3 lines, selected 5 picks index 2. Every
    // line that shares that line's GRUPA is then erased.
    const std::string group = lines_.at(std::min(selected, lines_.size() - 1)).GRUPA;
    std::erase_if(lines_, [&](const ReceiptRow& l) { return l.GRUPA == group; });
}

std::int64_t WithoutDebitOperation::total() const {
    // An empty list gives a total of 0.
    std::int64_t sum = 0;
    for (const auto& l : lines_)
        sum += l.TOTAL;
    return sum;
}

void WithoutDebitOperation::check(const WithoutDebitPerson& person) {
    requireSeriesForKind();
    if (lines_.empty()) throw at(kNothingOnReceipt, WithoutDebitControl::Lines);
    // tidyName is applied first, so a field made only of blanks counts as empty.
    if (app::tidyName(person.holder).empty()) throw at(kNoHolder, WithoutDebitControl::Holder);
    const std::string cnp = app::trim(person.cnp);
    if (!cnp.empty() && !app::isValidCnp(cnp)) throw at(kWrongCnp, WithoutDebitControl::Cnp);
    if (app::tidyName(person.address).empty()) throw at(kNoAddress, WithoutDebitControl::Address);
    if (app::tidyName(person.payer).empty()) throw at(kNoPayerName, WithoutDebitControl::Payer);
}

WithoutDebitResult WithoutDebitOperation::commit(const WithoutDebitPerson& person) {
    // The role is checked before check(), so a user who may not post payments gets this error even
    // when the input is also invalid.
    if (!canPostPayments(user_.role))
        throw Refusal(app::RefusalKind::Error, std::string(kWithoutDebitTitle),
                      std::string(kNotLoggedIn), "");
    check(person);

    WithoutDebitResult result;
    result.kind = kind_;
    const bool receipt = kind_ == WithoutDebitKind::Incasare;
    db_.transaction([&] {
        // The number is the one taken now: another workstation may have taken the one shown.
        std::string series;
        std::int64_t number = 0;
        if (receipt) {
            // The series is read again from the counter file instead of using series_, which may
            // be stale.
            series = app::trim(counters_.get(user_.name, kSeriesKey).value_or(""));
            number = wholeOf(counters_.allocate(user_.name, kReceiptCounter));
        } else {
            number = wholeOf(counters_.allocate(kServerSection, kPaymentOrderCounter));
        }
        // One document identifier is taken for the whole document and shared by all its rows.
        result.IDCHIT = wholeOf(counters_.allocate(kServerSection, kDocumentCounter));

        result.rows.clear();
        for (const auto& l : lines_) {
            // Each row is a copy, so lines_ is unchanged if the transaction throws and the user
            // can try again.
            ReceiptRow r = l;
            r.IDCHIT = result.IDCHIT;
            r.IDANUL = kNoUndo;
            r.IDGOS = -1;
            r.SATUL.clear();
            r.ROL.clear();
            r.TIP = std::string(withoutDebitKindLetter(kind_));
            r.SERIA = series;
            r.NR = number;
            r.DATAI = date_;
            // Recomputed because the person type may have changed since the line was added.
            r.CODCLAS = cash::classificationCode(db_, r.GRUPA, !person.legal);
            stampPerson(r, person, user_);
            insertReceiptRow(db_, r);
            result.rows.push_back(std::move(r));
        }
    });
    // This runs only after the transaction succeeded. setKind then peeks again, so the next number
    // on show is the one after the number just used.
    lines_.clear();
    setKind(kind_);
    return result;
}

}  // namespace rarove::collect
