/*
 * Loads one printed receipt from a single grouped query over Chitante.dbf: the first result row
 * fills the document and payer header, the settings fill the issuer, and each row becomes one line
 * whose amounts are turned into positive whole lei and added into the totals. ReceiptData then
 * cuts the lines into pages of kReceiptSlots slots, fills unused slots with kNoValue and renders
 * every amount through receiptAmount. The PE_VERSO switch is read inside a counter-file update, so
 * the first load that finds it empty also stores its default.
 */
#include "collect/receipt.h"

#include <cmath>
#include <cstdlib>

#include "app/settings.h"
#include "app/text.h"
#include "db/counters.h"
#include "db/database.h"

namespace rarove::collect {
namespace {

// The receipt query: the receipt rows of one document, grouped by claim and by the header
// fields, ordered by claim group. A blank amount field counts as 0.
constexpr const char* kReceiptQuery =
    "SELECT TIP, SERIA, NR, DATAI, SATUL, ROL, GRUPA, DENUM, CODCLAS, NUMEP, CNP, ADRESA, TIPF, "
    "PLATNUME, INCANUME, LEGITIMA, "
    "SUM(COALESCE(RESTANTA, 0)) AS RAM1, "
    "SUM(COALESCE(CURENT, 0) + COALESCE(DEPOZIT, 0)) AS CUR1, "
    "SUM(COALESCE(MAJOREST, 0) + COALESCE(MAJOR, 0)) AS PEN1, "
    "SUM(COALESCE(REDUCERE, 0)) AS RED1 "
    "FROM \"Chitante.dbf\" WHERE IDCHIT = ? AND TIP = 'C' "
    "GROUP BY TIP, SERIA, NR, DATAI, SATUL, ROL, GRUPA, DENUM, CODCLAS, NUMEP, CNP, ADRESA, TIPF, "
    "PLATNUME, INCANUME, LEGITIMA "
    "ORDER BY GRUPA";

constexpr const char* kSwitchSection = "SERVER";
constexpr const char* kValidityNoteSwitch = "PE_VERSO";

std::string text(const db::ResultSet& rs, size_t row, std::string_view field) {
    return db::toText(rs.at(row, field));
}

// A summed amount as whole lei, made positive.
std::int64_t absoluteLei(const db::Value& v) {
    // Sums can come back negative (payment-side signs); the receipt prints magnitudes, so -120
    // becomes 120.
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i < 0 ? -*i : *i;
    // The magnitude is taken before rounding, so both 12.5 and -12.5 print as 13.
    if (const auto* d = std::get_if<double>(&v)) return std::llround(std::fabs(*d));
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Text is parsed with strtod; text that does not start with a number gives 0, and "12.6"
        // gives 13.
        const std::int64_t parsed = std::llround(std::strtod(s->c_str(), nullptr));
        return parsed < 0 ? -parsed : parsed;
    }
    // Any other kind of value counts as 0.
    return 0;
}

// Every part is already positive here, so the bonus is always subtracted: 100 current + 20 arrears
// + 5 increases - 10 bonus gives 115.
std::int64_t totalOf(const ReceiptAmounts& a) {
    return a.curente + a.restante + a.majorari - a.bonificatie;
}

// PE_VERSO upper-cased; an empty or missing switch is stored as "DA" and read so.
std::string validityNoteSwitch(db::CounterFile& counters) {
    std::string value;
    // The read and the default write happen in the same update callback, so a missing switch is
    // stored and returned together.
    counters.update([&](db::IniFile& ini) {
        value =
            app::toUpperAscii(app::trim(ini.get(kSwitchSection, kValidityNoteSwitch).value_or("")));
        if (value.empty()) {
            value = "DA";
            ini.set(kSwitchSection, kValidityNoteSwitch, value);
        }
    });
    return value;
}

}  // namespace

std::string receiptAmount(std::int64_t lei) {
    return std::to_string(lei);
}

int ReceiptData::pageCount() const {
    const int n = static_cast<int>(lines.size());
    // Zero lines still give one page; otherwise pages round up: 8 lines give 1 page, 9 give 2, 17
    // give 3.
    return n <= kReceiptSlots ? 1 : (n + kReceiptSlots - 1) / kReceiptSlots;
}

