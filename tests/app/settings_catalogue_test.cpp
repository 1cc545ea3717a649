/*
 * Checks the settings catalogue as a whole: its row count, the order and size of its page blocks
 * and the form each page belongs to. It also checks that every (form, name) key is unique
 * regardless of the name's case and fits the field widths of Ini.dbf. Chosen defaults and captions
 * are looked up through findSetting, which Pag1 entries carry non-zero defaults is counted, and
 * the counter-file switches are checked with their defaults.
 */
#include "app/settings_catalogue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/schema.h"

namespace rarove::app {
namespace {

// Converts through unsigned char because std::toupper is undefined for negative char values; used
// to compare names and sections without regard to case.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Page by page, each page in one block, with the number of keys its naming rules give.
TEST(SettingsCatalogue, ThreeHundredThirtySixRowsPageByPage) {
    // Pages are listed in catalogue order; the counts add up to the total:
    // 6+2+56+51+50+46+24+4+6+30+48+13 = 336.
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"PGen", 6},  {"PdefZ", 2}, {"Pag1", 56}, {"Pag2", 51}, {"Pag3", 50}, {"Pag4", 46},
        {"Pag5", 24}, {"Pag6", 4},  {"Pag7", 6},  {"Pag8", 30}, {"Pag9", 48}, {"Pag10", 13},
    };
    const auto& rows = settingsCatalogue();
    EXPECT_EQ(rows.size(), 336u);

    std::vector<std::pair<std::string, size_t>> pages;
    for (const SettingDef& s : rows) {
        // A new pair starts only when the page changes, so a page split into two separate blocks
        // appears twice in pages and fails the comparison.
        if (pages.empty() || pages.back().first != s.page) pages.push_back({s.page, 0});
        ++pages.back().second;
        // Pag8 rows belong to FR12, Pag9 rows to FRCOMB, and every other page to FORM4.
        const char* form = s.page == "Pag8" ? "FR12" : s.page == "Pag9" ? "FRCOMB" : "FORM4";
        EXPECT_EQ(s.form, form) << s.name;
    }
    EXPECT_EQ(pages, expected);
}

// Each row must fit Ini.dbf, and (FORMA, NUME) is its key; the form finds its fields
// without regard to case, so names must differ in more than case.
TEST(SettingsCatalogue, KeysAreUniqueAndFitTheSettingsTable) {
    const db::TableSchema* ini = db::findTable("Ini.dbf");
    ASSERT_NE(ini, nullptr);
    // The width is the declared length of the named Ini.dbf field, which the form, name and
    // default must not exceed.
    const auto width = [&](const char* field) {
        return static_cast<size_t>(ini->findField(field)->length);
    };
    std::set<std::pair<std::string, std::string>> keys;
    for (const SettingDef& s : settingsCatalogue()) {
        SCOPED_TRACE(s.form + "/" + s.name);
        // Only the name is upper-cased, so two names differing only in case, such as EC1ZA and
        // ec1za under one form, collide here as they would in the form.
        EXPECT_TRUE(keys.insert({s.form, upper(s.name)}).second) << "duplicate key";
        EXPECT_LE(s.form.size(), width("FORMA"));
        EXPECT_LE(s.name.size(), width("NUME"));
        EXPECT_LE(s.defaultValue.size(), width("VALOARE"));
    }
}

