// The cash register ("Registrul de casa"): day by day and per cashier, what came into and
// went out of the office's cash. Its working set, held in memory for the workstation while
// the register is open, has
//
//   - one daily summary per day and cashier of the receipt lines of Chitante.dbf of kind
//     "C" (receipt) or "O" (payment order): IDRC -1, DOCJUS "Centralizator zilnic",
//     INCASAT the sum of their TOTAL, or, when that sum is negative, PLATIT minus the sum
//     and INCASAT 0 (a zero sum stays a 0/0 row); accounting notes ("N") and transfers
//     ("V") never count;
//   - every row of RegCasa.dbf, the operations recorded by hand;
//
// ordered by DATAI, INCANUME, IDRC (then by position in the file). Adding, modifying and
// deleting write RegCasa.dbf and update the working set without rebuilding it.
//
// Roles: any logged-in user adds; only ADMIN and OPERATOR DE ROL modify and delete; a
// CASIER sees only his own entries: he is the operator, locked, and the list of payments
// and the document suggestions hold only his rows. Refusals are app::Refusal (balloon
// complaints at the control named in RegisterControl, or error messages); nothing has been
// written and no identifier taken when one is thrown.
//
// A form gathers input, calls this service and shows the result: the day view (view()),
// the operators, the complaints, the question before a deletion, the printed register.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/accounts.h"
#include "app/refusal.h"
#include "cash/template_export.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {
class Settings;
class FileOpener;
}  // namespace rarove::app

namespace rarove::cash {

using Date = std::chrono::year_month_day;

// ---- texts ----
inline constexpr std::string_view kRegisterCaption = "Taxe si impozite";
inline constexpr std::string_view kRegisterTitle = "Registrul de casa";
inline constexpr std::string_view kOpeningProgress = "Centralizez chitantele...";
inline constexpr std::string_view kAnyOperator = " * indiferent *";
inline constexpr std::string_view kDailySummary = "Centralizator zilnic";
inline constexpr std::string_view kOperationCaption = "Taxe si Impozite";
inline constexpr std::string_view kAddOperationTitle = "Adaugare Operatiune";
inline constexpr std::string_view kModifyOperationTitle = "Modificare Operatiune";
inline constexpr std::string_view kDeleteOperationTitle = "Stergere Operatiune";
inline constexpr std::string_view kNotAllowed = "Nu aveti ce cauta aici!";
inline constexpr std::string_view kNoOperationToModify = "Nu aveti ce modifica!";
inline constexpr std::string_view kOnlyManualModified =
    "Nu puteti modifica decat operatiunile introduse manual!";
inline constexpr std::string_view kNoOperationToDelete = "Nu aveti ce sterge!";
inline constexpr std::string_view kSummaryNotDeleted = "Nu puteti sterge linia selectata!";
inline constexpr std::string_view kNoDocument = "Lipseste Documentul justificativ!";
inline constexpr std::string_view kNoAmount = "Lipseste Suma!";
inline constexpr std::string_view kWrongPeriod = "Perioada incorecta!";
inline constexpr std::string_view kPeriodTitle = "Alegeti perioada";
// Checks of our own where the dialog's fields set the limit (50 characters, 6 digits),
// for callers without the dialog.
inline constexpr std::string_view kDocumentTooLong =
    "Documentul justificativ are cel mult 50 de caractere!";
inline constexpr std::string_view kAmountTooLarge = "Suma are cel mult 6 cifre!";
// The chosen row was deleted on another workstation meanwhile (error message titled
// kModifyOperationTitle); the working set has been read again.
inline constexpr std::string_view kDeletedElsewhere =
    "Operatiunea a fost stearsa intre timp de pe alt calculator! Registrul a fost reincarcat.";

// Stems of the printouts' files in the output folder.
inline constexpr std::string_view kPrintStem = "Rap";

// The controls the complaints point at.
struct RegisterControl {
    static constexpr std::string_view Operator = "Operator";
    static constexpr std::string_view Add = "Adauga";       // "Adauga incasare/plata"
    static constexpr std::string_view Modify = "Modifica";  // "Modifica incasare/plata"
    static constexpr std::string_view Delete = "Sterge";    // "Sterge incasare/plata"
    static constexpr std::string_view Document = "DocJus";  // "Document justificativ"
    static constexpr std::string_view Date = "DinData";     // "din data"
    static constexpr std::string_view Kind = "TipOperatiune";
    static constexpr std::string_view Amount = "Suma";  // "Suma (lei)"
    static constexpr std::string_view PeriodStart = "IncepandCu";
};

// "Tipul operatiunii".
enum class EntryKind { Incasare, Plata };
std::string_view entryKindName(EntryKind kind);  // "INCASARE", "PLATA"
std::optional<EntryKind> entryKindFromName(std::string_view name);

inline constexpr std::size_t kDocumentChars = 50;
inline constexpr std::int64_t kMaxAmount = 999999;

// A row of the working set.
struct CashRow {
    std::int64_t IDRC = -1;
    std::optional<Date> DATAI;
    std::string DOCJUS;
    std::int64_t PLATIT = 0;
    std::int64_t INCASAT = 0;
    std::string INCANUME;
    // The row's place in RegCasa.dbf (its rowid, from 1); 0 for a daily summary.
    std::int64_t record = 0;

