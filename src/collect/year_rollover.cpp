/*
 * Builds the new year's data folder from the previous year's folder. rollOver refuses a data
 * folder that already holds households, then opens the old folder read only, checks its tables and
 * fields, and reads households, debits and, when carrying, tax and fee lines once into memory. It
 * plans the sale and purchase changes, copies the current data folder into a fresh staging sibling
 * and copies the old year's settings and register files over that copy. It then applies the debit
 * changes and the carry in the staging database and requires its redo log to be empty. The staged
 * files are swapped in only if the data folder has not changed since it was copied.
 */
#include "collect/year_rollover.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "app/folder_files.h"
#include "app/refusal.h"
#include "app/settings.h"
#include "app/text.h"
#include "collect/household_account.h"
#include "db/backup.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/file_io.h"
#include "db/redo_log.h"
#include "register/pages.h"

namespace rarove::collect {
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

constexpr std::string_view kSection = "SERVER";

// The groups of PAG8.dbf's columns LIN1 to LIN11; the first four are the main tax kinds,
// which also have PENk and SOLDk.
constexpr std::array<std::string_view, 11> kPag8Groups = {"Impozit pe teren extravilan",
                                                          "Impozit pe cladiri",
                                                          "Impozit pe teren intravilan",
                                                          "Impozit pe mijloace de transport",
                                                          "Vehicule lente",
                                                          "Taxa pe pasune",
                                                          "Concesionari",
                                                          "Iluminat",
                                                          "Apa potabila",
                                                          "PSI",
                                                          "Paza"};

// The sale and purchase debits name the page tables they change by these names.
constexpr std::array<std::string_view, 6> kDebitPages = {"PAG1", "PAG2", "PAG4",
                                                         "PAG5", "PAG6", "PAG7"};
// Households (or carried rows) written per unit of work.
constexpr std::size_t kBatch = 250;
// How many change pairs of a debit are applied.
constexpr int kChangePairs = 6;

// Roll-over refusals are errors titled kRolloverTitle and point at no control.
app::Refusal refusal(const std::string& message) {
    return app::Refusal(app::RefusalKind::Error, std::string(kRolloverTitle), message, "");
}

std::string upper(std::string_view s) {
    return app::toUpperAscii(s);
}

std::string text(const db::Value& v) {
    return app::trim(textFromValue(v));
}

std::string yearText(year y) {
    return std::to_string(static_cast<int>(y));
}

// ---- what the old folder must hold ----

struct RequiredTable {
    std::string_view name;
    std::vector<std::string> fields;  // fields the steps read
    bool carryOnly = false;           // needed only when amounts are carried
};

// The range is inclusive: ("LIN", 1, 3) gives LIN1, LIN2, LIN3.
std::vector<std::string> numbered(std::string_view stem, int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i)
        names.push_back(std::string(stem) + std::to_string(i));
    return names;
}

std::vector<std::string> debitFieldsRead(bool carry) {
    std::vector<std::string> f = {"IDDEB", "IDGOS", "CATEG", "FISIER"};
    // The order of this list is relied on by readOldYear, which reads by position: IDDEB, IDGOS,
    // CATEG and FISIER at 0 to 3, CAMPi and VALi at 2+2i and 3+2i, then GRUPA, PENDATA and SUMAC
    // from 16.
    for (int i = 1; i <= kChangePairs; ++i) {
        f.push_back("CAMP" + std::to_string(i));
        f.push_back("VAL" + std::to_string(i));
    }
    if (carry) {
        for (const char* name : {"GRUPA", "PENDATA", "SUMAC"})
            f.emplace_back(name);
    }
    return f;
}

// LIN1 to LIN11, PEN1 to PEN4, then SOLD1 to SOLD4, the same order as Pag8Amounts::values(), so
// the parameters line up with the column lists built in writeCarry.
std::vector<std::string> pag8Fields() {
    auto f = numbered("LIN", 1, 11);
    for (auto& n : numbered("PEN", 1, 4))
        f.push_back(n);
    for (auto& n : numbered("SOLD", 1, 4))
        f.push_back(n);
    return f;
}

