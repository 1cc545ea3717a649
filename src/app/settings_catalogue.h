// The settings of the administration form: every row of Ini.dbf with its page, the
// caption shown beside the field and the value a new settings table is created with;
// and the DA/NU switches kept in Rarove.ini.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rarove::app {

struct SettingDef {
    std::string form;          // FORMA: "FORM4", "FR12" (heavy vehicles), "FRCOMB" (combinations)
    std::string name;          // NUME
    std::string page;          // "PGen", "PdefZ", "Pag1" ... "Pag10"
    std::string caption;       // shown beside the field; "" where the field has no own caption.
                               // A caption of two lines has them separated by '\n'.
    std::string defaultValue;  // VALOARE of a new settings table
};

// Every row of a new Ini.dbf, page by page: "PGen", "PdefZ", "Pag1" ... "Pag10".
const std::vector<SettingDef>& settingsCatalogue();

// The setting of that form and name (names compared without regard to case), or nullptr.
const SettingDef* findSetting(std::string_view form, std::string_view name);

// A switch of Rarove.ini holding "DA" or "NU".
struct SwitchDef {
    std::string section, key, defaultValue;
};

// PREVIEWL, BONIF50, FARAMAJORARI, ADMINBLOCAT, REDUCERE_JURIDICE and the receipt's
// PE_VERSO, each with the value that stands when the key is missing or empty.
const std::vector<SwitchDef>& iniSwitches();

}  // namespace rarove::app
