/*
 * Builds the household chooser and writes one of three per-taxpayer RTF documents from a template.
 * HouseholdChooser::load reads every Gospodar row once. After that, entries and choose only filter
 * that in-memory list, so a chooser shows the table as it was when loaded. A chosen ChooserEntry
 * feeds taxpayerPairs, and generateTaxpayerDocument hands those bracketed keys to RtfMerge to
 * replace in the template named by the document's TaxpayerDocumentInfo.
 */
#include "docs/taxpayer_documents.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/folder_files.h"
#include "app/refusal.h"
#include "app/settings.h"
#include "app/table_lookups.h"
#include "app/text.h"
#include "db/database.h"

namespace rarove::docs {

namespace {

// taxpayerDocumentInfo indexes this table by TaxpayerDocument's value, so the rows must stay in
// the enum's order: Certificate, Address, Annex. The last column is what upper-cased command-line
// names are compared against.
const TaxpayerDocumentInfo kDocuments[] = {
    {TaxpayerDocument::Certificate, "Certificat Fiscal", "Certificat Fiscal", "CFisc.rtf",
     "CERTIFICAT"},
    {TaxpayerDocument::Address, "Adresa de infiintare poprire", "Adresa infiintare poprire",
     "AIP.rtf", "ADRESA"},
    {TaxpayerDocument::Annex, "Aferent adresei de infiintare poprire",
     "Aferent adresa infiintare poprire", "Aferent.rtf", "AFERENT"},
};

}  // namespace

// ---- chooser ----

HouseholdChooser HouseholdChooser::load(db::Database& db) {
    HouseholdChooser c;
    // Villages come from a separate distinct-value lookup on the same table, not from the entries
    // read below.
    c.villages_ = app::distinctValues(db, db::Folder::Data, "Gospodar.dbf", "SATUL");
    db.forEach("SELECT IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA FROM Gospodar", {},
               [&](const db::Row& r) {
                   ChooserEntry e;
                   e.IDGOS = collect::leiFromValue(r.value(0));
                   e.SATUL = collect::textFromValue(r.value(1));
                   e.ROL = collect::textFromValue(r.value(2));
                   e.NUMEP = collect::textFromValue(r.value(3));
                   e.CNP = collect::textFromValue(r.value(4));
                   e.ADRESA = collect::textFromValue(r.value(5));
                   // The display text is also the key that choose matches on. For example, NUMEP
                   // "POP ION" with ROL "12" gives "POP ION rol.12".
                   e.text = e.NUMEP + " rol." + e.ROL;
                   c.entries_.push_back(std::move(e));
               });
    // The sort is stable, so entries with the same village and text keep the query's order, and
    // choose then returns the earlier one.
    std::stable_sort(c.entries_.begin(), c.entries_.end(),
                     [](const ChooserEntry& a, const ChooserEntry& b) {
                         if (a.SATUL != b.SATUL) return a.SATUL < b.SATUL;
                         return a.text < b.text;
                     });
    return c;
}

// Returns pointers into entries_, which stay valid only while this chooser is alive and not
// reassigned. A village with no entries gives an empty list.
std::vector<const ChooserEntry*> HouseholdChooser::entries(std::string_view village) const {
    std::vector<const ChooserEntry*> list;
    for (const auto& e : entries_)
        if (e.SATUL == village) list.push_back(&e);
    return list;
}

const ChooserEntry& HouseholdChooser::choose(std::string_view village,
                                             std::string_view holder) const {
    // A blank village is refused before the holder is checked, so an entry whose SATUL is blank
    // can never be chosen.
    if (app::trim(village).empty())
        throw app::Refusal::hint(std::string(kChooseVillage), std::string(kChooserVillageControl));
    if (app::trim(holder).empty())
        throw app::Refusal::hint(std::string(kChooseHolder), std::string(kChooserHolderControl));
    // Both fields must match exactly and untrimmed; the first hit in sorted order wins.
    for (const auto& e : entries_)
        if (e.SATUL == village && e.text == holder) return e;
    throw app::Refusal::hint(std::string(kNoSuchHolder), std::string(kChooserHolderControl));
}

// ---- documents ----

const TaxpayerDocumentInfo& taxpayerDocumentInfo(TaxpayerDocument document) {
    // There is no bounds check: this relies on the enum value being 0, 1 or 2 and on the order of
    // kDocuments.
    return kDocuments[static_cast<int>(document)];
}

std::optional<TaxpayerDocument> taxpayerDocumentNamed(std::string_view name) {
    // Case-insensitive for ASCII only: "aferent" finds Annex, and an unknown name gives nullopt.
    const auto wanted = app::toUpperAscii(name);
    for (const auto& d : kDocuments)
        if (d.name == wanted) return d.document;
    return std::nullopt;
}

std::string_view formOfAddress(std::string_view cnp) {
    const auto code = app::trim(cnp);
    // Anything other than exactly 13 digits after trimming, such as a company code or an empty
    // string, is not personal and falls through to "domnul".
    const bool personal = code.size() == 13 && std::all_of(code.begin(), code.end(), [](char c) {
                              return c >= '0' && c <= '9';
                          });
    // For example, " 2000000000000 " trims to 13 digits starting with 2 and gives "doamna", while
    // "1000000000000" gives "domnul".
    if (personal && (code[0] == '2' || code[0] == '4' || code[0] == '6' || code[0] == '8'))
        return "doamna";
    return "domnul";
}

// The keys are the bracketed placeholders replaced in the templates. The form of address is
// derived from the CNP, not read from a column.
Pairs taxpayerPairs(const Identity& identity, const ChooserEntry& h) {
    return {
        {"[JUDET]", identity.county},
        {"[PRIMARIA]", identity.municipality},
        {"[PRIMAR]", identity.mayor},
        {"[CUI]", identity.fiscalCode},
        {"[ROL]", h.ROL},
        {"[DL]", std::string(formOfAddress(h.CNP))},
        {"[NUMEP]", h.NUMEP},
        {"[ADRESA]", h.ADRESA},
        {"[CNP]", h.CNP},
    };
}

TaxpayerDocumentResult generateTaxpayerDocument(db::Database& db, const app::Settings& settings,
                                                TaxpayerDocument document,
                                                const ChooserEntry& household,
                                                const std::filesystem::path& outputFolder,
                                                const std::optional<std::filesystem::path>& file,
                                                bool open) {
    const auto& info = taxpayerDocumentInfo(document);
    // The template is looked up first, so a missing one throws before any destination is chosen or
    // written.
    const auto templateFile = app::findInFolder(db.dataFolder(), info.templateFile);
    if (!templateFile)
        throw app::Refusal(
            app::RefusalKind::Error, std::string(kMissingModelTitle),
            "Modelul " + (db.dataFolder() / std::string(info.templateFile)).string() +
                " nu exista!" + std::string(app::kLineBreak) + std::string(kUpdateProgram),
            "");
    TaxpayerDocumentResult result;
    // Kept in the result so callers can see exactly what was substituted.
    result.pairs = taxpayerPairs(Identity::from(settings), household);
    RtfMerge merge;
    merge.setSource(*templateFile);
    // An explicit file wins. Otherwise RtfMerge picks a name under the "Cert" stem in
    // outputFolder, which all three documents share.
    if (file)
        merge.setDestination(*file);
    else
        merge.chooseDestination(outputFolder, kTaxpayerStem);
    // Pairs are added after start and before writeBody, and the destination is read only after
    // finish.
    merge.start();
    for (const auto& [key, value] : result.pairs)
        merge.addPair(key, value);
    merge.writeBody(1);
    merge.finish();
    result.file = merge.destination();
    // Opened last, after the path has been recorded; when open is false the result is returned
    // without opening anything.
    if (open) merge.open();
    return result;
}

}  // namespace rarove::docs