std::vector<RequiredTable> requiredTables(bool carry) {
    // The amount columns of Pag8 are required only when amounts are carried.
    std::vector<std::string> pag8 = {"IDGOS"};
    if (carry) {
        for (auto& n : pag8Fields())
            pag8.push_back(n);
    }
    // Field names are upper case because checkOldFolder compares them with the upper-cased names
    // of each table. A table with no fields listed only has to exist.
    return {
        {"DefZone.dbf", {}},
        {"Ini.dbf", {}},
        {"CODCL.dbf", {}},
        {"Gospodar.dbf", {"IDGOS", "SATUL", "ROL", "NOTAX"}},
        {"Pag1.dbf", {"IDGOS"}},
        {"Pag2.dbf", {"IDGOS"}},
        {"Pag4.dbf", {"IDGOS"}},
        {"Pag5.dbf", {"IDGOS"}},
        {"Pag6.dbf", {"IDGOS"}},
        {"Pag7.dbf", {"IDGOS"}},
        {"Pag8.dbf", pag8},
        {"Debit.dbf", debitFieldsRead(carry)},
        {"SoldCalc.dbf",
         {"IDGOS", "GRUPA", "SUMA", "REST", "SCUTIRE", "DATOR", "DEPOZ", "MAJOR"},
         true},
        {"Datorii.dbf",
         {"IDGOS", "DINDATA", "GRUPA", "DENUM", "DOCJUS", "SUMA", "REST", "REDUC"},
         true},
    };
}

// Upper-cased field names of a table.
std::set<std::string> fieldNames(db::Database& db, std::string_view table) {
    std::set<std::string> names;
    for (const auto& f : db.tableFields(db::Folder::Data, table))
        names.insert(upper(f.name));
    return names;
}

void checkOldFolder(db::Database& old, year oldYear, bool carry) {
    // The folder named in messages, e.g. "Dosarul anului 2023 (/path)".
    const std::string folder =
        "Dosarul anului " + yearText(oldYear) + " (" + old.dataFolder().string() + ")";
    for (const auto& t : requiredTables(carry)) {
        // requiredTables(carry) still lists the carry-only tables, so they are skipped here when
        // nothing is carried.
        if (t.carryOnly && !carry) continue;
        // The first missing table or field ends the check with a refusal naming it, before
        // anything is read or written.
        if (!old.tableExists(db::Folder::Data, t.name))
            throw refusal(folder + " nu are tabela " + std::string(t.name) + ".");
        const auto present = fieldNames(old, t.name);
        for (const auto& f : t.fields) {
            if (!present.count(f))
                throw refusal("Tabela " + std::string(t.name) + " din dosarul anului " +
                              yearText(oldYear) + " nu are campul " + f + ".");
        }
    }
}

// ---- the old year's rows, read once ----

struct Household {
    std::int64_t id = 0;
    std::string SATUL, ROL;
    // ROLN is the numeric reading of ROL, used only to sort households within a locality.
    double ROLN = 0;
    bool noIncrease = false;
};

// ROL as a number, the way CAST(ROL AS FLOAT) reads it: its leading number, 0 when it has
// none.
double rolNumber(const std::string& rol) {
    // strtod skips leading blanks and reads the longest leading number: "12A" gives 12, "A12"
    // gives 0.
    const char* begin = rol.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin ? 0.0 : v;
}

struct FeeLine {
    std::string GRUPA, DENUM, DOCJUS;
    // DINDATA keeps the value as read, so it is written back to Datorii.dbf unchanged.
    db::Value DINDATA;
    std::int64_t SUMA = 0, REST = 0, REDUC = 0;
};

struct DebitLine {
    std::int64_t IDDEB = 0, IDGOS = 0;
    std::string CATEG, FISIER;
    std::array<std::string, kChangePairs> CAMP, VAL;
    // GRUPA, PENDATA and SUMAC are filled only when amounts are carried.
    std::string GRUPA;
    std::optional<Date> PENDATA;
    std::int64_t SUMAC = 0;
};

struct OldYear {
    std::vector<Household> households;  // in SATUL, numeric ROL order, each IDGOS once
    // Tax and fee lines are keyed by IDGOS and kept in table order.
    std::unordered_map<std::int64_t, std::vector<CarryTaxLine>> taxes;
    std::unordered_map<std::int64_t, std::vector<FeeLine>> fees;
    std::vector<DebitLine> debits;  // every row, in table order
};

