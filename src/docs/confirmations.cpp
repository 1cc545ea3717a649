/*
 * Keeps the register of debit confirmations in Confirm.dbf: reads and filters its rows, manages
 * the CONFNR number counter, builds the classification items from CODCL.dbf, checks and adds
 * entries, deletes only the last one and merges a row into the RTF template. kColumns fixes one
 * column order that rowOf reads by position and the INSERT binds by position, so the two must
 * change together. addConfirmation runs checkConfirmation before opening its unit of work and
 * takes counter values only after the household is found again. Printing fetches the row through
 * findConfirmation, builds its pairs with confirmationPairs and drives RtfMerge through source,
 * destination, start, pairs, body and finish in that order.
 */
#include "docs/confirmations.h"

#include <set>
#include <stdexcept>
#include <tuple>

#include "app/app_state.h"
#include "app/folder_files.h"
#include "app/refusal.h"
#include "app/settings.h"
#include "app/text.h"
#include "collect/amount_words.h"
#include "db/counters.h"
#include "db/database.h"
#include "docs/rtf_merge.h"
#include "docs/taxpayer_documents.h"
#include "register/numbers.h"

namespace rarove::docs {

namespace {

constexpr std::string_view kCounterSection = "Server";
constexpr std::string_view kNumberKey = "CONFNR";
constexpr std::string_view kSplitMarker = "  >> P";
// Must equal the length of the marker text built in confirmationCodeItems (2 spaces, ">>", space,
// "PF", space, ">>", 2 spaces); splitCodeItem skips this many characters from where kSplitMarker
// is found.
constexpr std::size_t kMarkerChars = 12;  // "  >> PF >>  "
// Length senderText cuts the recipient name and the recipient address to.
constexpr std::size_t kRecipientChars = 40;
constexpr std::size_t kLocalityChars = 32;  // LOCDEST CHAR(32)

// Eighteen columns; rowOf's indices and the eighteen placeholders of the INSERT in addConfirmation
// follow this order.
constexpr std::string_view kColumns =
    "IDCONF, IDGOS, NRCONF, DATACONF, BORDNR, BORDATA, ROL, CODCL, NUMEDEST, ADRDEST, LOCDEST, "
    "ADRNR, ADRDATA, SUMA, NATCL, NUMEP, ADRESA, SATUL";

// Maps by position, so `v` must hold at least the eighteen values in kColumns order.
ConfirmationRow rowOf(const std::vector<db::Value>& v) {
    using collect::dateFromValue;
    using collect::leiFromValue;
    using collect::textFromValue;
    ConfirmationRow r;
    r.IDCONF = leiFromValue(v[0]);
    r.IDGOS = leiFromValue(v[1]);
    r.NRCONF = leiFromValue(v[2]);
    r.DATACONF = dateFromValue(v[3]);
    r.BORDNR = leiFromValue(v[4]);
    r.BORDATA = dateFromValue(v[5]);
    r.ROL = textFromValue(v[6]);
    r.CODCL = textFromValue(v[7]);
    r.NUMEDEST = textFromValue(v[8]);
    r.ADRDEST = textFromValue(v[9]);
    r.LOCDEST = textFromValue(v[10]);
    r.ADRNR = leiFromValue(v[11]);
    r.ADRDATA = dateFromValue(v[12]);
    r.SUMA = leiFromValue(v[13]);
    r.NATCL = textFromValue(v[14]);
    r.NUMEP = textFromValue(v[15]);
    r.ADRESA = textFromValue(v[16]);
    r.SATUL = textFromValue(v[17]);
    return r;
}

std::vector<ConfirmationRow> allRows(db::Database& db) {
    std::vector<ConfirmationRow> rows;
    // This order is both the listing order and what deleteConfirmation treats as the last row.
    const auto rs = db.query("SELECT " + std::string(kColumns) +
                             " FROM \"Confirm.dbf\" ORDER BY DATACONF, NRCONF, IDCONF");
    for (const auto& v : rs.rows)
        rows.push_back(rowOf(v));
    return rows;
}

// The whole part of a typed number; 0 when blank or unreadable.
std::int64_t wholeOf(std::string_view typed) {
    // The fraction is dropped by integer division, so a typed 0.5 gives 0, which every caller then
    // refuses as not above 0.
    return reg::readScaled(typed).value_or(0) / reg::kScale;
}

std::string senderText(std::string_view typed, std::size_t chars) {
    // Trimming comes after the cut, so spaces left at the end of the cut text are removed too.
    return app::trim(app::firstCharacters(app::toUpperAscii(app::tidyName(typed)), chars));
}

std::string dateText(const std::optional<Date>& d) {
    return d ? collect::displayDate(*d) : std::string();
}

}  // namespace

std::vector<ConfirmationRow> listConfirmations(db::Database& db, const ConfirmationFilter& filter) {
    // The roll number is only trimmed and must match ROL exactly; the name is upper-cased and must
    // be a prefix of the upper-cased NUMEP.
    const std::string rol = app::trim(filter.rol);
    const std::string name = app::toUpperAscii(app::trim(filter.name));
    std::vector<ConfirmationRow> rows;
    // The whole register is read and the filter is applied in memory.
    for (auto& r : allRows(db)) {
        if (!rol.empty() && r.ROL != rol) continue;
        if (!name.empty() && !app::toUpperAscii(r.NUMEP).starts_with(name)) continue;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<ConfirmationRow> findConfirmation(db::Database& db, std::int64_t idconf) {
    const auto rs = db.query(
        "SELECT " + std::string(kColumns) + " FROM \"Confirm.dbf\" WHERE IDCONF = ?", {idconf});
    if (rs.empty()) return std::nullopt;
    return rowOf(rs.rows.front());
}

std::int64_t peekConfirmationNumber(db::CounterFile& counters) {
    // Reads without taking; an unreadable counter value shows as 0.
    return wholeOf(counters.peek(kCounterSection, kNumberKey));
}

void setConfirmationNumber(db::CounterFile& counters, std::string_view typed) {
    const std::int64_t n = wholeOf(typed);
    if (n <= 0)
        throw app::Refusal::hint(std::string(kWrongConfirmationNumber),
                                 std::string(kConfirmationNumberControl));
    // Stored as plain digits of the whole part, so a typed "7.9" stores "7".
    counters.set(kCounterSection, kNumberKey, std::to_string(n));
}

std::vector<std::string> confirmationCodeItems(db::Database& db) {
    std::vector<std::tuple<std::string, std::string, std::string>> groups;
    // `seen` drops repeated triples, while `groups` keeps the first-seen order of the sorted
    // query.
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    db.forEach("SELECT GRUPA, CODCLF, CODCLJ FROM \"CODCL.dbf\" ORDER BY GRUPA, CODCLF, CODCLJ", {},
               [&](const db::Row& r) {
                   auto key = std::make_tuple(collect::textFromValue(r.value(0)),
                                              collect::textFromValue(r.value(1)),
                                              collect::textFromValue(r.value(2)));
                   if (seen.insert(key).second) groups.push_back(std::move(key));
               });
    std::vector<std::string> items;
    for (const auto& [group, natural, legal] : groups) {
        // The PF item always appears; a triple such as ("A", "1", "1") gives this single item,
        // because the PJ item is added only when CODCLJ differs.
        items.push_back(group + "  >> PF >>  " + natural);
        if (legal != natural) items.push_back(group + "  >> PJ >>  " + legal);
    }
    return items;
}

CodeItem splitCodeItem(std::string_view item) {
    const auto at = item.find(kSplitMarker);
    // Without the marker the whole item becomes the nature and the code is empty.
    if (at == std::string_view::npos) return {std::string(item), std::string()};
    // Guards a marker too close to the end, where substr would throw; the code is then empty.
    const auto rest = at + kMarkerChars <= item.size() ? item.substr(at + kMarkerChars) : "";
    return {std::string(item.substr(0, at)), app::trim(rest)};
}

CheckedConfirmation checkConfirmation(const HouseholdChooser& chooser,
                                      const ConfirmationInput& in) {
    auto hint = [](std::string_view message, std::string_view control) {
        return app::Refusal::hint(std::string(message), std::string(control));
    };
    // The checks throw at the first failure, in this order, so only one complaint is shown at a
    // time.
    if (app::trim(in.village).empty()) throw hint(kChooseVillage, kChooserVillageControl);
    if (app::trim(in.holder).empty()) throw hint(kChooseHolder, kChooserHolderControl);
    CheckedConfirmation c;
    // An amount under 1 leu would be stored as 0: it counts as none.
    c.amount = wholeOf(in.amount);
    if (c.amount <= 0) throw hint(kMissingAmount, kAmountControl);
    c.bordereau = wholeOf(in.bordereau);
    if (c.bordereau <= 0) throw hint(kWrongBordereau, kBordereauControl);
    c.addressNumber = wholeOf(in.addressNumber);
    if (c.addressNumber <= 0) throw hint(kWrongAddressNumber, kAddressNumberControl);
    c.recipient = senderText(in.recipient, kRecipientChars);
    c.recipientLocality = senderText(in.recipientLocality, kLocalityChars);
    c.recipientAddress = senderText(in.recipientAddress, kRecipientChars);
    // Checked after tidying, so a name that tidies to nothing counts as missing; the locality and
    // the address may stay empty.
    if (c.recipient.empty()) throw hint(kMissingRecipient, kRecipientControl);
    c.code = splitCodeItem(in.codeItem);
    // Only IDGOS is taken from the chooser's entry; the household's other fields are read again
    // when the row is added.
    const ChooserEntry& e = chooser.choose(in.village, in.holder);
    c.IDGOS = e.IDGOS;
    c.date = in.date;
    c.bordereauDate = in.bordereauDate;
    c.addressDate = in.addressDate;
    return c;
}

std::pair<std::int64_t, std::int64_t> addConfirmation(db::Database& db, db::CounterFile& counters,
                                                      const HouseholdChooser& chooser,
                                                      const ConfirmationInput& input) {
    // The checks run before the unit of work, so a refused entry takes no counter values.
    CheckedConfirmation c = checkConfirmation(chooser, input);
    std::int64_t id = 0, number = 0;
    db.transaction([&] {
        // The household's fields as they stand now.
        const auto h = db.query(
            "SELECT ROL, NUMEP, ADRESA, SATUL FROM \"Gospodar.dbf\" WHERE IDGOS = ?", {c.IDGOS});
        // The household may have been removed since it was chosen.
        if (h.empty())
            throw app::Refusal::hint(std::string(kNoSuchHolder),
                                     std::string(kChooserHolderControl));
        // Both counters are taken only once the household is known to exist.
        id = std::stoll(counters.allocate(kCounterSection, "IDCONF"));
        number = wholeOf(counters.allocate(kCounterSection, kNumberKey));
        const auto& v = h.rows.front();
        // v[0] to v[3] are ROL, NUMEP, ADRESA and SATUL, in the order of the household query
        // above.
        db.execute("INSERT INTO \"Confirm.dbf\" (" + std::string(kColumns) +
                       ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, c.IDGOS, number, collect::isoDate(c.date), c.bordereau,
                    collect::isoDate(c.bordereauDate), v[0], c.code.code, c.recipient,
                    c.recipientAddress, c.recipientLocality, c.addressNumber,
                    collect::isoDate(c.addressDate), c.amount, c.code.nature, v[1], v[2], v[3]});
    });
    return {id, number};
}

std::string deleteConfirmationQuestion(const ConfirmationRow& row) {
    return "Doriti sa stergeti Confirmarea nr." + std::to_string(row.NRCONF) + " / " +
           dateText(row.DATACONF) + " ?";
}

void deleteConfirmation(db::Database& db, std::int64_t idconf) {
    db.transaction([&] {
        // Compares with the last row of the whole ordered register, not of any filtered list; an
        // empty register is refused as well.
        const auto rows = allRows(db);
        if (rows.empty() || rows.back().IDCONF != idconf)
            throw app::Refusal(app::RefusalKind::Error, std::string(kDeleteConfirmationTitle),
                               std::string(kOnlyLastConfirmation),
                               std::string(kConfirmationGridControl));
        // CONFNR is not lowered, so the deleted number is not given out again.
        db.execute("DELETE FROM \"Confirm.dbf\" WHERE IDCONF = ?", {idconf});
    });
}

Pairs confirmationPairs(const app::Settings& settings, const ConfirmationRow& r) {
    // One text serves both [SUMA] and the amount in words, so the two always agree.
    const std::string amount = std::to_string(r.SUMA);
    return {
        {"[JUDET]", settings.text("JudetulLab")},
        {"[LOCALITATEA]", settings.text("LocalitateaLab")},
        {"[CF]", settings.text("CUILab")},
        {"[NRCONF]", std::to_string(r.NRCONF)},
        {"[DATACONF]", dateText(r.DATACONF)},
        {"[BORDNR]", std::to_string(r.BORDNR)},
        {"[BORDATA]", dateText(r.BORDATA)},
        {"[CODCL]", r.CODCL},
        {"[NUMEDEST]", r.NUMEDEST},
        {"[ADRDEST]", r.ADRDEST},
        {"[LOCDEST]", r.LOCDEST},
        {"[ROL]", r.ROL},
        {"[NUMEP]", r.NUMEP},
        {"[ADRESA]", r.ADRESA},
        {"[SATUL]", r.SATUL},
        {"[SUMA]", amount},
        {"[SUMATEXT]", collect::SumaInLitere(amount)},
        {"[ADRNR]", std::to_string(r.ADRNR)},
        {"[ADRDATA]", dateText(r.ADRDATA)},
        {"[NATCL]", r.NATCL},
    };
}

ConfirmationPrint printConfirmation(db::Database& db, const app::Settings& settings,
                                    std::int64_t idconf, const std::filesystem::path& outputFolder,
                                    const std::optional<std::filesystem::path>& file, bool open) {
    // The template is looked for in the data folder, and its absence is refused before the row is
    // looked up.
    const auto templateFile = app::findInFolder(db.dataFolder(), kConfirmationTemplate);
    if (!templateFile)
        throw app::Refusal(app::RefusalKind::Error, std::string(kPrintConfirmationTitle),
                           "Fisierul \\DATA\\" + std::string(kConfirmationTemplate) +
                               " nu exista!" + std::string(app::kLineBreak) +
                               std::string(kUpdateProgram),
                           "");
    const auto row = findConfirmation(db, idconf);
    // An unknown id throws std::invalid_argument rather than an app::Refusal.
    if (!row) throw std::invalid_argument("no confirmation " + std::to_string(idconf));
    ConfirmationPrint result;
    RtfMerge merge;
    merge.setSource(*templateFile);
    // An explicit file wins; otherwise the merge picks a name from kConfirmationStem in the output
    // folder.
    if (file)
        merge.setDestination(*file);
    else
        merge.chooseDestination(outputFolder, kConfirmationStem);
    result.pairs = confirmationPairs(settings, *row);
    merge.start();
    for (const auto& [key, value] : result.pairs)
        merge.addPair(key, value);
    // The template body is written once, for this single confirmation.
    merge.writeBody(1);
    merge.finish();
    // Read after finish so the result holds the path actually written.
    result.file = merge.destination();
    if (open) merge.open();
    return result;
}

}  // namespace rarove::docs
