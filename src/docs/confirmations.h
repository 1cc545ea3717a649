// Debit confirmations: when another institution forwards a claim against a taxpayer (with a
// bordereau and a covering address), the office confirms its receipt. The register of
// confirmations (Confirm.dbf, "Confirmare Debite"), their own number counter CONFNR, the
// entry's checks and the printed confirmation (template ConfirmareD.rtf).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/notices.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db
namespace rarove::app {
class Settings;
}

namespace rarove::docs {

class HouseholdChooser;

inline constexpr std::string_view kConfirmationsCaption = "Confirmare Debite";
inline constexpr std::string_view kConfirmationsHeading =
    "Lista Confirmarilor de primire a debitelor";
inline constexpr std::string_view kConfirmationChooserCaption =
    "Adaugare Confirmare de primire debit";
inline constexpr std::string_view kConfirmationNumberCaption = "Stabileste numarul Confirmarii";

// One row of Confirm.dbf.
struct ConfirmationRow {
    std::int64_t IDCONF = 0, IDGOS = 0, NRCONF = 0;
    std::optional<Date> DATACONF;
    std::int64_t BORDNR = 0;
    std::optional<Date> BORDATA;
    std::string ROL, CODCL, NUMEDEST, ADRDEST, LOCDEST;
    std::int64_t ADRNR = 0;
    std::optional<Date> ADRDATA;
    std::int64_t SUMA = 0;
    std::string NATCL, NUMEP, ADRESA, SATUL;

    bool operator==(const ConfirmationRow&) const = default;
};

// The "Cautare dupa" fields: the exact roll number and the beginning of the name (letters
// compared without regard to case); blank parts do not filter.
struct ConfirmationFilter {
    std::string rol;
    std::string name;
};

// The register, ORDER BY DATACONF, NRCONF (then IDCONF), filtered.
std::vector<ConfirmationRow> listConfirmations(db::Database& db,
                                               const ConfirmationFilter& filter = {});
std::optional<ConfirmationRow> findConfirmation(db::Database& db, std::int64_t idconf);

// ---- the number counter (CONFNR, section Server) ----

// The next number, read without taking it.
std::int64_t peekConfirmationNumber(db::CounterFile& counters);
inline constexpr std::string_view kWrongConfirmationNumber = "Numar de Confirmare Debit incorect!";
inline constexpr std::string_view kConfirmationNumberControl = "Number";
// "&Memoreaza" of "Stabileste numarul Confirmarii": the typed number must be above 0.
void setConfirmationNumber(db::CounterFile& counters, std::string_view typed);

// ---- "Cod clasificare" ----

// One item per distinct (GRUPA, CODCLF, CODCLJ) of CODCL.dbf, by GRUPA:
// "<GRUPA>  >> PF >>  <CODCLF>", then "<GRUPA>  >> PJ >>  <CODCLJ>" when CODCLJ differs.
std::vector<std::string> confirmationCodeItems(db::Database& db);
// An item split at "  >> P": the nature (the group) and the code after the 12-character
// marker, trimmed.
struct CodeItem {
    std::string nature;
    std::string code;
};
CodeItem splitCodeItem(std::string_view item);

// ---- adding ----

// The chooser's fields in confirmation mode.
struct ConfirmationInput {
    std::string village;  // the village chosen
    std::string holder;   // the chooser's entry "<NUMEP> rol.<ROL>"
    Date date{};          // "din data" of the confirmation
    std::string bordereau = "0";
    Date bordereauDate{};
    std::string addressNumber = "0";
    Date addressDate{};
    std::string codeItem;
    std::string recipient;          // "Nume destinatar"
    std::string recipientLocality;  // "Localitate destinatar"
    std::string recipientAddress;   // "Adresa destinatar"
    std::string amount = "0";       // "Suma"
};

// Controls of the complaints (besides the chooser's village and holder).
inline constexpr std::string_view kAmountControl = "Amount";
inline constexpr std::string_view kBordereauControl = "Bordereau";
inline constexpr std::string_view kAddressNumberControl = "AddressNumber";
inline constexpr std::string_view kRecipientControl = "Recipient";

inline constexpr std::string_view kMissingAmount = "Mai trebuie si-o suma pe aici...";
inline constexpr std::string_view kWrongBordereau = "Numar borderou incorect!";
inline constexpr std::string_view kWrongAddressNumber = "Numar adresa inaintata incorect!";
inline constexpr std::string_view kMissingRecipient = "Lipseste Nume destinatar!";

// The checks of "Am ales", in order (a village, a holder, an amount of at least 1 leu, a
// bordereau number and an address number above 0, a recipient name once the sender texts
// are tidied and upper-cased, the holder found in the village). Throws app::Refusal.
struct CheckedConfirmation {
    std::int64_t IDGOS = 0;
    std::string ROL, NUMEP, ADRESA, SATUL;
    Date date{}, bordereauDate{}, addressDate{};
    std::int64_t bordereau = 0, addressNumber = 0, amount = 0;
    std::string recipient, recipientLocality, recipientAddress;  // tidied, upper case, cut
    CodeItem code;
};
CheckedConfirmation checkConfirmation(const HouseholdChooser& chooser,
                                      const ConfirmationInput& input);

// Adds a confirmation after the checks, in one unit of work: IDCONF and the number from
// CONFNR are taken only then, the household's fields copied from Gospodar.dbf, SUMA in
// whole lei. Returns (IDCONF, NRCONF).
std::pair<std::int64_t, std::int64_t> addConfirmation(db::Database& db, db::CounterFile& counters,
                                                      const HouseholdChooser& chooser,
                                                      const ConfirmationInput& input);

// ---- deleting ----

inline constexpr std::string_view kDeleteConfirmationTitle = "Stergere Confirmare";
inline constexpr std::string_view kOnlyLastConfirmation =
    "Nu puteti sterge decat ultima Confirmare !";
inline constexpr std::string_view kConfirmationGridControl = "Grid";
std::string deleteConfirmationQuestion(const ConfirmationRow& row);
// Deletes the confirmation when it is the last row of the whole register in its order
// (whatever a search shows); otherwise refuses kOnlyLastConfirmation. The counter keeps
// its value.
void deleteConfirmation(db::Database& db, std::int64_t idconf);

// ---- printing ----

inline constexpr std::string_view kConfirmationTemplate = "ConfirmareD.rtf";
inline constexpr std::string_view kConfirmationStem = "Confirm";
inline constexpr std::string_view kPrintConfirmationTitle =
    "Listare Confirmare de primire a debitelor";

// The 20 pairs of a confirmation, in the template's order.
Pairs confirmationPairs(const app::Settings& settings, const ConfirmationRow& row);

struct ConfirmationPrint {
    std::filesystem::path file;
    Pairs pairs;
};
// Prints the confirmation: a missing template is refused first (kPrintConfirmationTitle);
// the destination is `file` or the first free "Confirm<n>.rtf" of `outputFolder`; the body
// written once; opened through the file opener when `open`.
ConfirmationPrint printConfirmation(db::Database& db, const app::Settings& settings,
                                    std::int64_t idconf, const std::filesystem::path& outputFolder,
                                    const std::optional<std::filesystem::path>& file = {},
                                    bool open = true);

}  // namespace rarove::docs