OldYear readOldYear(db::Database& old, bool carry) {
    OldYear y;
    // leiFromValue is used for the identifiers as well as for the amounts.
    const auto L = [](const db::Value& v) { return leiFromValue(v); };
    std::unordered_set<std::int64_t> seen;
    old.readRows(db::Folder::Data, "Gospodar.dbf", {"IDGOS", "SATUL", "ROL", "NOTAX"},
                 [&](const std::vector<db::Value>& r) {
                     Household h;
                     h.id = L(r[0]);
                     // A household listed twice is carried once.
                     if (!seen.insert(h.id).second) return;
                     h.SATUL = text(r[1]);
                     h.ROL = text(r[2]);
                     h.ROLN = rolNumber(h.ROL);
                     h.noIncrease = text(r[3]) == "DA";
                     y.households.push_back(std::move(h));
                 });
    // Sorted by SATUL text and then numerically by ROL, so "9" comes before "10". Rows with equal
    // keys keep their table order because the sort is stable.
    std::stable_sort(y.households.begin(), y.households.end(),
                     [](const Household& a, const Household& b) {
                         if (a.SATUL != b.SATUL) return a.SATUL < b.SATUL;
                         return a.ROLN < b.ROLN;
                     });

    const auto debitFields = debitFieldsRead(carry);
    old.readRows(db::Folder::Data, "Debit.dbf", debitFields, [&](const std::vector<db::Value>& r) {
        DebitLine d;
        d.IDDEB = L(r[0]);
        d.IDGOS = L(r[1]);
        d.CATEG = text(r[2]);
        d.FISIER = text(r[3]);
        for (int i = 0; i < kChangePairs; ++i) {
            d.CAMP[i] = text(r[4 + 2 * i]);
            d.VAL[i] = text(r[5 + 2 * i]);
        }
        if (carry) {
            // 4 + 2 × 6 = 16, the position of GRUPA just after the last change pair.
            const std::size_t at = 4 + 2 * kChangePairs;
            d.GRUPA = text(r[at]);
            d.PENDATA = dateFromValue(r[at + 1]);
            d.SUMAC = L(r[at + 2]);
        }
        y.debits.push_back(std::move(d));
    });
    // Without a carry, only the households and the debits are needed.
    if (!carry) return y;

    // Every SoldCalc line is kept; carryHousehold lets a later line of one kind overwrite what an
    // earlier one set.
    old.readRows(db::Folder::Data, "SoldCalc.dbf",
                 {"IDGOS", "GRUPA", "SUMA", "REST", "SCUTIRE", "DATOR", "DEPOZ", "MAJOR"},
                 [&](const std::vector<db::Value>& r) {
                     CarryTaxLine t;
                     t.GRUPA = text(r[1]);
                     t.SUMA = L(r[2]);
                     t.REST = L(r[3]);
                     t.SCUTIRE = L(r[4]);
                     t.DATOR = L(r[5]);
                     t.DEPOZ = L(r[6]);
                     t.MAJOR = L(r[7]);
                     y.taxes[L(r[0])].push_back(std::move(t));
                 });
    old.readRows(db::Folder::Data, "Datorii.dbf",
                 {"IDGOS", "DINDATA", "GRUPA", "DENUM", "DOCJUS", "SUMA", "REST", "REDUC"},
                 [&](const std::vector<db::Value>& r) {
                     FeeLine f;
                     f.GRUPA = text(r[2]);
                     f.SUMA = L(r[5]);
                     f.REST = L(r[6]);
                     f.REDUC = L(r[7]);
                     // A line is kept only if SUMA or REST is non-zero or REDUC is positive, and
                     // only if isMainTaxKind rejects its group. The main tax kinds come from
                     // SoldCalc.dbf instead.
                     if (!(f.SUMA != 0 || f.REST != 0 || f.REDUC > 0) || isMainTaxKind(f.GRUPA))
                         return;
                     f.DINDATA = r[1];
                     f.DENUM = text(r[3]);
                     f.DOCJUS = text(r[4]);
                     y.fees[L(r[0])].push_back(std::move(f));
                 });
    return y;
}

// ---- patrimony changes of the sale and purchase debits ----

bool isSaleOrPurchase(const DebitLine& d) {
    // The match is exact and case sensitive.
    return d.CATEG == "Vanzare" || d.CATEG == "Cumparare";
}

// Optional sign, digits, optional "." and digits.
bool readsAsNumber(std::string_view s) {
    // Accepts "12", "-12.5" and "+3"; rejects "12.", ".5", "+" and anything with blanks.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i == digits) return false;
    if (i < s.size() && s[i] == '.') {
        const std::size_t after = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == after) return false;
    }
    return i == s.size();
}

db::Value numberValue(const std::string& s) {
    // Expects a non-empty text accepted by readsAsNumber. A leading '+' is skipped because
    // from_chars rejects it. A text without a dot becomes an integer, unless it overflows: then it
    // falls through to strtod and becomes a double.
    if (s.find('.') == std::string::npos) {
        std::int64_t v = 0;
        const char* b = s.data() + (s[0] == '+' ? 1 : 0);
        const auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
        if (ec == std::errc() && p == s.data() + s.size()) return v;
    }
    return std::strtod(s.c_str(), nullptr);
}

struct PageChange {
    std::string field;  // as the table spells it
    // A number is added to the column's value; a text replaces it.
    bool number = false;
    db::Value value;
};

struct DebitChanges {
    const DebitLine* debit = nullptr;
    std::string table;  // "PAG5.dbf"
    std::vector<PageChange> changes;
};