TEST(SettingsCatalogue, DefaultsAndCaptions) {
    struct Expected {
        const char* form;
        const char* name;
        const char* value;
        const char* caption;
    };
    // An empty value or caption means the entry must have an empty default or no caption, as for
    // PrimariaLab and CUILab.
    const std::vector<Expected> expected = {
        {"FORM4", "PrimariaLab", "", ""},
        {"FORM4", "CUILab", "", ""},
        {"FORM4", "ComboBox2", "A", ""},
        {"FORM4", "ComboBox3", "IV", ""},
        {"FORM4", "EC1ZA", "40", "Teren arabil"},
        {"FORM4", "EC1ZE", "30", "Teren arabil"},
        {"FORM4", "EC2ZC", "18", "Pasuni - fanete"},
        {"FORM4", "EC3ZB", "42", "Vie pe rod"},
        {"FORM4", "EC4ZA", "0", "Vie pana la intrarea pe rod"},
        {"FORM4", "EC5ZD", "34", "Livada pe rod"},
        {"FORM4", "EC7ZC", "9", "Fond forestier sau alt teren\ncu vegetatie forestiera"},
        {"FORM4", "EC8ZE", "16", "Teren de constructii"},
        {"FORM4", "EC11ZE", "0", "Teren cu cu amenajari piscicole"},  // marks a current folder
        {"FORM4", "ERED", "7", ""},
        {"FORM4", "ICZAR0", "0",
         "1. Cladiri cu cadre din beton armat sau cu pereti exteriori "
         "din caramida arsa sau"},
        {"FORM4", "IC2ZDR5", "0",
         "2. Cladiri cu pereti exteriori din lemn, din piatra "
         "naturala, caramida nearsa, valatuci"},
        {"FORM4", "ICRED", "7", ""},
        {"FORM4", "NumericEdit1", "1", ""},
        {"FORM4", "CoefPJ3", "5", "Cota impozitare pers.juridice, cladiri neevaluate de 3 ani"},
        {"FORM4", "IA2ZDR5", "0",
         "2. Cladiri anexe cu pereti exteriori din lemn, din piatra "
         "naturala, caramida nearsa"},
        {"FORM4", "IARED", "7", ""},
        {"FORM4", "NumericEdit2", "1", ""},
        {"FORM4", "ICCE", "0", ""},
        {"FORM4", "IA11", "0", "Teren arabil"},
        {"FORM4", "IA85", "0", "Teren cu ape"},
        {"FORM4", "IIRED", "7", ""},
        {"FORM4", "AUTO23", "0", "cap. cil. pana in 200"},
        {"FORM4", "AUTO18", "0", "cap. cil. 1001 - 1200"},
        {"FORM4", "AUTO1", "0", "cap. cil. 1201 - 1400"},
        {"FORM4", "AUTO9", "0", "cap. cil. 2801 - 3000"},
        {"FORM4", "AUTO10", "0", "cap. cil. peste  3000"},
        {"FORM4", "AUTO13", "0", "Tractoare inmatriculate"},
        {"FORM4", "AUTO17", "0", "peste 5 tone"},
        {"FORM4", "NumericEdit3", "7", ""},
        {"FORM4", "PAS4", "0", "Ovine si caprine tineret"},
        {"FORM4", "Alte1", "0", "Taxa pentru concesionari  ( lei / mp )"},
        {"FORM4", "Alte6", "0", "Taxa pe vehicule lente"},
        {"FR12", "G1A", "0", ""},
        {"FR12", "G15B", "0", ""},
        {"FRCOMB", "GC24B", "0", ""},
        {"FORM4", "APA9", "0", "d) Peste 4.000 CP"},
        {"FORM4", "APA13", "0", "c) Cu capacitate de incarcare de peste 3.000 tone"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.form) + "/" + e.name);
        const SettingDef* s = findSetting(e.form, e.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->defaultValue, e.value);
        EXPECT_EQ(s->caption, e.caption);
    }
    // Keys of one panel are not found under another.
    EXPECT_EQ(findSetting("FORM4", "G1A"), nullptr);
    EXPECT_EQ(findSetting("FR12", "GC1A"), nullptr);
    // Both form and name are matched without regard to case: form4/ec1za finds FORM4/EC1ZA.
    EXPECT_NE(findSetting("form4", "ec1za"), nullptr);
}

TEST(SettingsCatalogue, OnlyTheListedExtraUrbanCategoriesHaveLevels) {
    std::map<std::string, int> nonZero;
    for (const SettingDef& s : settingsCatalogue()) {
        // ERED is left out of the count because its default is 7 rather than a per-zone level;
        // every other Pag1 entry whose default is not "0" is counted once.
        if (s.page == "Pag1" && s.name != "ERED" && s.defaultValue != "0") ++nonZero[s.name];
    }
    // 6 categories times 5 zones gives 30; categories 4, 6, 9 and 10 keep 0, sampled by one name
    // each below.
    EXPECT_EQ(nonZero.size(), 30u);  // categories 1, 2, 3, 5, 7 and 8, five zones each
    for (const char* zero : {"EC4ZA", "EC6ZE", "EC9ZC", "EC10ZA"}) {
        EXPECT_EQ(nonZero.count(zero), 0u) << zero;
    }
}

TEST(SettingsCatalogue, SwitchesOfTheCounterFile) {
    std::map<std::string, std::string> defaults;
    // emplace returns false on a repeated key, so a duplicate switch fails; the section is
    // compared upper-cased, so Server and SERVER both pass.
    for (const SwitchDef& s : iniSwitches()) {
        EXPECT_EQ(upper(s.section), "SERVER") << s.key;
        EXPECT_TRUE(defaults.emplace(s.key, s.defaultValue).second) << s.key;
    }
    const std::map<std::string, std::string> expected = {
        {"PREVIEWL", "NU"},    {"BONIF50", "NU"},           {"FARAMAJORARI", "NU"},
        {"ADMINBLOCAT", "NU"}, {"REDUCERE_JURIDICE", "NU"}, {"PE_VERSO", "DA"},
    };
    EXPECT_EQ(defaults, expected);
}

}  // namespace
}  // namespace rarove::app