    bool summary() const { return record == 0; }
    bool operator==(const CashRow&) const = default;
};

// What the operation dialog gathers.
struct CashEntry {
    Date date;
    std::string document;  // "Document justificativ" as typed
    EntryKind kind = EntryKind::Incasare;
    std::int64_t amount = 0;  // "Suma (lei)"
};

// The register for one day and one operator (or all).
struct DayView {
    Date day;
    std::string operatorName;  // "" for " * indiferent *"
    // Received minus paid of every row before the day (of the operator); 0 when none.
    std::int64_t previousBalance = 0;
    std::vector<CashRow> rows;  // the rows of the day (of the operator), in order
    std::int64_t received = 0;  // "Total incasat"
    std::int64_t paid = 0;      // "Total platit"
    // "De reportat": previous balance + received - paid.
    std::int64_t carriedForward() const { return previousBalance + received - paid; }
};

// The lines of the register form: "Sold precedent : <n>", "Total incasat : <n>",
// "Total platit : <n>", "De reportat : <n>".
std::string previousBalanceLine(const DayView& view);
std::string receivedLine(const DayView& view);
std::string paidLine(const DayView& view);
std::string carriedForwardLine(const DayView& view);

// The day and the operator last chosen in the register during this run, kept by the
// caller for the whole run: the register starts on this day and writes every choice
// back, and the centralizers read it.
struct RegisterChoice {
    Date day;                  // "Din data": the day the program started, at first
    std::string operatorName;  // "" for " * indiferent *"
};

class CashRegister {
public:
    // Opening: reads the operators and builds the working set, reporting 5, 60, 80 and 100
    // percent to `progress` when given. The day is the choice's; the operator is " *
    // indiferent *" (written back to the choice), or the user himself for a CASIER.
    // Refuses a user who is not logged in (error titled kRegisterTitle).
    CashRegister(db::Database& db, db::CounterFile& counters, app::CurrentUser user,
                 RegisterChoice& choice, const std::function<void(int)>& progress = {});

    const app::CurrentUser& user() const { return user_; }

    // "Operator": " * indiferent *" and the distinct non-empty INCANUME of Chitante.dbf in
    // ascending order; for a CASIER only his own name.
    const std::vector<std::string>& operators() const { return operators_; }
    bool operatorLocked() const;

    // Changes of "Din data" and "Operator"; each recomputes the view once and writes the
    // choice. setOperator takes a name or kAnyOperator ("" too); a CASIER naming anyone
    // but himself is refused (kNotAllowed at Operator).
    void setDay(Date day);
    void setOperator(std::string_view name);
    Date day() const { return choice_.day; }
    const std::string& operatorName() const { return operator_; }

    const DayView& view() const { return view_; }
    // The whole working set, in order.
    const std::vector<CashRow>& rows() const { return rows_; }

    // The items of "Document justificativ": the distinct non-empty DOCJUS of RegCasa.dbf
    // (a CASIER's own rows only).
    std::vector<std::string> documentSuggestions() const;

    // "Adauga incasare/plata". The dialog opens cleared: no document, "INCASARE", amount 0,
    // the given date (the day the program started).
    static CashEntry addDefaults(Date today);
    // Stores the operation: the checks of checkEntry(), then one unit of work taking an
    // IDRC from the counter and appending the row with INCANUME the login name. Returns
    // the stored row. Refuses a user who is not logged in.
    CashRow add(const CashEntry& entry);