// The changes of every sale and purchase debit, in IDGOS order, checked against the page
// tables of the old folder (the ones the new folder receives).
std::vector<DebitChanges> planDebitChanges(db::Database& old, const OldYear& y) {
    std::vector<const DebitLine*> debits;
    for (const auto& d : y.debits)
        if (isSaleOrPurchase(d)) debits.push_back(&d);
    // Stable, so a household's debits keep their table order.
    std::stable_sort(debits.begin(), debits.end(),
                     [](const DebitLine* a, const DebitLine* b) { return a->IDGOS < b->IDGOS; });

    // Caches, per table, each upper-cased field name mapped to its spelling in the table.
    // References returned by fieldsOf stay valid because std::map never moves its elements.
    std::map<std::string, std::map<std::string, std::string>> tableFields;
    const auto fieldsOf =
        [&](const std::string& table) -> const std::map<std::string, std::string>& {
        auto it = tableFields.find(table);
        if (it != tableFields.end()) return it->second;
        std::map<std::string, std::string> names;
        for (const auto& f : old.tableFields(db::Folder::Data, table))
            names[upper(f.name)] = f.name;
        return tableFields.emplace(table, std::move(names)).first->second;
    };

    std::vector<DebitChanges> plan;
    for (const DebitLine* d : debits) {
        DebitChanges dc;
        dc.debit = d;
        // A purchase adds the values and a sale subtracts them, which is done by negating the
        // numbers of a sale.
        const bool purchase = upper(d->CATEG) == "CUMPARARE";
        for (int i = 0; i < kChangePairs; ++i) {
            std::string value = d->VAL[i];
            // Only an empty VAL or an exact "0" is skipped; "0.0" still makes a change.
            if (value.empty() || value == "0") continue;
            // Commas become dots only in a value that starts with a digit: "2,5" becomes 2.5.
            if (value[0] >= '0' && value[0] <= '9')
                std::replace(value.begin(), value.end(), ',', '.');
            PageChange c;
            c.field = d->CAMP[i];
            if (readsAsNumber(value)) {
                c.number = true;
                db::Value v = numberValue(value);
                if (!purchase) {
                    if (auto* n = std::get_if<std::int64_t>(&v))
                        *n = -*n;
                    else
                        v = -std::get<double>(v);
                }
                c.value = v;
            } else {
                c.value = value;
            }
            dc.changes.push_back(std::move(c));
        }
        // A debit with nothing to change is dropped before its FISIER or fields are checked.
        if (dc.changes.empty()) continue;

        const std::string page = upper(d->FISIER);
        if (std::find(kDebitPages.begin(), kDebitPages.end(), page) == kDebitPages.end())
            throw refusal("Debitul IDDEB " + std::to_string(d->IDDEB) +
                          ": campul FISIER numeste \"" + d->FISIER +
                          "\", care nu este o pagina a matricolei.");
        dc.table = page + ".dbf";
        const auto& fields = fieldsOf(dc.table);
        for (auto& c : dc.changes) {
            const auto it = fields.find(upper(c.field));
            // IDGOS is refused because it is the key that the UPDATE matches on.
            if (it == fields.end() || it->first == "IDGOS")
                throw refusal("Debitul IDDEB " + std::to_string(d->IDDEB) + ": campul \"" +
                              c.field + "\" nu se poate modifica in " + dc.table + ".");
            // The field takes the table's own spelling, so the statement names an existing column.
            c.field = it->second;
        }
        plan.push_back(std::move(dc));
    }
    return plan;
}

bool hasRow(db::Database& db, const std::string& table, std::int64_t id) {
    const auto rs = db.query("SELECT COUNT(*) FROM \"" + table + "\" WHERE IDGOS = ?", {id});
    return leiFromValue(rs.rows.at(0).at(0)) > 0;
}

void applyDebitChanges(db::Database& db, const app::Settings& settings,
                       const std::vector<DebitChanges>& plan,
                       const std::unordered_set<std::int64_t>& households, RolloverResult& result,
                       const std::function<void(std::size_t)>& step) {
    // All planned changes form one unit of work, so any failure leaves none of them applied.
    db.transaction([&] {
        std::size_t done = 0;
        for (const auto& dc : plan) {
            const std::int64_t id = dc.debit->IDGOS;
            // A debit of a household no longer registered changes nothing.
            if (households.count(id)) {
                // A missing page row is created first so that the UPDATE has a row to change.
                if (!hasRow(db, dc.table, id)) {
                    reg::createPageRow(db, settings, dc.table, id);
                    ++result.pageRowsCreated;
                }
                std::string set;
                std::vector<db::Value> params;
                for (const auto& c : dc.changes) {
                    // Example with a number change of A by 2 and a text change of B to "X": "A =
                    // COALESCE(A, 0) + ?, B = ?" with parameters 2, "X" and the IDGOS.
                    set += set.empty() ? "" : ", ";
                    // A blank number counts as 0.
                    set += c.number ? c.field + " = COALESCE(" + c.field + ", 0) + ?"
                                    : c.field + " = ?";
                    params.push_back(c.value);
                }
                params.emplace_back(id);
                db.execute("UPDATE \"" + dc.table + "\" SET " + set + " WHERE IDGOS = ?", params);
                ++result.debitsApplied;
            }
            // The step counts every planned debit, applied or not, so progress ends at
            // plan.size().
            if (step) step(++done);
        }
    });
}

