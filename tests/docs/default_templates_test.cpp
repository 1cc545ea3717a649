// The default templates: each one is a template the merge accepts, holds every placeholder
// of its document spelled as the documents add them, and is written only where missing.
#include "docs/default_templates.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "docs/docs_fixture.h"
#include "docs/rtf_merge.h"

namespace rarove::docs::test {
namespace {

// Checks the default RTF templates that the start-up writes. Each must parse, declare code page
// 1250 and the expected paper size, be plain ASCII, and hold exactly the placeholders of its
// document. The notices list their group columns four times, the three taxpayer certificates share
// one list, and the confirmation has its own. Start-up writes a template only where it is missing,
// and a file of the same name in other letter case counts as present. Editing writes a missing
// template from its default before opening it.
std::vector<std::string> noticePlaceholders() {
    std::vector<std::string> p = {"[Judet]", "[PRIMARIA]", "[Nr]",     "[Data]", "[CUI]",
                                  "[NumeP]", "[CNP]",      "[TIPCNP]", "[ROL]",  "[Localitate]",
                                  "[Total]", "[Taxe]",     "[Debite]"};
    // Numbered copies 1 to 4 of each group column, from [GRUPA1] to [Detalii4].
    for (int n = 1; n <= 4; ++n)
        for (const char* k :
             {"[GRUPA", "[SOLD", "[REST", "[CURENT", "[PENAL", "[TOTAL", "[Detalii"})
            p.push_back(k + std::to_string(n) + "]");
    return p;
}

const std::vector<std::string> kTaxpayerPlaceholders = {
    "[JUDET]", "[PRIMARIA]", "[PRIMAR]", "[CUI]", "[ROL]", "[DL]", "[NUMEP]", "[ADRESA]", "[CNP]"};
const std::vector<std::string> kConfirmationPlaceholders = {
    "[JUDET]", "[LOCALITATEA]", "[CF]",      "[NRCONF]",  "[DATACONF]", "[BORDNR]", "[BORDATA]",
    "[CODCL]", "[NUMEDEST]",    "[ADRDEST]", "[ROL]",     "[NUMEP]",    "[ADRESA]", "[LOCDEST]",
    "[SUMA]",  "[SUMATEXT]",    "[ADRNR]",   "[ADRDATA]", "[NATCL]",    "[SATUL]"};

TEST(DefaultTemplates, EachHoldsThePlaceholdersOfItsDocument) {
    const std::map<std::string, std::vector<std::string>> documents = {
        {"Instiintare.rtf", noticePlaceholders()},
        {"Somatie.rtf", noticePlaceholders()},
        {"Executoriu.rtf", noticePlaceholders()},
        {"CFisc.rtf", kTaxpayerPlaceholders},
        {"AIP.rtf", kTaxpayerPlaceholders},
        {"Aferent.rtf", kTaxpayerPlaceholders},
        {"ConfirmareD.rtf", kConfirmationPlaceholders}};
    // Seven defaults, one per document, and every template entry must name one of these documents.
    ASSERT_EQ(defaultTemplates().size(), documents.size());
    for (const auto& entry : templateEntries())
        EXPECT_TRUE(documents.count(std::string(entry.file))) << entry.file;
    for (const auto& [name, placeholders] : documents) {
        const auto bytes = defaultTemplate(name);
        ASSERT_TRUE(bytes) << name;
        const auto t = RtfTemplate::parse(*bytes, name);
        EXPECT_NE(bytes->find("\\ansicpg1250"), std::string_view::npos) << name;
        EXPECT_NE(bytes->find("\\paperw11906\\paperh16838"), std::string_view::npos) << name;
        // Every placeholder of the body, exactly as spelled, one per line at most for the
        // repeated ones; nothing else in brackets.
        std::multiset<std::string> found;
        // Collects the exact text of every placeholder slot in the body, so spelling and case are
        // compared as written.
        for (const auto& line : t.body())
            for (const auto& slot : line.placeholders)
                found.insert(line.text.substr(slot.begin, slot.end - slot.begin));
        for (const auto& p : placeholders)
            EXPECT_TRUE(found.count(p)) << name << " lacks " << p;
        // The reverse check: every placeholder found must be in the list, so there is no stray
        // bracketed name.
        for (const auto& f : found)
            EXPECT_NE(std::find(placeholders.begin(), placeholders.end(), f), placeholders.end())
                << name << " holds " << f;
        for (const auto& line : t.body()) {
            int repeated = 0;
            for (const auto& slot : line.placeholders) {
                const auto text = line.text.substr(slot.begin, slot.end - slot.begin);
                // Each test adds 0 or 1; rfind at 0 checks for the "[Detalii" prefix, which
                // matches any of the four numbered ones.
                repeated +=
                    text == "[Taxe]" || text == "[Debite]" || text.rfind("[Detalii", 0) == 0;
            }
            EXPECT_LE(repeated, 1) << name << ": " << line.text;
        }
        // Romanian without diacritics: plain ASCII.
        for (unsigned char c : *bytes)
            EXPECT_LT(c, 0x80) << name;
    }
}

TEST(DefaultTemplates, WrittenOnlyWhereMissing) {
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    std::filesystem::create_directories(state.localDataFolder());
    // The office's own certificate, named in upper case, stays as it is.
    std::ofstream(state.localDataFolder() / "CFISC.RTF") << "{\\rtf1 our own}";
    app::MemoryRegistry registry;
    app::Settings settings;
    auto result = app::runStartup(state, settings, registry);
    ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
    // The upper-case file keeps its content, and no mixed-case copy is written beside it.
    EXPECT_EQ(readBytes(state.dataFolder / "CFISC.RTF"), "{\\rtf1 our own}");
    EXPECT_FALSE(std::filesystem::exists(state.dataFolder / "CFisc.rtf"));
    for (const auto& f : defaultTemplates()) {
        if (std::string(f.name) == "CFisc.rtf") continue;
        EXPECT_EQ(readBytes(state.dataFolder / f.name), std::string(f.bytes())) << f.name;
    }
    // A changed template survives the next start.
    std::ofstream(state.dataFolder / "Somatie.rtf") << "{\\rtf1 changed}";
    // The database from the first start is released before starting again.
    result.database.reset();
    auto again = app::runStartup(state, settings, registry);
    ASSERT_EQ(again.outcome, app::StartupOutcome::Ready) << again.error;
    EXPECT_EQ(readBytes(state.dataFolder / "Somatie.rtf"), "{\\rtf1 changed}");
    // Once every template is present, there is nothing left to write.
    EXPECT_TRUE(writeMissingTemplates(state.dataFolder).empty());
}

TEST(DefaultTemplates, EditingWritesAMissingTemplateThenOpensIt) {
    rarove::test::TempDir dir;
    auto opener = std::make_shared<RecordingOpener>();
    app::ScopedFileOpener scoped(opener);
    // An existing template is opened untouched, while the missing ConfirmareD.rtf is first written
    // from its default.
    std::ofstream(dir / "AIP.rtf") << "{\\rtf1 edited}";
    EXPECT_EQ(editTemplate(dir.path(), "AIP.rtf"), dir / "AIP.rtf");
    EXPECT_EQ(readBytes(dir / "AIP.rtf"), "{\\rtf1 edited}");
    EXPECT_EQ(editTemplate(dir.path(), "ConfirmareD.rtf"), dir / "ConfirmareD.rtf");
    EXPECT_EQ(readBytes(dir / "ConfirmareD.rtf"), std::string(*defaultTemplate("ConfirmareD.rtf")));
    EXPECT_EQ(opener->opened,
              (std::vector<std::filesystem::path>{dir / "AIP.rtf", dir / "ConfirmareD.rtf"}));
    // A name that leaves the folder is refused with invalid_argument.
    EXPECT_THROW(editTemplate(dir.path(), "../x.rtf"), std::invalid_argument);
}

}  // namespace
}  // namespace rarove::docs::test
