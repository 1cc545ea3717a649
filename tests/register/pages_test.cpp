/*
 * Tests the page layer that maps the register's eleven numbered pages onto the PAG*.dbf tables. It
 * covers layout coverage, loading a page (which recreates a missing row with defaults), validated
 * saving, the settings lock, the village-wide quantity change and the taxable value preview.
 * loadPage and savePage take the database, the settings, a household id and a page number, and
 * pass field values as text keyed by field name. Several pages share one table, so the tests check
 * that a save rewrites only its own page's fields. The local refusalOf runs a callable and returns
 * the refusal's message, or an empty string when nothing was thrown.
 */
#include "register/pages.h"

#include <gtest/gtest.h>

#include <set>

#include "db/schema.h"
#include "register_fixture.h"

namespace rarove::reg::test {
namespace {

// control is written only when a refusal was thrown and a pointer was given.
std::string refusalOf(const std::function<void()>& fn, std::string* control = nullptr) {
    try {
        fn();
    } catch (const app::Refusal& r) {
        if (control) *control = r.control();
        return r.what();
    }
    return "";
}

TEST(PageLayouts, PagesCoverTheirTablesWithoutOverlap) {
    // Pages 2 and 3 share PAG2.dbf; pages 5, 8, 9 and 10 share PAG5.dbf. Together they
    // must hold every field of the table once, or a save would leave a field unreachable.
    for (const auto& [table, pages] :
         std::vector<std::pair<std::string, std::vector<int>>>{{"PAG1.dbf", {1}},
                                                               {"PAG2.dbf", {2, 3}},
                                                               {"PAG4.dbf", {4}},
                                                               {"PAG5.dbf", {5, 8, 9, 10}},
                                                               {"PAG6.dbf", {6}},
                                                               {"PAG7.dbf", {7}},
                                                               {"PAG8.dbf", {11}}}) {
        // A multiset, so a field held by two pages appears twice and fails the comparison against
        // the table's single copy.
        std::multiset<std::string> held;
        for (int p : pages) {
            EXPECT_EQ(pageLayout(p).table, table);
            for (const auto& f : pageLayout(p).fields)
                held.insert(f.name);
        }
        std::multiset<std::string> expected;
        // IDGOS is the row key and belongs to no page, so it is left out of the expected set.
        for (const auto& f : db::findTable(table)->fields)
            if (f.name != "IDGOS") expected.insert(f.name);
        EXPECT_EQ(held, expected) << table;
    }
    // Page numbers run from 1 to 11. Numbers outside that range throw std::out_of_range.
    EXPECT_THROW(pageLayout(0), std::out_of_range);
    EXPECT_THROW(pageLayout(12), std::out_of_range);
}

TEST_F(RegisterTest, MissingRowIsCreatedWithDefaultsWhenThePageIsShown) {
    // Deleting the PAG2 row after adding gives a household whose row is missing, and loading page
    // 3 recreates it.
    ASSERT_TRUE(settings.set("ComboBox2", "B"));
    ASSERT_TRUE(settings.set("ComboBox3", "III"));
    const auto id = addHousehold("SAT", "1", "ION");
    db().execute("DELETE FROM \"PAG2.dbf\" WHERE IDGOS = ?", {id});

    // Page 3 returns the same defaults a new household gets: CAC 1, zone and rank from the
    // settings, NU flags. The row is written to the table as the page loads.
    const auto annexes = loadPage(db(), settings, id, 3);
    EXPECT_EQ(annexes.at("CAC"), "1");
    EXPECT_EQ(annexes.at("CAZ2"), "B");
    EXPECT_EQ(annexes.at("CAR"), "III");
    EXPECT_EQ(annexes.at("AMA1"), "NU");
    EXPECT_EQ(count("PAG2.dbf", "IDGOS = ?", {id}), 1);
    for (int n = 1; n <= 4; ++n) {
        const auto k = std::to_string(n);
        EXPECT_EQ(value("PAG2.dbf", "NR" + k, id), k);
        EXPECT_EQ(value("PAG2.dbf", "C" + k + "Z", id), "B");
        EXPECT_EQ(value("PAG2.dbf", "C" + k + "R", id), "III");
    }
    // A second display finds the row and creates no other.
    loadPage(db(), settings, id, 2);
    EXPECT_EQ(count("PAG2.dbf", "IDGOS = ?", {id}), 1);

    // Page 7 likewise, every quantity 0.
    db().execute("DELETE FROM \"PAG7.dbf\" WHERE IDGOS = ?", {id});
    EXPECT_EQ(loadPage(db(), settings, id, 7).at("LIN3"), "0");
    EXPECT_EQ(value("PAG7.dbf", "LIN3", id), "0");
}

TEST_F(RegisterTest, StoredZoneOutsideTheListShowsAndSavesTheDefault) {
    const auto id = addHousehold("SAT", "1", "ION");
    // Zone E and rank VI are not among the offered values, while the area 120.5 is valid.
    db().execute("UPDATE \"PAG2.dbf\" SET C1Z = 'E', C2R = 'VI', C1S = 120.5 WHERE IDGOS = ?",
                 {id});
    auto page = loadPage(db(), settings, id, 2);
    EXPECT_EQ(page.at("C1Z"), "A");  // the built-in default zone
    EXPECT_EQ(page.at("C2R"), "IV");
    EXPECT_EQ(page.at("C1S"), "120.5");
    // Saving any field of the page also writes back the defaults that were shown, so the stored
    // out-of-list values are replaced.
    savePage(db(), settings, id, 2, {{"C3S", "10"}});
    EXPECT_EQ(value("PAG2.dbf", "C1Z", id), "A");
    EXPECT_EQ(value("PAG2.dbf", "C2R", id), "IV");
    EXPECT_EQ(value("PAG2.dbf", "C1S", id), "120.5");
    EXPECT_EQ(value("PAG2.dbf", "C3S", id), "10");

    // A zone or rank that is not offered cannot be typed in.
    std::string control;
    // The refusal quotes the rejected value, and its control is the field's name.
    EXPECT_EQ(refusalOf(
                  [&] {
                      savePage(db(), settings, id, 2, {{"C4Z", "E"}});
                  },
                  &control),
              "Valoare incorecta: E");
    EXPECT_EQ(control, "C4Z");
    // NR1 set to 5 is refused, as is a non-numeric area. CAS, which page 3 saves, is refused on
    // page 2.
    EXPECT_NE(refusalOf([&] { savePage(db(), settings, id, 2, {{"NR1", "5"}}); }), "");
    EXPECT_NE(refusalOf([&] { savePage(db(), settings, id, 2, {{"C1S", "abc"}}); }), "");
    EXPECT_NE(refusalOf([&] { savePage(db(), settings, id, 2, {{"CAS", "1"}}); }), "");
}

TEST_F(RegisterTest, PageElevenRefusesCreditTogetherWithArrears) {
    const auto id = addHousehold("SAT", "1", "ION");
    struct Case {
        PageValues values;
        std::string refusedAt;  // "" when it saves
    };
    // On page 11, a line with a nonzero SOLDn and a nonzero LINn or PENn is refused, and the
    // refusal points at the SOLD field. Cases run in order on one household, so each save starts
    // from the row that the earlier accepted saves left.
    const Case cases[] = {
        {{{"SOLD1", "10"}, {"LIN1", "0"}, {"PEN1", "0"}}, ""},
        {{{"SOLD1", "10"}, {"LIN1", "0"}, {"PEN1", "1"}}, "SOLD1"},
        {{{"SOLD1", "0"}, {"SOLD3", "10"}, {"LIN3", "4"}}, "SOLD3"},
        {{{"SOLD3", "0"}, {"LIN3", "4"}, {"PEN3", "2"}}, ""},
        // Credit on one line, arrears on another: allowed.
        {{{"SOLD2", "7"}, {"LIN4", "5"}, {"LIN9", "3"}}, ""},
    };
    for (const auto& c : cases) {
        // Snapshot before each save, so a refused save can be shown to have changed nothing.
        const auto before = loadPage(db(), settings, id, 11);
        std::string control;
        const auto message =
            refusalOf([&] { savePage(db(), settings, id, 11, c.values); }, &control);
        if (c.refusedAt.empty()) {
            EXPECT_EQ(message, "");
            for (const auto& [field, text] : c.values)
                EXPECT_EQ(value("PAG8.dbf", field, id), text) << field;
        } else {
            EXPECT_EQ(message, "Nu puteti avea si sold si restanta!");
            EXPECT_EQ(control, c.refusedAt);
            EXPECT_EQ(loadPage(db(), settings, id, 11), before);
        }
    }
}

TEST_F(RegisterTest, PageSevenStoresWholeQuantities) {
    const auto id = addHousehold("SAT", "1", "ION");
    // Quantities are rounded half to even (2.5 gives 2, 3.5 gives 4; 2.4 and 2.6 give 2 and 3).
    // The comma is read as a thousands separator, so 1,200 becomes 1200, and a blank stores 0.
    savePage(db(), settings, id, 7,
             {{"LIN1", "2.4"},
              {"LIN2", "2.5"},
              {"LIN3", "3.5"},
              {"LIN4", "2.6"},
              {"LIN5", "1,200"},
              {"LIN6", ""}});
    EXPECT_EQ(value("PAG7.dbf", "LIN1", id), "2");
    EXPECT_EQ(value("PAG7.dbf", "LIN2", id), "2");
    EXPECT_EQ(value("PAG7.dbf", "LIN3", id), "4");
    EXPECT_EQ(value("PAG7.dbf", "LIN4", id), "3");
    EXPECT_EQ(value("PAG7.dbf", "LIN5", id), "1200");
    EXPECT_EQ(value("PAG7.dbf", "LIN6", id), "0");
}

TEST_F(RegisterTest, SavingAPageWhoseRowIsMissingKeepsTheTypedValues) {
    // Another workstation may delete the row between display and save: the save creates
    // it again rather than losing what was typed.
    const auto id = addHousehold("SAT", "1", "ION");
    db().execute("DELETE FROM \"PAG2.dbf\" WHERE IDGOS = ?", {id});
    savePage(db(), settings, id, 3, {{"CAS", "12"}});
    EXPECT_EQ(count("PAG2.dbf", "IDGOS = ?", {id}), 1);
    EXPECT_EQ(value("PAG2.dbf", "CAS", id), "12");
    // The recreated row also gets the defaults, here NR4 = 4, besides the typed CAS.
    EXPECT_EQ(value("PAG2.dbf", "NR4", id), "4");
}

TEST_F(RegisterTest, SharedTablesKeepTheOtherPagesFields) {
    const auto id = addHousehold("SAT", "1", "ION");
    savePage(db(), settings, id, 5, {{"AUTO1", "2"}, {"REM4", "1"}, {"ATBNR2", "3"}});
    savePage(db(), settings, id, 8, {{"G15B", "4"}});
    savePage(db(), settings, id, 9, {{"GC24A", "5"}});
    savePage(db(), settings, id, 10, {{"APA13", "6"}});
    // Each save rewrote its page's fields only.
    db().execute("UPDATE \"PAG5.dbf\" SET G1A = 9, GC1B = 9, APA1 = 9, AUTO2 = 9 WHERE IDGOS = ?",
                 {id});
    savePage(db(), settings, id, 10, {{"APA2", "1"}});
    savePage(db(), settings, id, 8, {{"G2A", "1"}});
    savePage(db(), settings, id, 9, {{"GC2A", "1"}});
    for (const auto& [field, expected] :
         std::vector<std::pair<std::string, std::string>>{{"AUTO1", "2"},
                                                          {"AUTO2", "9"},
                                                          {"REM4", "1"},
                                                          {"ATBNR2", "3"},
                                                          {"G15B", "4"},
                                                          {"G1A", "9"},
                                                          {"GC24A", "5"},
                                                          {"GC1B", "9"},
                                                          {"APA13", "6"},
                                                          {"APA1", "9"},
                                                          {"APA2", "1"}})
        EXPECT_EQ(value("PAG5.dbf", field, id), expected) << field;

    // Page 3 and page 2 share PAG2.dbf.
    db().execute("UPDATE \"PAG2.dbf\" SET C1S = 50, CAS = 20 WHERE IDGOS = ?", {id});
    savePage(db(), settings, id, 3, {{"CAS2", "7.25"}});
    savePage(db(), settings, id, 2, {{"V1", "1000"}});
    EXPECT_EQ(value("PAG2.dbf", "C1S", id), "50");
    EXPECT_EQ(value("PAG2.dbf", "CAS", id), "20");
    EXPECT_EQ(value("PAG2.dbf", "CAS2", id), "7.25");
    EXPECT_EQ(value("PAG2.dbf", "V1", id), "1000");
}

TEST_F(RegisterTest, LockedSettingsRefuseEverySave) {
    const auto id = addHousehold("SAT", "1", "ION");
    counters->set("Server", "ADMINBLOCAT", "da");
    reloadSettings();
    ASSERT_TRUE(settings.adminBlocked());
    // Both da here and DA in the bulk test lock the settings, and NU unlocks them. The settings
    // object sees a change only after reloadSettings(). Even an empty save is refused with an
    // Error.
    for (int page : {1, 7, 11}) {
        try {
            savePage(db(), settings, id, page, {});
            FAIL() << "saved page " << page;
        } catch (const app::Refusal& r) {
            EXPECT_EQ(r.kind(), app::RefusalKind::Error);
            EXPECT_EQ(r.title(), "Modificare matricola");
            EXPECT_STREQ(r.what(),
                         "Nu puteti modifica !\rAnuntati seful de retea sau lucrati la altceva!");
        }
    }
    EXPECT_THROW(savePage(db(), settings, id, 7, {{"LIN1", "5"}}), app::Refusal);
    // The refused save left LIN1 at its default 0.
    EXPECT_EQ(value("PAG7.dbf", "LIN1", id), "0");

    counters->set("Server", "ADMINBLOCAT", "NU");
    reloadSettings();
    savePage(db(), settings, id, 7, {{"LIN1", "5"}});
    EXPECT_EQ(value("PAG7.dbf", "LIN1", id), "5");
}

TEST_F(RegisterTest, BulkQuantityOnlyForRowsThatExistInTheVillage) {
    const auto a = addHousehold("SAT", "1", "A");
    const auto b = addHousehold("SAT", "2", "B");
    const auto c = addHousehold("SAT", "3", "C");
    const auto other = addHousehold("ALT", "1", "D");
    savePage(db(), settings, a, 7, {{"LIN3", "7"}, {"LIN1", "4"}});
    db().execute("DELETE FROM \"PAG7.dbf\" WHERE IDGOS = ?", {c});

    EXPECT_EQ(setVillageQuantity(db(), settings, "SAT", 3, "2"), 2);
    EXPECT_EQ(value("PAG7.dbf", "LIN3", a), "2");
    // The other lines of a's row keep their values.
    EXPECT_EQ(value("PAG7.dbf", "LIN1", a), "4");
    EXPECT_EQ(value("PAG7.dbf", "LIN3", b), "2");
    EXPECT_EQ(count("PAG7.dbf", "IDGOS = ?", {c}), 0);
    EXPECT_EQ(value("PAG7.dbf", "LIN3", other), "0");

    std::string control;
    // A blank village is refused, and the refusal points at SatCombo.
    EXPECT_EQ(refusalOf([&] { setVillageQuantity(db(), settings, " ", 3, "2"); }, &control),
              "Alegeti mai intai o localitate!");
    EXPECT_EQ(control, "SatCombo");

    // The settings lock forbids the bulk change as it forbids saving a page.
    counters->set("Server", "ADMINBLOCAT", "DA");
    reloadSettings();
    try {
        setVillageQuantity(db(), settings, "SAT", 3, "9");
        ADD_FAILURE() << "the locked settings did not refuse the bulk quantity";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.kind(), app::RefusalKind::Error);
        EXPECT_EQ(r.title(), "Modificare matricola");
    }
    EXPECT_EQ(value("PAG7.dbf", "LIN3", a), "2");
    EXPECT_EQ(value("PAG7.dbf", "LIN3", b), "2");
    // Builds the confirmation text from village, tax name and quantity, and is unaffected by the
    // lock.
    EXPECT_EQ(fixedQuantityQuestion("SAT", "PSI", "2"),
              "Punem la toata localitatea SAT la taxa PSI\r cantitatea 2 ?");
}

TEST_F(RegisterTest, ClearedPageAndTaxableValuePreview) {
    ASSERT_TRUE(settings.set("ComboBox2", "D"));
    // An emptied page 2: fixed NR and C counts, zone D from ComboBox2, zero areas and NU flags.
    const auto cleared = clearedPage(2, settings);
    EXPECT_EQ(cleared.at("C2C"), "1");
    EXPECT_EQ(cleared.at("NR3"), "3");
    EXPECT_EQ(cleared.at("C4Z"), "D");
    EXPECT_EQ(cleared.at("C1S"), "0");
    EXPECT_EQ(cleared.at("INV2"), "NU");

    ASSERT_TRUE(settings.set("ICZAR4", "2.5"));
    ASSERT_TRUE(settings.set("IC2ZBR0", "1.3333"));
    ASSERT_TRUE(settings.set("IA2ZCR5", "3"));
    // The preview multiplies the area by a coefficient read from the settings, chosen by the flag,
    // index, zone and rank: 100.5 x 2.5 = 251.25.
    EXPECT_EQ(taxableValuePreview(settings, false, "100.5", 0, "A", "IV"), "251.25");
    // 0.75 x 1.3333 = 0.999975: four fractional digits, half to even.
    EXPECT_EQ(taxableValuePreview(settings, false, "0.75", 1, "B", "0"), "1");
    EXPECT_EQ(taxableValuePreview(settings, false, "0.0001", 1, "B", "0"), "0.0001");
    // 200 x 3 = 600. With index 0 and the flag set the preview is 0, and the zone E, which is not
    // offered, gives an empty string.
    EXPECT_EQ(taxableValuePreview(settings, true, "200", 1, "C", "V"), "600");
    EXPECT_EQ(taxableValuePreview(settings, true, "200", 0, "C", "V"), "0");
    EXPECT_EQ(taxableValuePreview(settings, false, "10", 0, "E", "I"), "");
}

}  // namespace
}  // namespace rarove::reg::test