// ---- the carry ----

struct Pag8Amounts {
    // The arrays are indexed from 1 and slot 0 is unused, so column LINk is LIN[k].
    std::array<std::int64_t, 12> LIN{};  // 1 to 11
    std::array<std::int64_t, 5> PEN{};   // 1 to 4
    std::array<std::int64_t, 5> SOLD{};  // 1 to 4

    bool any() const {
        const auto nz = [](std::int64_t v) { return v != 0; };
        return std::any_of(LIN.begin(), LIN.end(), nz) || std::any_of(PEN.begin(), PEN.end(), nz) ||
               std::any_of(SOLD.begin(), SOLD.end(), nz);
    }
    std::vector<db::Value> values() const {
        std::vector<db::Value> v;
        for (int k = 1; k <= 11; ++k)
            v.emplace_back(LIN[k]);
        for (int k = 1; k <= 4; ++k)
            v.emplace_back(PEN[k]);
        for (int k = 1; k <= 4; ++k)
            v.emplace_back(SOLD[k]);
        return v;
    }
};

struct CarriedDue {
    // Points into the OldYear passed to writeCarry, so the pointers stay valid only while it
    // lives.
    const Household* household = nullptr;
    const FeeLine* line = nullptr;
    std::int64_t amount = 0;
};

Pag8Amounts carryHousehold(const Household& h, const OldYear& y, year oldYear, bool fees,
                           std::vector<CarriedDue>& dues) {
    Pag8Amounts a;
    // Main taxes: a later line of one kind replaces an earlier one.
    if (auto it = y.taxes.find(h.id); it != y.taxes.end()) {
        for (const auto& line : it->second) {
            const int k = pag8Column(line.GRUPA);
            // Only the four main kinds are carried from SoldCalc; other groups are ignored.
            if (k < 1 || k > 4) continue;
            const auto c = carryTaxLine(line, h.noIncrease, oldYear);
            // A remainder of -30 is an overpayment and is stored as SOLD 30, leaving LIN as it
            // was.
            if (c.remainder >= 0)
                a.LIN[k] = c.remainder;
            else
                a.SOLD[k] = -c.remainder;
            a.PEN[k] = c.increases;
        }
    }
    // Fees into their column, adding up the lines of one fee; other claims carried as dues.
    if (fees) {
        if (auto it = y.fees.find(h.id); it != y.fees.end()) {
            for (const auto& line : it->second) {
                // Example: REST 100, SUMA 20 and REDUC 10 give a due of 110.
                const std::int64_t due = line.REST + line.SUMA - line.REDUC;
                const int k = pag8Column(line.GRUPA);
                // Groups without a column of 5 to 11, including those pag8Column does not know
                // (0), are written to Datorii.dbf as separate dues.
                if (k >= 5)
                    a.LIN[k] += due;
                else
                    dues.push_back({&h, &line, due});
            }
        }
    }
    return a;
}

// Debits of the main tax kinds add their amount and its increase to 31 December.
void addDebits(std::unordered_map<std::int64_t, Pag8Amounts>& amounts, const OldYear& y,
               const std::unordered_set<std::int64_t>& households, year oldYear) {
    // Example: a PENDATA 100 days before 31 December with SUMAC 500 gives 100 × 500 / 1000 = 50,
    // rounded half to even. A PENDATA after 31 December gives a negative increase.
    const sys_days end{oldYear / December / 31};
    for (const auto& d : y.debits) {
        const int k = pag8Column(d.GRUPA);
        // Only debits of carried households count, so amounts[d.IDGOS] never adds a household that
        // is not carried.
        if (k < 1 || k > 4 || !households.count(d.IDGOS)) continue;
        std::int64_t increase = 0;
        if (d.PENDATA) {
            const std::int64_t days = (end - sys_days(*d.PENDATA)).count();
            increase = divideHalfEven(days * d.SUMAC, 1000);
        }
        auto& a = amounts[d.IDGOS];
        a.LIN[k] += d.SUMAC;
        a.PEN[k] += increase;
    }
}

// Arrears and overpayment of one tax kind net against each other; no negative increase.
void net(Pag8Amounts& a) {
    // Example: LIN 100 and SOLD 30 give LIN 70 and SOLD 0; LIN 20 and SOLD 50 give LIN 0 and SOLD
    // 30. A negative total increase becomes 0.
    for (int k = 1; k <= 4; ++k) {
        a.LIN[k] -= a.SOLD[k];
        a.SOLD[k] = 0;
        if (a.LIN[k] < 0) {
            a.SOLD[k] = -a.LIN[k];
            a.LIN[k] = 0;
        }
        if (a.PEN[k] < 0) a.PEN[k] = 0;
    }
}