    // "Modifica incasare/plata", in order: a role other than ADMIN or OPERATOR DE ROL
    // (kNotAllowed), no row chosen (kNoOperationToModify), a daily summary
    // (kOnlyManualModified), all at the Modify button.
    void checkModify(const CashRow* selected) const;
    // The dialog's values: the day shown, the row's document, "PLATA" with PLATIT when
    // INCASAT is 0 or less, else "INCASARE" with INCASAT.
    CashEntry modifyDefaults(const CashRow& selected) const;
    // Stores the change of that row only (older folders may hold two rows with one IDRC):
    // DATAI, DOCJUS and the amounts; INCANUME stays. Refuses as checkModify() and
    // checkEntry(), and with kDeletedElsewhere (after reading the working set again) when
    // the row is no longer in RegCasa.dbf.
    CashRow modify(const CashRow& selected, const CashEntry& entry);

    // "Sterge incasare/plata": the role (kNotAllowed), no row (kNoOperationToDelete), a
    // daily summary (kSummaryNotDeleted), at the Delete button.
    void checkDelete(const CashRow* selected) const;
    // "Stergem operatiunea <DOCJUS> ?" (asked with the title kDeleteOperationTitle).
    static std::string deleteQuestion(const CashRow& selected);
    // Deletes that row only. A row already deleted elsewhere just leaves the register,
    // which is read again.
    void remove(const CashRow& selected);

    // Builds the working set again from both tables (what a new opening shows).
    void reload();

    // The printed register ("Listeaza Registru de casa"): RegCasa.xlsx of the data folder
    // filled with "#PRIMARIA" ("Primaria " and PrimariaLab), "#CONTABIL" (ContabilLab),
    // "#CASIER" (the operator, a single space for all), "#SOLDINI" (the previous balance,
    // as a number so that "SOLD FINAL" adds it), "#DATA" ("la data de <day>") and the
    // rows of the view (fields IDRC, DATAI, DOCJUS, PLATIT, INCASAT, INCANUME), written to
    // `target`. Refuses as SpreadsheetTemplate does.
    void writePrintout(const app::Settings& settings, const std::filesystem::path& target) const;
    // The same under the first free name "Rap<n>.xlsx" of the output folder, then opened.
    // Returns the file.
    std::filesystem::path print(const app::Settings& settings,
                                const std::filesystem::path& outputFolder,
                                app::FileOpener& opener) const;

private:
    SpreadsheetTemplate filledPrintout(const app::Settings& settings) const;
    void load(const std::function<void(int)>& progress);
    void requireChanger(std::string_view emptyMessage, std::string_view summaryMessage,
                        std::string_view control, const CashRow* selected) const;
    void recompute();
    void place(CashRow row);
    std::vector<CashRow>::iterator find(const CashRow& row);

    db::Database& db_;
    db::CounterFile& counters_;
    app::CurrentUser user_;
    RegisterChoice& choice_;
    std::vector<std::string> operators_;
    std::string operator_;
    std::vector<CashRow> rows_;
    DayView view_;
};

// The store checks of the operation dialog, in order: the document tidied (trimmed,
// inner blanks collapsed) and upper-cased; empty: kNoDocument at Document; longer than 50
// characters: kDocumentTooLong; an amount not above 0: kNoAmount at Amount; above 999999:
// kAmountTooLarge. Returns the entry as it is stored. An entry without a valid date is a
// caller's fault (std::invalid_argument): the dialog's date picker always holds one.
CashEntry checkEntry(const CashEntry& entry);

// ---- "Lista plati" ----

struct PaymentRow {
    std::int64_t IDRC = 0;
    Date DATAI;
    std::string DOCJUS;
    std::int64_t PLATIT = 0;
};

struct PaymentsList {
    Date from, to;
    std::vector<PaymentRow> rows;
    std::int64_t total() const;
    // "<from> - <to>" in "dd.MM.yyyy".
    std::string period() const;
};

// "Perioada incorecta!" at the start date for a start after the end.
void checkPeriod(Date from, Date to);

// The manual payments (PLATIT above 0) of RegCasa.dbf from `from` to `to`, both included,
// by DATAI and IDRC; a CASIER's own only. Refuses as checkPeriod() and a user who is not
// logged in.
PaymentsList paymentsList(db::Database& db, const app::CurrentUser& user, Date from, Date to);

// ListPlat.xlsx of the data folder filled with "#PERIOADA" and the rows (fields DATAI,
// DOCJUS, PLATIT, IDRC), written to `target`.
void writePaymentsList(const PaymentsList& list, const std::filesystem::path& dataFolder,
                       const std::filesystem::path& target);
// The same under the first free "Rap<n>.xlsx" of the output folder, then opened.
std::filesystem::path printPaymentsList(const PaymentsList& list,
                                        const std::filesystem::path& dataFolder,
                                        const std::filesystem::path& outputFolder,
                                        app::FileOpener& opener);

}  // namespace rarove::cash
