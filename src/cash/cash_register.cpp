/*
 * Implements the cash register service and its payments list. Opening reads the daily summaries of
 * Chitante.dbf and the manual rows of RegCasa.dbf into one working set sorted by before().
 * recompute() derives the day view from that set for the chosen day and operator. add, modify and
 * remove write RegCasa.dbf inside a transaction, then patch the sorted set with place() and find()
 * instead of reading it again. The caller's RegisterChoice is shared: every change of day or
 * operator is written back to it. The printouts fill spreadsheet templates found in the data
 * folder.
 */
#include "cash/cash_register.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "app/file_opener.h"
#include "app/folder_files.h"
#include "app/settings.h"
#include "app/table_lookups.h"
#include "app/text.h"
#include "cash/spreadsheet.h"
#include "cash/spreadsheet_templates.h"
#include "cash/template_export.h"
#include "collect/household_account.h"
#include "collect/payment_commit.h"
#include "db/counters.h"
#include "db/database.h"

namespace rarove::cash {

namespace {

// Counter entry from which add() takes each new IDRC.
constexpr std::string_view kCounterSection = "Server";
constexpr std::string_view kCounterKey = "IDRC";

using collect::dateFromValue;
using collect::displayDate;
using collect::isoDate;
using collect::leiFromValue;
using collect::textFromValue;

// A balloon complaint pointing at the named control of the form.
app::Refusal hint(std::string_view message, std::string_view control) {
    return app::Refusal::hint(std::string(message), std::string(control));
}

// Not logged in gives an error message with no control, unlike the balloon complaints from hint().
void requireLoggedIn(const app::CurrentUser& user) {
    if (!app::isLoggedIn(user.role))
        throw app::Refusal(app::RefusalKind::Error, std::string(kRegisterTitle),
                           std::string(collect::kNotLoggedIn), "");
}

// Characters of a UTF-8 text.
std::size_t characterCount(std::string_view s) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "ĂB" is 3 bytes but 2
    // characters.
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The working set's order. A missing DATAI sorts before any date. A summary has IDRC -1, so it
// precedes that day's manual rows of the same cashier when their IDRC is not negative. record
// breaks ties between rows that share an IDRC.
bool before(const CashRow& a, const CashRow& b) {
    return std::tie(a.DATAI, a.INCANUME, a.IDRC, a.record) <
           std::tie(b.DATAI, b.INCANUME, b.IDRC, b.record);
}

// Falls back to the plain path when no match is found, so the missing template is reported when
// SpreadsheetTemplate opens it.
std::filesystem::path templateIn(const std::filesystem::path& dataFolder, std::string_view name) {
    if (auto found = app::findInFolder(dataFolder, name)) return *found;
    return dataFolder / std::string(name);
}

}  // namespace

// Any kind other than Plata is named "INCASARE".
std::string_view entryKindName(EntryKind kind) {
    return kind == EntryKind::Plata ? "PLATA" : "INCASARE";
}

std::optional<EntryKind> entryKindFromName(std::string_view name) {
    // Trimmed and upper-cased first, so " plata " parses. Any other text gives nullopt.
    const auto upper = app::toUpperAscii(app::trim(name));
    if (upper == "INCASARE") return EntryKind::Incasare;
    if (upper == "PLATA") return EntryKind::Plata;
    return std::nullopt;
}

std::string previousBalanceLine(const DayView& view) {
    // Amounts are printed as plain integers; a previous balance of -150 gives "Sold precedent :
    // -150".
    return "Sold precedent : " + std::to_string(view.previousBalance);
}
std::string receivedLine(const DayView& view) {
    return "Total incasat : " + std::to_string(view.received);
}
std::string paidLine(const DayView& view) {
    return "Total platit : " + std::to_string(view.paid);
}
std::string carriedForwardLine(const DayView& view) {
    return "De reportat : " + std::to_string(view.carriedForward());
}

CashEntry checkEntry(const CashEntry& entry) {
    // The date is checked before anything else, so a bad date hides the other complaints.
    if (!entry.date.ok()) throw std::invalid_argument("Data operatiunii nu este o data");
    CashEntry e = entry;
    e.document = app::toUpperAscii(app::tidyName(entry.document));
    if (e.document.empty()) throw hint(kNoDocument, RegisterControl::Document);
    // The length is measured after tidying, so blanks that tidyName collapses do not count against
    // the 50 characters.
    if (characterCount(e.document) > kDocumentChars)
        throw hint(kDocumentTooLong, RegisterControl::Document);
    // For example, 0 gives kNoAmount and 1000000 gives kAmountTooLarge.
    if (e.amount <= 0) throw hint(kNoAmount, RegisterControl::Amount);
    if (e.amount > kMaxAmount) throw hint(kAmountTooLarge, RegisterControl::Amount);
    return e;
}

// ---------------------------------------------------------------- the register

CashRegister::CashRegister(db::Database& db, db::CounterFile& counters, app::CurrentUser user,
                           RegisterChoice& choice, const std::function<void(int)>& progress)
    : db_(db), counters_(counters), user_(std::move(user)), choice_(choice) {
    // Checked before anything is read, so a refused user causes no queries.
    requireLoggedIn(user_);
    if (progress) progress(5);
    load(progress);
    // load() has already recomputed with operator_ still empty. The operator is set only now, so
    // the view is recomputed again below for the right operator.
    operator_ = app::seesOnlyOwnCashRegisterEntries(user_.role) ? user_.name : std::string();
    choice_.operatorName = operator_;
    recompute();
    if (progress) progress(100);
}

void CashRegister::reload() {
    load({});
}

// Rebuilds both the working set and the operator list from scratch. reload() and the constructor
// share this path.
void CashRegister::load(const std::function<void(int)>& progress) {
    std::vector<CashRow> rows;
    std::vector<std::string> operators;
    // One pass over the receipt lines gives both the operators (every kind) and the daily
    // summaries (receipts and payment orders).
    db_.forEach(
        "SELECT DATAI, INCANUME, SUM(CASE WHEN TIP IN ('C','O') THEN TOTAL ELSE 0 END), "
        "SUM(TIP IN ('C','O')) FROM \"Chitante.dbf\" GROUP BY DATAI, INCANUME",
        {}, [&](const db::Row& r) {
            std::string name = r.isNull(1) ? std::string() : r.text(1);
            // Column 3 counts the lines of kind C or O. A group holding only N or V lines makes no
            // summary, but its cashier still joins the operator list.
            if (r.integer(3) > 0) {
                CashRow s;
                s.DATAI = dateFromValue(r.value(0));
                s.DOCJUS = std::string(kDailySummary);
                const std::int64_t sum = leiFromValue(r.value(2));
                // A negative sum becomes a payment: -200 gives PLATIT 200 and INCASAT 0.
                if (sum < 0)
                    s.PLATIT = -sum;
                else
                    s.INCASAT = sum;
                s.INCANUME = name;
                rows.push_back(std::move(s));
            }
            // Names are tested trimmed but stored as read. A NULL INCANUME became "" and is
            // skipped here.
            if (!app::trim(name).empty()) operators.push_back(std::move(name));
        });
    if (progress) progress(60);
    db_.forEach("SELECT rowid, IDRC, DATAI, DOCJUS, PLATIT, INCASAT, INCANUME FROM \"RegCasa.dbf\"",
                {}, [&](const db::Row& r) {
                    CashRow m;
                    m.record = r.integer(0);
                    m.IDRC = leiFromValue(r.value(1));
                    m.DATAI = dateFromValue(r.value(2));
                    m.DOCJUS = textFromValue(r.value(3));
                    m.PLATIT = leiFromValue(r.value(4));
                    m.INCASAT = leiFromValue(r.value(5));
                    m.INCANUME = textFromValue(r.value(6));
                    rows.push_back(std::move(m));
                });
    if (progress) progress(80);
    // Sorted once here. place() depends on this order for every later insertion.
    std::sort(rows.begin(), rows.end(), before);
    rows_ = std::move(rows);

    std::sort(operators.begin(), operators.end());
    // Sort plus unique leaves the distinct names in ascending order.
    operators.erase(std::unique(operators.begin(), operators.end()), operators.end());
    if (app::seesOnlyOwnCashRegisterEntries(user_.role)) {
        // A locked user is offered only himself, whatever names Chitante.dbf holds.
        operators_ = {user_.name};
    } else {
        operators_ = {std::string(kAnyOperator)};
        operators_.insert(operators_.end(), operators.begin(), operators.end());
    }
    recompute();
}

bool CashRegister::operatorLocked() const {
    return app::seesOnlyOwnCashRegisterEntries(user_.role);
}

void CashRegister::setDay(Date day) {
    choice_.day = day;
    recompute();
}

void CashRegister::setOperator(std::string_view name) {
    // kAnyOperator maps to "", and "" passes through as "", so both mean all operators.
    std::string chosen = name == kAnyOperator ? std::string() : std::string(name);
    // A locked user choosing all operators also gets "" here, which differs from his name, so he
    // is refused.
    if (operatorLocked() && chosen != user_.name)
        throw hint(kNotAllowed, RegisterControl::Operator);
    operator_ = std::move(chosen);
    choice_.operatorName = operator_;
    recompute();
}

// Rows without a date count nowhere. The operator filter is an exact INCANUME match. For example,
// on day 2 with +100 received on day 1 and 30 paid on day 2, previousBalance is 100, paid is 30
// and carriedForward() is 70.
void CashRegister::recompute() {
    DayView v;
    v.day = choice_.day;
    v.operatorName = operator_;
    for (const auto& row : rows_) {
        if (!row.DATAI) continue;
        if (!operator_.empty() && row.INCANUME != operator_) continue;
        if (*row.DATAI < v.day) {
            v.previousBalance += row.INCASAT - row.PLATIT;
        } else if (*row.DATAI == v.day) {
            v.rows.push_back(row);
            v.received += row.INCASAT;
            v.paid += row.PLATIT;
        }
    }
    view_ = std::move(v);
}

std::vector<std::string> CashRegister::documentSuggestions() const {
    // A locked user gets only the documents of his own rows.
    if (app::seesOnlyOwnCashRegisterEntries(user_.role))
        return app::distinctValues(db_, db::Folder::Data, "RegCasa.dbf", "DOCJUS", "INCANUME = ?",
                                   {user_.name});
    return app::distinctValues(db_, db::Folder::Data, "RegCasa.dbf", "DOCJUS");
}

CashEntry CashRegister::addDefaults(Date today) {
    return CashEntry{today, "", EntryKind::Incasare, 0};
}

void CashRegister::place(CashRow row) {
    // upper_bound places the row after any equal rows, so the set stays sorted without a full
    // sort.
    rows_.insert(std::upper_bound(rows_.begin(), rows_.end(), row, before), std::move(row));
}

std::vector<CashRow>::iterator CashRegister::find(const CashRow& row) {
    // A row is identified by rowid and IDRC only, so a copy with edited fields still finds its
    // original. All summaries share record 0 and IDRC -1, which is why modify and remove refuse
    // summaries first.
    return std::find_if(rows_.begin(), rows_.end(), [&](const CashRow& r) {
        return r.record == row.record && r.IDRC == row.IDRC;
    });
}

CashRow CashRegister::add(const CashEntry& entry) {
    requireLoggedIn(user_);
    const CashEntry e = checkEntry(entry);
    CashRow row;
    row.DATAI = e.date;
    row.DOCJUS = e.document;
    row.PLATIT = e.kind == EntryKind::Plata ? e.amount : 0;
    row.INCASAT = e.kind == EntryKind::Incasare ? e.amount : 0;
    // The row belongs to the logged-in user even when another operator is shown, so it may not
    // appear in the current view.
    row.INCANUME = user_.name;
    db_.transaction([&] {
        // The IDRC is taken inside the same unit of work as the insert.
        row.IDRC = std::stoll(counters_.allocate(kCounterSection, kCounterKey));
        db_.execute(
            "INSERT INTO \"RegCasa.dbf\" (IDRC, DATAI, DOCJUS, INCANUME, PLATIT, INCASAT) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {row.IDRC, isoDate(e.date), row.DOCJUS, row.INCANUME, row.PLATIT, row.INCASAT});
        // Reads back the largest rowid with the new IDRC as the row just inserted, because IDRC
        // alone need not be unique in older folders.
        const auto rs =
            db_.query("SELECT MAX(rowid) FROM \"RegCasa.dbf\" WHERE IDRC = ?", {row.IDRC});
        row.record = leiFromValue(rs.rows.at(0).at(0));
    });
    place(row);
    recompute();
    return row;
}

void CashRegister::requireChanger(std::string_view emptyMessage, std::string_view summaryMessage,
                                  std::string_view control, const CashRow* selected) const {
    // Checked in this order: role, then selection, then summary. The first failing check decides
    // the complaint.
    if (!app::canChangeCashRegisterEntries(user_.role)) throw hint(kNotAllowed, control);
    if (!selected) throw hint(emptyMessage, control);
    if (selected->summary()) throw hint(summaryMessage, control);
}

void CashRegister::checkModify(const CashRow* selected) const {
    requireChanger(kNoOperationToModify, kOnlyManualModified, RegisterControl::Modify, selected);
}

CashEntry CashRegister::modifyDefaults(const CashRow& selected) const {
    // The date offered is the day shown, not the row's DATAI. A row with INCASAT and PLATIT both 0
    // opens as "PLATA" 0, which checkEntry refuses with kNoAmount if left unchanged.
    if (selected.INCASAT <= 0)
        return {choice_.day, selected.DOCJUS, EntryKind::Plata, selected.PLATIT};
    return {choice_.day, selected.DOCJUS, EntryKind::Incasare, selected.INCASAT};
}

CashRow CashRegister::modify(const CashRow& selected, const CashEntry& entry) {
    checkModify(&selected);
    const CashEntry e = checkEntry(entry);
    CashRow row = selected;
    row.DATAI = e.date;
    row.DOCJUS = e.document;
    row.PLATIT = e.kind == EntryKind::Plata ? e.amount : 0;
    row.INCASAT = e.kind == EntryKind::Incasare ? e.amount : 0;
    std::int64_t changed = 0;
    db_.transaction([&] {
        // Matching on both rowid and IDRC keeps the update from touching a different row that
        // later took a freed rowid.
        changed = db_.execute(
            "UPDATE \"RegCasa.dbf\" SET DATAI = ?, DOCJUS = ?, PLATIT = ?, INCASAT = ? "
            "WHERE rowid = ? AND IDRC = ?",
            {isoDate(e.date), row.DOCJUS, row.PLATIT, row.INCASAT, row.record, row.IDRC});
    });
    if (changed == 0) {
        // The working set is read again before the refusal, so the form shows the current
        // register.
        reload();
        throw app::Refusal(app::RefusalKind::Error, std::string(kModifyOperationTitle),
                           std::string(kDeletedElsewhere), std::string(RegisterControl::Modify));
    }
    // The old row is removed and the new one placed again, since a new date or amount may change
    // its position.
    if (auto it = find(selected); it != rows_.end()) rows_.erase(it);
    place(row);
    recompute();
    return row;
}

void CashRegister::checkDelete(const CashRow* selected) const {
    requireChanger(kNoOperationToDelete, kSummaryNotDeleted, RegisterControl::Delete, selected);
}

std::string CashRegister::deleteQuestion(const CashRow& selected) {
    return "Stergem operatiunea " + selected.DOCJUS + " ?";
}

void CashRegister::remove(const CashRow& selected) {
    checkDelete(&selected);
    std::int64_t deleted = 0;
    db_.transaction([&] {
        // Deletes exactly the chosen row, matched by rowid and IDRC as in modify.
        deleted = db_.execute("DELETE FROM \"RegCasa.dbf\" WHERE rowid = ? AND IDRC = ?",
                              {selected.record, selected.IDRC});
    });
    // Nothing deleted means the row was already gone. Reading again is the whole answer, with no
    // refusal.
    if (deleted == 0) {
        reload();
        return;
    }
    if (auto it = find(selected); it != rows_.end()) rows_.erase(it);
    recompute();
}

SpreadsheetTemplate CashRegister::filledPrintout(const app::Settings& settings) const {
    auto t = SpreadsheetTemplate::open(templateIn(db_.dataFolder(), kRegisterTemplate));
    t.replaceTag("#PRIMARIA", "Primaria " + settings.text("PrimariaLab"));
    t.replaceTag("#CONTABIL", settings.text("ContabilLab"));
    // A single space is put in when all operators are shown.
    t.replaceTag("#CASIER", view_.operatorName.empty() ? std::string(" ") : view_.operatorName);
    // Passed as a number, not text, so the template's formulas can add it.
    t.replaceTag("#SOLDINI", static_cast<double>(view_.previousBalance));
    t.replaceTag("#DATA", "la data de " + displayDate(view_.day));
    DataSet data;
    data.fields = {{"IDRC", FieldKind::Number},    {"DATAI", FieldKind::Date},
                   {"DOCJUS", FieldKind::Text},    {"PLATIT", FieldKind::Number},
                   {"INCASAT", FieldKind::Number}, {"INCANUME", FieldKind::Text}};
    // A row without a date gets an empty DATAI value.
    for (const auto& r : view_.rows)
        data.rows.push_back({db::Value{r.IDRC},
                             r.DATAI ? db::Value{isoDate(*r.DATAI)} : db::Value{},
                             db::Value{r.DOCJUS}, db::Value{r.PLATIT}, db::Value{r.INCASAT},
                             db::Value{r.INCANUME}});
    t.fillRows(data);
    return t;
}

void CashRegister::writePrintout(const app::Settings& settings,
                                 const std::filesystem::path& target) const {
    filledPrintout(settings).save(target);
}

std::filesystem::path CashRegister::print(const app::Settings& settings,
                                          const std::filesystem::path& outputFolder,
                                          app::FileOpener& opener) const {
    // Filled before a name is taken: a missing or damaged template touches no file.
    const auto filled = filledPrintout(settings);
    // outputSpreadsheet supplies the first free "Rap<n>.xlsx" name.
    const auto file = outputSpreadsheet(outputFolder, kPrintStem);
    filled.save(file);
    opener.open(file);
    return file;
}

// ---------------------------------------------------------------- "Lista plati"

std::int64_t PaymentsList::total() const {
    std::int64_t sum = 0;
    // Sums PLATIT over the listed rows only; an empty list gives 0.
    for (const auto& r : rows)
        sum += r.PLATIT;
    return sum;
}

std::string PaymentsList::period() const {
    return displayDate(from) + " - " + displayDate(to);
}

void checkPeriod(Date from, Date to) {
    // Equal dates pass, so a one-day period is allowed.
    if (from > to) throw hint(kWrongPeriod, RegisterControl::PeriodStart);
}

PaymentsList paymentsList(db::Database& db, const app::CurrentUser& user, Date from, Date to) {
    requireLoggedIn(user);
    checkPeriod(from, to);
    PaymentsList list{from, to, {}};
    std::string sql =
        "SELECT IDRC, DATAI, DOCJUS, PLATIT FROM \"RegCasa.dbf\" "
        "WHERE PLATIT > 0 AND DATAI >= ? AND DATAI <= ?";
    // The bounds are sent as ISO dates and compared with >= and <=, so both ends are included.
    std::vector<db::Value> params = {isoDate(from), isoDate(to)};
    if (app::seesOnlyOwnCashRegisterEntries(user.role)) {
        sql += " AND INCANUME = ?";
        params.emplace_back(user.name);
    }
    // rowid comes last to give a stable order to rows that share a date and an IDRC.
    sql += " ORDER BY DATAI, IDRC, rowid";
    db.forEach(sql, params, [&](const db::Row& r) {
        PaymentRow p;
        p.IDRC = leiFromValue(r.value(0));
        // A NULL DATAI fails both comparisons in the WHERE clause, so such rows never reach this
        // dereference.
        p.DATAI = *dateFromValue(r.value(1));
        p.DOCJUS = textFromValue(r.value(2));
        p.PLATIT = leiFromValue(r.value(3));
        list.rows.push_back(std::move(p));
    });
    return list;
}

namespace {

SpreadsheetTemplate filledPaymentsList(const PaymentsList& list,
                                       const std::filesystem::path& dataFolder) {
    auto t = SpreadsheetTemplate::open(templateIn(dataFolder, kPaymentsTemplate));
    t.replaceTag("#PERIOADA", list.period());
    DataSet data;
    // The field order differs from the register printout's and must match what ListPlat.xlsx
    // expects.
    data.fields = {{"DATAI", FieldKind::Date},
                   {"DOCJUS", FieldKind::Text},
                   {"PLATIT", FieldKind::Number},
                   {"IDRC", FieldKind::Number}};
    data.rows.reserve(list.rows.size());
    for (const auto& r : list.rows)
        data.rows.push_back({db::Value{isoDate(r.DATAI)}, db::Value{r.DOCJUS}, db::Value{r.PLATIT},
                             db::Value{r.IDRC}});
    t.fillRows(data);
    return t;
}

}  // namespace

void writePaymentsList(const PaymentsList& list, const std::filesystem::path& dataFolder,
                       const std::filesystem::path& target) {
    filledPaymentsList(list, dataFolder).save(target);
}

std::filesystem::path printPaymentsList(const PaymentsList& list,
                                        const std::filesystem::path& dataFolder,
                                        const std::filesystem::path& outputFolder,
                                        app::FileOpener& opener) {
    // As in print(), the template is filled before a name is taken, so a missing template leaves
    // no file behind.
    const auto filled = filledPaymentsList(list, dataFolder);
    const auto file = outputSpreadsheet(outputFolder, kPrintStem);
    filled.save(file);
    opener.open(file);
    return file;
}

}  // namespace rarove::cash