void writeCarry(db::Database& db, const OldYear& y, year oldYear, bool fees, RolloverResult& result,
                const std::function<void(std::size_t)>& step) {
    std::unordered_set<std::int64_t> households;
    for (const auto& h : y.households)
        households.insert(h.id);

    std::unordered_map<std::int64_t, Pag8Amounts> amounts;
    std::vector<CarriedDue> dues;
    std::size_t done = 0;
    for (const auto& h : y.households) {
        amounts[h.id] = carryHousehold(h, y, oldYear, fees, dues);
        // Progress is reported once per household while the amounts are computed, before anything
        // is written.
        if (step) step(++done);
    }
    addDebits(amounts, y, households, oldYear);

    const auto fields = pag8Fields();
    // Builds "LIN1 = 0, ..." for the reset, "LIN1 = ?, ..." for updates, and the column and
    // placeholder lists for inserts, with IDGOS first.
    std::string zero, set, names = "IDGOS", marks = "?";
    for (const auto& f : fields) {
        zero += (zero.empty() ? "" : ", ") + f + " = 0";
        set += (set.empty() ? "" : ", ") + f + " = ?";
        names += ", " + f;
        marks += ", ?";
    }
    // These are the households that already have a Pag8 row in staging, copied from the old year.
    std::unordered_set<std::int64_t> withRow;
    db.readRows(db::Folder::Data, "Pag8.dbf", {"IDGOS"},
                [&](const std::vector<db::Value>& r) { withRow.insert(leiFromValue(r[0])); });

    // A few units of work of kBatch households each: the staging folder is thrown away
    // whole on any failure, and a unit's pending rows stay small.
    db.execute("UPDATE \"Pag8.dbf\" SET " + zero);
    for (std::size_t first = 0; first < y.households.size(); first += kBatch) {
        const std::size_t last = std::min(y.households.size(), first + kBatch);
        db.transaction([&] {
            for (std::size_t i = first; i < last; ++i) {
                const auto& h = y.households[i];
                auto& a = amounts[h.id];
                net(a);
                // A household whose netted amounts are all zero keeps its zeroed row, or gets
                // none.
                if (!a.any()) continue;
                auto params = a.values();
                if (withRow.count(h.id)) {
                    params.emplace_back(h.id);
                    db.execute("UPDATE \"Pag8.dbf\" SET " + set + " WHERE IDGOS = ?", params);
                } else {
                    // IDGOS goes first, matching the order of names and marks.
                    params.insert(params.begin(), db::Value{h.id});
                    db.execute("INSERT INTO \"Pag8.dbf\" (" + names + ") VALUES (" + marks + ")",
                               params);
                    ++result.pag8RowsCreated;
                }
                ++result.pag8RowsWithAmounts;
            }
        });
    }
    if (!dues.empty()) {
        db::CounterFile counters(db.dataFolder());
        std::int64_t id = 0;
        for (std::size_t first = 0; first < dues.size(); first += kBatch) {
            const std::size_t last = std::min(dues.size(), first + kBatch);
            db.transaction([&] {
                // One block of IDDAT identifiers, as many as there are dues, is taken in the first
                // unit, and the rows are numbered consecutively from it.
                if (first == 0)
                    id = counters.allocateBlock(kSection, "IDDAT",
                                                static_cast<std::int64_t>(dues.size()));
                for (std::size_t i = first; i < last; ++i) {
                    const auto& d = dues[i];
                    // A carried due is written with SUMA 0 and the amount as both REST and
                    // RESTINI.
                    db.execute(
                        "INSERT INTO \"Datorii.dbf\" (IDDAT, DINDATA, SATUL, ROL, GRUPA, DENUM, "
                        "DOCJUS, SUMA, REST, REDUC, UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, "
                        "RESTINI, IDGOS, NR) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 'buc', 1, 0, 0, "
                        "'M', 0, ?, ?, 0)",
                        {id++, d.line->DINDATA, d.household->SATUL, d.household->ROL, d.line->GRUPA,
                         d.line->DENUM, d.line->DOCJUS, d.amount, d.amount, d.household->id});
                }
            });
        }
        result.carriedDues = static_cast<std::int64_t>(dues.size());
    }
    result.households = static_cast<std::int64_t>(y.households.size());
    result.carried = true;
}

// ---- the staging folder ----

// The folder beside the data folder in which the new year is built.
constexpr std::string_view kStagingTag = ".anul-nou-";

fs::path normalFolder(const fs::path& p) {
    // A trailing separator is dropped, so "/a/b/" and "/a/b" compare equal.
    fs::path n = fs::absolute(p).lexically_normal();
    if (n.filename().empty()) n = n.parent_path();
    return n;
}

