// Documents about one taxpayer: the fiscal certificate, the garnishment address and its
// annex. The taxpayer is picked with the household chooser ("Alegeti un ROL": a village,
// then an entry "<NUMEP> rol.<ROL>" of that village); the documents carry the office's and
// the taxpayer's identification, the rest of their text is in the template. All three
// are written under the output stem "Cert".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/notices.h"

namespace rarove::db {
class Database;
}
namespace rarove::app {
class Settings;
}

namespace rarove::docs {

// ---- the household chooser ----

struct ChooserEntry {
    std::int64_t IDGOS = 0;
    std::string SATUL, ROL, NUMEP, CNP, ADRESA;
    std::string text;  // NUMEP + " rol." + ROL, as listed
};

// Controls the chooser's complaints point at.
inline constexpr std::string_view kChooserVillageControl = "Village";
inline constexpr std::string_view kChooserHolderControl = "Holder";

inline constexpr std::string_view kChooserHeading = "Alegeti un ROL";
inline constexpr std::string_view kChooseVillage = "Nu ati ales Localitatea!";
inline constexpr std::string_view kChooseHolder = "Nu ati ales Titularul!";
inline constexpr std::string_view kNoSuchHolder = "Nu exista Titularul in satul ales!";

class HouseholdChooser {
public:
    // Reads every household once: the villages (distinct non-empty SATUL, ascending) and
    // the entries ordered by village, then by their text, ties in file order.
    static HouseholdChooser load(db::Database& db);

    const std::vector<std::string>& villages() const { return villages_; }
    // The entries of a village, in order.
    std::vector<const ChooserEntry*> entries(std::string_view village) const;
    // "Am ales": a village, a holder, then the first entry of that village with that text.
    // Throws app::Refusal (hint) in that order.
    const ChooserEntry& choose(std::string_view village, std::string_view holder) const;

private:
    std::vector<std::string> villages_;
    std::vector<ChooserEntry> entries_;
};

// ---- the documents ----

enum class TaxpayerDocument { Certificate, Address, Annex };

struct TaxpayerDocumentInfo {
    TaxpayerDocument document;
    std::string_view menuEntry;       // "Certificat Fiscal", ...
    std::string_view chooserCaption;  // the chooser's caption
    std::string_view templateFile;    // in the data folder
    std::string_view name;            // on the command line (CERTIFICAT, ADRESA, AFERENT)
};
const TaxpayerDocumentInfo& taxpayerDocumentInfo(TaxpayerDocument document);
std::optional<TaxpayerDocument> taxpayerDocumentNamed(std::string_view name);

inline constexpr std::string_view kTaxpayerStem = "Cert";
inline constexpr std::string_view kMissingModelTitle = "Fisier lipsa";

// "doamna" for a 13-digit personal code whose first digit is 2, 4, 6 or 8 (a woman);
// "domnul" for anything else (a man, a company's fiscal code, no code).
std::string_view formOfAddress(std::string_view cnp);

Pairs taxpayerPairs(const Identity& identity, const ChooserEntry& household);

struct TaxpayerDocumentResult {
    std::filesystem::path file;
    Pairs pairs;
};

// Writes the document for the chosen household: into `file` when given, else under the
// stem "Cert" in `outputFolder`. A missing template is refused ("Fisier lipsa") before
// anything is written. Opens the document through the file opener when `open`.
TaxpayerDocumentResult generateTaxpayerDocument(
    db::Database& db, const app::Settings& settings, TaxpayerDocument document,
    const ChooserEntry& household, const std::filesystem::path& outputFolder,
    const std::optional<std::filesystem::path>& file = {}, bool open = true);

}  // namespace rarove::docs
