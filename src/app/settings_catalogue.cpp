/*
 * Builds the fixed list of settings rows, page by page, with the caption and default value of
 * each, and looks rows up in it; it also holds the default values of the DA/NU switches.
 * buildCatalogue runs the page builders in a fixed order on one Catalogue, which appends rows in
 * call order and then hands them all over by move. settingsCatalogue keeps that list in a
 * function-local static, so every later call shares one copy. findSetting scans it in order,
 * matching form and name without regard to case. Row names are built from prefixes, zone letters
 * and numbers, so the loop order fixes the row order.
 */
#include "app/settings_catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace rarove::app {

namespace {

const char* const kForm = "FORM4";
const char* const kHeavy = "FR12";
const char* const kCombinations = "FRCOMB";

class Catalogue {
public:
    // form and page are turned into the std::string fields of SettingDef; rows keep the order of
    // the add calls.
    void add(const char* form, std::string name, const char* page, std::string caption,
             std::string value) {
        rows_.push_back({form, std::move(name), page, std::move(caption), std::move(value)});
    }
    // Moves the collected rows out, leaving rows_ moved-from; call it once, after the last add.
    std::vector<SettingDef> take() { return std::move(rows_); }

private:
    std::vector<SettingDef> rows_;
};

// Indexed by z from 0 to 4 for the extra-urban grid, and walked letter by letter for the urban
// yards.
const std::string kZonesAtoE = "ABCDE";
const std::string kZonesAtoD = "ABCD";

// Extra-urban land, lei per ha: rows are the land categories, columns the zones A to E.
void addExtraUrbanLand(Catalogue& c) {
    const std::array<const char*, 11> captions = {
        "Teren arabil",
        "Pasuni - fanete",
        "Vie pe rod",
        "Vie pana la intrarea pe rod",
        "Livada pe rod",
        "Livada pana la intrarea pe rod",
        "Fond forestier sau alt teren\ncu vegetatie forestiera",
        "Teren de constructii",
        "Teren neproductiv",
        "Teren cu apa, fara amenajari piscicole",
        "Teren cu cu amenajari piscicole",
    };
    // Built-in levels; the categories not listed start at 0.
    const std::array<std::array<int, 5>, 11> levels = {{
        {40, 37, 35, 30, 30},
        {22, 20, 18, 14, 14},
        {44, 42, 40, 34, 34},
        {0, 0, 0, 0, 0},
        {44, 42, 40, 34, 34},
        {0, 0, 0, 0, 0},
        {13, 11, 9, 6, 6},
        {24, 22, 20, 16, 16},
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
    }};
    // Gives 11 × 5 = 55 rows; for example n = 2, z = 1 yields "EC2ZB", captioned "Pasuni -
    // fanete", with default "20".
    for (int n = 1; n <= 11; ++n) {
        for (int z = 0; z < 5; ++z) {
            c.add(kForm, "EC" + std::to_string(n) + "Z" + kZonesAtoE[z], "Pag1", captions[n - 1],
                  std::to_string(levels[n - 1][z]));
        }
    }
    c.add(kForm, "ERED", "Pag1", "", "7");
}

// Building levels by zone A to D and rank index 0 to 5: <prefix><zone>R<rank>.
void addZoneRankGrid(Catalogue& c, const std::string& prefix, const char* page,
                     const std::string& caption) {
    // Gives 4 × 6 = 24 rows per prefix, all with one caption and default "0"; prefix "ICZ", zone
    // 'B', rank 3 yields "ICZBR3".
    for (char zone : kZonesAtoD) {
        for (int rank = 0; rank <= 5; ++rank) {
            c.add(kForm, prefix + zone + "R" + std::to_string(rank), page, caption, "0");
        }
    }
}

void addBuildings(Catalogue& c) {
    // Pag2 gets two grids of 24 building rows, under prefixes that differ only by the "2".
    addZoneRankGrid(c, "ICZ", "Pag2",
                    "1. Cladiri cu cadre din beton armat sau cu pereti exteriori din caramida "
                    "arsa sau");
    addZoneRankGrid(c, "IC2Z", "Pag2",
                    "2. Cladiri cu pereti exteriori din lemn, din piatra naturala, caramida "
                    "nearsa, valatuci");
    c.add(kForm, "ICRED", "Pag2", "", "7");
    c.add(kForm, "NumericEdit1", "Pag2", "", "1");
    c.add(kForm, "CoefPJ3", "Pag2", "Cota impozitare pers.juridice, cladiri neevaluate de 3 ani",
          "5");
}

void addAnnexes(Catalogue& c) {
    // The annex names start with "IA" like the urban-land rows, but they carry "Z" and "R" after
    // the digit ("IA1ZAR0"), so they never equal an "IA<category><zone>" name such as "IA11".
    addZoneRankGrid(c, "IA1Z", "Pag3",
                    "1. Cladiri anexe cu cadre din beton armat sau cu pereti exteriori din "
                    "caramida arsa");
    addZoneRankGrid(c, "IA2Z", "Pag3",
                    "2. Cladiri anexe cu pereti exteriori din lemn, din piatra naturala, "
                    "caramida nearsa");
    c.add(kForm, "IARED", "Pag3", "", "7");
    c.add(kForm, "NumericEdit2", "Pag3", "", "1");
}

// Urban land: yards by zone letter, then IA<category><zone number 1..5>.
void addUrbanLand(Catalogue& c) {
    // Five yard rows, "ICCA" to "ICCE", come before the category grid on Pag4.
    for (char zone : kZonesAtoE)
        c.add(kForm, std::string("ICC") + zone, "Pag4", "", "0");
    const std::array<const char*, 8> captions = {"Teren arabil", "Pasune",      "Faneata",
                                                 "Vie",          "Livada",      "Neproductiv",
                                                 "Padure",       "Teren cu ape"};
    for (int category = 1; category <= 8; ++category) {
        for (int zone = 1; zone <= 5; ++zone) {
            // Gives 8 × 5 = 40 rows; category 3, zone 2 yields "IA32", captioned "Faneata".
            c.add(kForm, "IA" + std::to_string(category) + std::to_string(zone), "Pag4",
                  captions[category - 1], "0");
        }
    }
    c.add(kForm, "IIRED", "Pag4", "", "7");
}

// Cylinder-capacity band of AUTO<n>: AUTO23 down to AUTO18 cover up to 1200 cm3,
// AUTO1 to AUTO9 the bands of 200 cm3 from 1201 to 3000, AUTO10 above 3000.
std::string carCaption(int n) {
    switch (n) {
        case 23:
            return "cap. cil. pana in 200";
        case 22:
            return "cap. cil.   201 -   400";
        case 21:
            return "cap. cil.   401 -   600";
        case 20:
            return "cap. cil.   601 -   800";
        case 19:
            return "cap. cil.   801 - 1000";
        case 18:
            return "cap. cil. 1001 - 1200";
        case 10:
            return "cap. cil. peste  3000";
        default:
            break;
    }
    // Reached for n from 1 to 9. For example, n = 1 gives "1201 - 1400" and n = 9 gives 1201 + 8 ×
    // 200 = 2801, so "2801 - 3000". A caller must not pass 11 to 17, which vehicleCaption handles
    // itself.
    const int from = 1201 + (n - 1) * 200;
    return "cap. cil. " + std::to_string(from) + " - " + std::to_string(from + 199);
}

// Numbers 11 to 17 have fixed captions here; every other number goes to carCaption, which covers
// 10 and 18 to 23 by its own switch.
std::string vehicleCaption(int n) {
    switch (n) {
        case 11:
            return "";  // other vehicles up to 12 t and domestic off-road cars
        case 12:
            return "Autobuze, autocare, microbuze";
        case 13:
            return "Tractoare inmatriculate";
        case 14:
            return "pana la 1 tona inclusiv";
        case 15:
            return "peste 1 tona - pana la 3 tone";
        case 16:
            return "peste 3 tone - pana la 5 tone";
        case 17:
            return "peste 5 tone";
        default:
            return carCaption(n);
    }
}

void addVehicles(Catalogue& c) {
    // The rows follow the numbers AUTO1 to AUTO23, not the order of the cylinder-capacity bands.
    for (int n = 1; n <= 23; ++n) {
        c.add(kForm, "AUTO" + std::to_string(n), "Pag5", vehicleCaption(n), "0");
    }
    c.add(kForm, "NumericEdit3", "Pag5", "", "7");
}

void addPastureAndFees(Catalogue& c) {
    const std::array<const char*, 4> animals = {
        "Bovine si cabaline adulte", "Bovine si cabaline tineret", "Ovine si caprine adulte",
        "Ovine si caprine tineret"};
    for (int n = 1; n <= 4; ++n) {
        c.add(kForm, "PAS" + std::to_string(n), "Pag6", animals[n - 1], "0");
    }
    const std::array<const char*, 6> fees = {"Taxa pentru concesionari  ( lei / mp )",
                                             "Iluminat  ( lei / u.m.)",
                                             "Apa potabila  ( lei / u.m.)",
                                             "Taxa PSI",
                                             "Taxa pentru paza",
                                             "Taxa pe vehicule lente"};
    for (int n = 1; n <= 6; ++n) {
        c.add(kForm, "Alte" + std::to_string(n), "Pag7", fees[n - 1], "0");
    }
}

// Heavy vehicles live on their own panels, under their own FORMA.
void addHeavyVehicles(Catalogue& c) {
    // Gives 15 × 2 = 30 rows, from "G1A" to "G15B", under FR12, then 24 × 2 = 48 "GC" rows under
    // FRCOMB. These are the only rows whose form is not FORM4, so a lookup for them must pass that
    // form.
    for (int n = 1; n <= 15; ++n) {
        for (const char* column : {"A", "B"}) {
            c.add(kHeavy, "G" + std::to_string(n) + column, "Pag8", "", "0");
        }
    }
    for (int n = 1; n <= 24; ++n) {
        for (const char* column : {"A", "B"}) {
            c.add(kCombinations, "GC" + std::to_string(n) + column, "Pag9", "", "0");
        }
    }
}

void addWaterVehicles(Catalogue& c) {
    // Lines 6 to 9 are the power bands of tugs and pushers, 11 to 13 the capacity bands
    // of barges; only the first and last band of each group have a caption of their own.
    const std::array<const char*, 13> captions = {
        "1. Luntre, barci fara motor, scutere de apa, folosite\npentru uz si agrement personal",
        "2. Barci fara motor, folosite in alte scopuri",
        "3. Barci cu motor",
        "4. Nave de sport si agrement",
        "5. Scutere de apa",
        "a) Pana la 500 CP inclusiv",
        "",
        "",
        "d) Peste 4.000 CP",
        "7. Vapoare - pt.fiecare tdw sau fractiune din acesta",
        "a) Cu cap.de incarcare pana la 1.500 t inclusiv",
        "",
        "c) Cu capacitate de incarcare de peste 3.000 tone",
    };
    // APA1 to APA13 take their captions by position, so the empty entries leave those bands
    // without a caption.
    for (int n = 1; n <= 13; ++n) {
        c.add(kForm, "APA" + std::to_string(n), "Pag10", captions[n - 1], "0");
    }
}

std::vector<SettingDef> buildCatalogue() {
    // The order of the calls below sets the order of the rows: PGen, then PdefZ, then Pag1 to
    // Pag10.
    Catalogue c;
    // Identity of the municipality, printed on documents.
    for (const char* name :
         {"PrimariaLab", "JudetulLab", "PrimarLab", "ContabilLab", "LocalitateaLab", "CUILab"}) {
        c.add(kForm, name, "PGen", "", "");
    }
    // Zone and rank preselected for a new locality.
    c.add(kForm, "ComboBox2", "PdefZ", "", "A");
    c.add(kForm, "ComboBox3", "PdefZ", "", "IV");
    addExtraUrbanLand(c);
    addBuildings(c);
    addAnnexes(c);
    addUrbanLand(c);
    addVehicles(c);
    addPastureAndFees(c);
    addHeavyVehicles(c);
    addWaterVehicles(c);
    return c.take();
}

// The size check comes first, so std::equal never reads past the end of b. Casting to unsigned
// char keeps std::toupper defined for bytes above 127.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

const std::vector<SettingDef>& settingsCatalogue() {
    // Built on first use and never changed afterwards; C++11 makes this initialisation
    // thread-safe, and the returned reference stays valid for the rest of the program.
    static const std::vector<SettingDef> rows = buildCatalogue();
    return rows;
}

// Scans in catalogue order and returns the first row that matches, as a pointer into the static
// list. An unknown or empty form or name yields nullptr.
const SettingDef* findSetting(std::string_view form, std::string_view name) {
    for (const SettingDef& s : settingsCatalogue()) {
        if (equalNoCase(s.form, form) && equalNoCase(s.name, name)) return &s;
    }
    return nullptr;
}

const std::vector<SwitchDef>& iniSwitches() {
    // Each entry is a section, a key and the value that stands when the key is absent; PE_VERSO
    // alone defaults to "DA".
    static const std::vector<SwitchDef> switches = {
        {"Server", "PREVIEWL", "NU"},           // preview receipts before printing
        {"Server", "BONIF50", "NU"},            // early-payment reduction under 50 lei too
        {"Server", "FARAMAJORARI", "NU"},       // per-household "Fara majorari" mark in use
        {"Server", "ADMINBLOCAT", "NU"},        // declaration pages cannot be saved
        {"Server", "REDUCERE_JURIDICE", "NU"},  // early-payment reduction for legal persons
        {"Server", "PE_VERSO", "DA"},           // validity note printed on receipts
    };
    return switches;
}

}  // namespace rarove::app