// The files of a folder that a copy takes, with what identifies their content.
std::map<std::string, db::io::FileStat> folderFiles(const fs::path& folder) {
    std::map<std::string, db::io::FileStat> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::error_code ec;
        const std::string name = e.path().filename().string();
        // Directories and transient files are left out both of the copy and of the comparison made
        // before the swap.
        if (e.is_directory(ec) || db::isTransientFile(name)) continue;
        files[name] = db::io::statPath(e.path());
    }
    return files;
}

// Copies `name` of the old folder into staging over the file of the same name in any case.
bool copyIntoStaging(const fs::path& oldFolder, const fs::path& staging, std::string_view name) {
    // Returns false, leaving staging as it was, when the old folder has no such regular file.
    const auto source = app::findInFolder(oldFolder, name);
    if (!source || !fs::is_regular_file(*source)) return false;
    const auto existing = app::findInFolder(staging, name);
    const fs::path target = existing ? *existing : staging / source->filename();
    for (const auto& e : fs::directory_iterator(staging)) {
        const auto entry = e.path().filename().string();
        // Any other entry whose name differs only in case is removed, so a single file of that
        // name remains.
        if (upper(entry) == upper(name) && e.path() != target) db::io::removeFile(e.path());
    }
    db::io::copyFile(*source, target);
    return true;
}

// The staging folder, removed at the end unless a swap cut short still takes its files
// from it (the next opening of the data folder finishes that swap).
struct RemoveFolder {
    fs::path folder;
    fs::path data;
    ~RemoveFolder() {
        std::error_code ec;
        // The error code is ignored, so a failure to remove the staging folder never throws from
        // the destructor.
        if (!folder.empty() && !db::hasInterruptedSwap(data)) fs::remove_all(folder, ec);
    }
};

}  // namespace

// ---- public ----

int pag8Column(std::string_view group) {
    // Exact match, numbered from 1; an unknown group gives 0.
    for (std::size_t k = 0; k < kPag8Groups.size(); ++k)
        if (group == kPag8Groups[k]) return static_cast<int>(k) + 1;
    return 0;
}

std::string debitStepCaption(year oldYear) {
    return "Operez debite " + yearText(oldYear) + "...";
}

std::string rolloverChoiceHeading(year oldYear) {
    return "Alegeti datele de preluat din " + yearText(oldYear);
}

CarriedTax carryTaxLine(const CarryTaxLine& line, bool noIncrease, year oldYear) {
    const Date jan1 = oldYear / January / 1;
    const Date mar31 = oldYear / March / 31;
    const Date sep30 = oldYear / September / 30;
    const Date end = oldYear / December / 31;
    const auto inst = instalments(line.SUMA, line.REST);

    // Arrears net of money on account: only positive DATOR and positive DEPOZ count. A negative A
    // is money left on account.
    const std::int64_t A =
        std::max<std::int64_t>(line.DATOR, 0) - std::max<std::int64_t>(line.DEPOZ, 0);
    const std::int64_t established = noIncrease ? 0 : line.MAJOR;
    // Increases on the arrears run from 1 January, then on each unpaid instalment from its due
    // date, always to 31 December.
    std::int64_t V = A > 0 ? CalcMajorari(noIncrease, jan1, end, A) : 0;
    std::int64_t C = 0;
    if (line.SCUTIRE == 0) {
        C = line.REST;
        // Money on account pays the first instalment first, then the second.
        const std::int64_t P1 = A < 0 ? inst.firstRemaining + A : inst.firstRemaining;
        if (P1 > 0) V += CalcMajorari(noIncrease, mar31, end, P1);
        const std::int64_t P2 = P1 < 0 ? inst.secondRemaining + P1 : inst.secondRemaining;
        if (P2 > 0) V += CalcMajorari(noIncrease, sep30, end, P2);
    }
    CarriedTax c;
    // An exempt line owes nothing of the year's tax (C is 0); the exemption is not taken
    // off the arrears a second time.
    c.remainder = A + C;
    c.increases = (noIncrease || c.remainder < 0) ? 0 : V + established;
    return c;
}