std::vector<ReceiptSlot> ReceiptData::slotsOfPage(int page) const {
    std::vector<ReceiptSlot> slots;
    slots.reserve(kReceiptSlots);
    for (int k = 0; k < kReceiptSlots; ++k) {
        const size_t index = static_cast<size_t>(page) * kReceiptSlots + static_cast<size_t>(k);
        // A negative page or a slot past the last line prints as an empty slot rather than
        // failing.
        if (page < 0 || index >= lines.size()) {
            ReceiptSlot empty;
            empty.fill(kNoValue);
            slots.push_back(empty);
            continue;
        }
        const ReceiptLine& line = lines[index];
        const ReceiptAmounts& a = line.amounts;
        slots.push_back({line.name, line.code, receiptAmount(a.curente), receiptAmount(a.restante),
                         receiptAmount(a.majorari), receiptAmount(a.bonificatie),
                         receiptAmount(a.total)});
    }
    return slots;
}

std::array<std::string, 5> ReceiptData::totalCells() const {
    return {receiptAmount(totals.curente), receiptAmount(totals.restante),
            receiptAmount(totals.majorari), receiptAmount(totals.bonificatie),
            receiptAmount(totals.total)};
}

ReceiptData loadReceipt(db::Database& db, db::CounterFile& counters, const app::Settings& settings,
                        std::int64_t idchit) {
    const db::ResultSet rs = db.query(kReceiptQuery, {idchit});
    // The query keeps only TIP 'C' rows, so a payment order, note or transfer with this IDCHIT
    // also lands here.
    if (rs.empty()) throw EmptyReceiptError();

    ReceiptData r;
    r.county = "Judetul " + settings.text("JudetulLab");
    r.issuer = settings.text("PrimariaLab");
    r.fiscalCode = settings.text("CUILab");
    r.locality = app::toUpperAscii(settings.text("LocalitateaLab"));

    // Header fields are taken from the first row only; since they are also grouping keys, rows
    // that differ in them appear as separate lines under this one header.
    r.series = text(rs, 0, "SERIA");
    r.number = text(rs, 0, "NR");
    const std::string date = text(rs, 0, "DATAI");
    // An empty date stays empty instead of going through the date conversion.
    r.date = date.empty() ? "" : db::displayFromIsoDate(date);
    r.village = text(rs, 0, "SATUL");
    r.rol = text(rs, 0, "ROL");
    r.taxpayer = text(rs, 0, "NUMEP");
    r.address = text(rs, 0, "ADRESA");
    r.payer = text(rs, 0, "PLATNUME");
    r.collector = text(rs, 0, "INCANUME");
    r.collectorId = text(rs, 0, "LEGITIMA");
    // The CNP column holds either kind of code; TIPF decides which cell gets it, and the other
    // cell gets kNoValue.
    const bool natural = text(rs, 0, "TIPF") == "F";
    const std::string cnp = text(rs, 0, "CNP");
    r.personKind = natural ? "PF" : "PJ";
    r.personalCode = natural ? cnp : kNoValue;
    r.registrationCode = natural ? kNoValue : cnp;

    for (size_t i = 0; i < rs.size(); ++i) {
        ReceiptLine line;
        line.name = text(rs, i, "GRUPA") + " - " + text(rs, i, "DENUM");
        line.code = text(rs, i, "CODCLAS");
        ReceiptAmounts& a = line.amounts;
        // CUR1 already adds the deposit to the current dues and PEN1 adds both kinds of increases,
        // so the receipt has four amount columns.
        a.curente = absoluteLei(rs.at(i, "CUR1"));
        a.restante = absoluteLei(rs.at(i, "RAM1"));
        a.majorari = absoluteLei(rs.at(i, "PEN1"));
        a.bonificatie = absoluteLei(rs.at(i, "RED1"));
        a.total = totalOf(a);
        r.totals.curente += a.curente;
        r.totals.restante += a.restante;
        r.totals.majorari += a.majorari;
        r.totals.bonificatie += a.bonificatie;
        r.lines.push_back(std::move(line));
    }
    // The grand total is computed from the summed parts, which equals the sum of the line totals.
    r.totals.total = totalOf(r.totals);

    r.validityNote = validityNoteSwitch(counters) == "DA";
    return r;
}

}  // namespace rarove::collect