RolloverResult rollOver(const fs::path& oldDataFolder, const fs::path& newDataFolder,
                        const fs::path& workFolder, year workingYear, const RolloverChoice& choice,
                        const RolloverProgress& progress, const RolloverOptions& options) {
    const year oldYear = workingYear - years{1};
    const bool carry = choice.carryArrears || choice.carryFees;
    const fs::path data = normalFolder(newDataFolder);
    const fs::path oldData = normalFolder(oldDataFolder);
    const auto report = [&](std::string_view caption, std::size_t done, std::size_t total) {
        if (progress) progress(caption, done, total);
    };
    // The comparison uses the normalized paths, so two spellings of one folder are refused too.
    if (data == oldData)
        throw refusal("Dosarul anului " + yearText(oldYear) + " este chiar dosarul de date.");

    // Everything is checked before a byte is written.
    {
        // Opened only for this check and closed at the end of the block, before the staging folder
        // exists.
        db::Database current(data, workFolder);
        if (current.tableExists(db::Folder::Data, "Gospodar.dbf")) {
            const auto rs = current.query("SELECT COUNT(*) FROM \"Gospodar.dbf\"");
            if (leiFromValue(rs.rows.at(0).at(0)) > 0)
                throw refusal("Tabela Gospodar.dbf a anului " + yearText(workingYear) +
                              " are deja gospodarii: importul se face doar intr-un dosar nou.");
        }
    }
    db::DatabaseOptions readOnly;
    readOnly.readOnly = true;
    // Kept in a unique_ptr so it can be closed once the files are copied, before work in staging
    // starts.
    auto old = std::make_unique<db::Database>(oldData, workFolder, readOnly);
    checkOldFolder(*old, oldYear, carry);
    // y must outlive writeCarry, whose dues point into it.
    const OldYear y = readOldYear(*old, carry);
    const auto plan = planDebitChanges(*old, y);

    RolloverResult result;
    // Counts the planned sale and purchase debits, including those of households no longer
    // registered.
    result.debitsRead = static_cast<std::int64_t>(plan.size());
    // Staging folders of roll-overs killed earlier are removed.
    db::removeAbandonedSiblings(data, {kStagingTag, db::kSwapOldTag});
    RemoveFolder staging{db::freshSiblingFolder(data, kStagingTag), data};
    // The snapshot of the data folder is taken before copying, so that the check made at the swap
    // compares against exactly what was copied.
    const auto before = folderFiles(data);
    for (const auto& [name, stat] : before)
        db::io::copyFile(data / name, staging.folder / name);

    // Copies: settings, accounts, counters, localities, codes, households; then the pages
    // and the document templates.
    const std::vector<std::string_view> settingsFiles = {
        "DefZone.dbf", "Ini.dbf", "CODCL.dbf", "s.mpg", "Gospodar.dbf", db::CounterFile::kFileName};
    const std::vector<std::string_view> registerFiles = {
        "Pag1.dbf", "Pag2.dbf", "Pag4.dbf",       "Pag5.dbf",        "Pag6.dbf",
        "Pag7.dbf", "Pag8.dbf", "Executoriu.rtf", "Instiintare.rtf", "Somatie.rtf"};
    std::size_t done = 0;
    for (auto name : settingsFiles) {
        if (copyIntoStaging(oldData, staging.folder, name)) result.filesCopied.emplace_back(name);
        // Progress advances for each listed file, whether or not the old folder had it.
        report(kStepSettings, ++done, settingsFiles.size());
    }
    done = 0;
    for (auto name : registerFiles) {
        if (copyIntoStaging(oldData, staging.folder, name)) result.filesCopied.emplace_back(name);
        report(kStepRegister, ++done, registerFiles.size());
    }
    db::io::syncDirectory(staging.folder);
    old.reset();

    {
        db::Database stage(staging.folder, workFolder);
        app::Settings settings;
        // The settings come from the staged tables, the old year's copies, and are used when a
        // page row has to be created.
        settings.loadTable(stage);
        std::unordered_set<std::int64_t> households;
        for (const auto& h : y.households)
            households.insert(h.id);
        const std::string debitCaption = debitStepCaption(oldYear);
        report(debitCaption, 0, plan.size());
        applyDebitChanges(stage, settings, plan, households, result,
                          [&](std::size_t n) { report(debitCaption, n, plan.size()); });
        if (carry) {
            report(kStepArrears, 0, y.households.size());
            writeCarry(stage, y, oldYear, choice.carryFees, result,
                       [&](std::size_t n) { report(kStepArrears, n, y.households.size()); });
        }
    }

    // Every unit must be in the staged tables themselves: the commit log stays behind in
    // the swap. Opening the folder again finishes a unit whose copy into the tables failed.
    { db::Database settle(staging.folder, workFolder); }
    // A record still in the redo log means a unit never reached the tables. The data folder is
    // left untouched, and RemoveFolder deletes the staging folder.
    if (db::RedoLog(staging.folder).hasRecords())
        throw db::IoError("Tabelele noului an din " + staging.folder.string() +
                          " nu au putut fi scrise complet.");

    // The data folder must still be as it was copied; then its files are swapped at once.
    db::swapFolderFiles(data, staging.folder, options.lockWait, [&] {
        // This check runs as the callback of swapFolderFiles, so a change made by another program
        // cancels the swap.
        if (folderFiles(data) != before)
            throw refusal("Dosarul de date " + data.string() +
                          " a fost modificat de alt program in timpul importului. "
                          "Incercati din nou.");
    });
    return result;
}

}  // namespace rarove::collect
