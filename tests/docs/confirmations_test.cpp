// Debit confirmations: the code items, the checks of "Am ales" (a refused add takes no
// number), the number counter, deleting only the last confirmation, the search, and the
// printed confirmation down to what the word processor shows.
#include "docs/confirmations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "collect/amount_words.h"
#include "collect/household_account.h"
#include "db/counters.h"
#include "docs/docs_fixture.h"
#include "docs/taxpayer_documents.h"
#include "support/process.h"

namespace rarove::docs::test {
namespace {

namespace fs = std::filesystem;

// Tests debit confirmations against a started data folder that holds three households and three
// code rows. It covers the code items offered for choice, the refusals of an add, the fields an
// accepted add copies, the confirmation counter, deletion, the search by roll and name, and
// printing to RTF. Each test starts from input(), a valid confirmation for POP ION of DEAL,
// changes a field or two and adds it through add(). The counters live in a CounterFile in the data
// folder, and peek reads them back to show which adds took a number. The last test also converts
// the printed file with LibreOffice and reads it with pdftotext when they are installed.
Date day(const char* text) {
    return *collect::parseDisplayDate(text);
}

// Adds the LocalitateaLab setting, households 1 and 2 in DEAL with rolls 7 and 8, and household 3
// in VALE, also with roll 7, so a roll alone does not tell the villages apart.
class Confirmations : public DocsFolder {
protected:
    // Built in SetUp only after the base start-up has made the data folder; the tests read CONFNR
    // and IDCONF through it.
    std::unique_ptr<db::CounterFile> counters;

    void SetUp() override {
        DocsFolder::SetUp();
        // A fatal assertion in DocsFolder::SetUp returns only from that function, so this return
        // keeps the rest from running without a database.
        if (HasFatalFailure()) return;
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        settings.set("LocalitateaLab", "Deal");
        household(1, "DEAL", "7", "POP ION", "1800101221144", "FIZICA", "NU", "Str. Mare 1");
        household(2, "DEAL", "8", "Popescu Ana");
        household(3, "VALE", "7", "DAN VASILE");
        // Rows 90 and 91 repeat one group with equal natural and legal codes, and row 92 has two
        // different codes; CodeItemsAndTheirSplit relies on both shapes.
        db().execute(
            "INSERT INTO CODCL (IDCOD, GRUPA, CODCLF, CODCLJ, TIP) VALUES "
            "(90, 'Amenzi ANAF', '35.02.01', '35.02.01', 'T'), "
            "(91, 'Amenzi ANAF', '35.02.01', '35.02.01', 'T'), "
            "(92, 'Amenzi politie', '35.02.02', '35.02.50', 'T')");
    }

    // Passes every check of an add; the recipient is lower case with extra spaces so the stored
    // row shows it trimmed, collapsed and upper-cased, and the holder text ends in the roll after
    // "rol.".
    ConfirmationInput input() {
        ConfirmationInput in;
        in.village = "DEAL";
        in.holder = "POP ION rol.7";
        in.date = day("10.05.2010");
        in.bordereau = "14";
        in.bordereauDate = day("02.05.2010");
        in.addressNumber = "3021";
        in.addressDate = day("03.05.2010");
        in.codeItem = "Amenzi politie  >> PJ >>  35.02.50";
        in.recipient = "  ipj   olt ";
        in.recipientLocality = "Slatina";
        in.recipientAddress = "str. Unirii 2";
        in.amount = "1250";
        return in;
    }

    // Loads the household chooser afresh on each call and returns the new IDCONF and the
    // confirmation number, in that order, as the tests unpack them.
    std::pair<std::int64_t, std::int64_t> add(const ConfirmationInput& in) {
        return addConfirmation(db(), *counters, HouseholdChooser::load(db()), in);
    }
};

TEST_F(Confirmations, CodeItemsAndTheirSplit) {
    const auto items = confirmationCodeItems(db());
    auto count = [&](const std::string& item) {
        return std::count(items.begin(), items.end(), item);
    };
    // Equal codes: the natural-person item only, once for the two equal rows.
    EXPECT_EQ(count("Amenzi ANAF  >> PF >>  35.02.01"), 1);
    EXPECT_EQ(count("Amenzi ANAF  >> PJ >>  35.02.01"), 0);
    // When the codes differ, the PF item of a group must come directly before its PJ item.
    const auto pf = std::find(items.begin(), items.end(), "Amenzi politie  >> PF >>  35.02.02");
    ASSERT_NE(pf, items.end());
    // Guards the dereference of pf + 1 on the next line.
    ASSERT_NE(pf + 1, items.end());
    EXPECT_EQ(*(pf + 1), "Amenzi politie  >> PJ >>  35.02.50");
    // The whole list is ordered by the nature, the group name that splitCodeItem takes back out of
    // each item.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return splitCodeItem(a).nature < splitCodeItem(b).nature;
    }));

    const auto split = splitCodeItem("Amenzi politie  >> PJ >>  35.02.50");
    EXPECT_EQ(split.nature, "Amenzi politie");
    EXPECT_EQ(split.code, "35.02.50");
    // An item with nothing after the second separator splits into an empty code.
    EXPECT_EQ(splitCodeItem("Paza  >> PF >>  ").code, "");
}

TEST_F(Confirmations, AddCopiesTheHouseholdAndTakesTheNumberOnlyWhenAccepted) {
    struct Case {
        const char* what;
        std::function<void(ConfirmationInput&)> set;
        std::string_view message;
    };
    // Each case breaks one field of the valid input, and the refusal must carry exactly that
    // message constant.
    const Case cases[] = {
        {"no village", [](auto& in) { in.village = " "; }, kChooseVillage},
        {"no holder", [](auto& in) { in.holder = ""; }, kChooseHolder},
        {"no amount", [](auto& in) { in.amount = "0"; }, kMissingAmount},
        {"under 1 leu", [](auto& in) { in.amount = "0.60"; }, kMissingAmount},
        {"no bordereau", [](auto& in) { in.bordereau = "0"; }, kWrongBordereau},
        {"no address number", [](auto& in) { in.addressNumber = "-1"; }, kWrongAddressNumber},
        {"blank recipient", [](auto& in) { in.recipient = "   "; }, kMissingRecipient},
        {"holder of another village", [](auto& in) { in.village = "VALE"; }, kNoSuchHolder},
        // The order: the amount before the bordereau.
        {"neither", [](auto& in) { in.amount = in.bordereau = "0"; }, kMissingAmount},
    };
    // Setting the number first shows that none of the refused adds below moves it off 41.
    counters->set("Server", "CONFNR", "41");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto in = input();
        c.set(in);
        try {
            add(in);
            ADD_FAILURE() << "added";
        } catch (const app::Refusal& r) {
            EXPECT_EQ(r.what(), std::string(c.message));
        }
    }
    // After nine refusals there is no row, CONFNR is unchanged and IDCONF still reads 1.
    EXPECT_TRUE(listConfirmations(db()).empty());
    EXPECT_EQ(counters->peek("Server", "CONFNR"), "41");
    EXPECT_EQ(counters->peek("Server", "IDCONF"), "1");

    auto in = input();
    // An amount with a fraction is accepted and stored in whole lei: "1250.80" becomes SUMA 1250.
    in.amount = "1250.80";
    // Too long for the field: spaces collapse, letters go upper case and 32 characters remain,
    // that is "MUNICIPIUL " (11) plus 21 X.
    in.recipientLocality = "  municipiul   " + std::string(40, 'x');
    const auto [id, number] = add(in);
    // The number taken is the counter as it stood, 41, and the counter moves on to 42.
    EXPECT_EQ(number, 41);
    EXPECT_EQ(counters->peek("Server", "CONFNR"), "42");
    const auto row = *findConfirmation(db(), id);
    // Besides the typed fields, the row copies roll, name, address and village from household 1
    // and splits the code item into NATCL and CODCL.
    ConfirmationRow want;
    want.IDCONF = id;
    want.IDGOS = 1;
    want.NRCONF = 41;
    want.DATACONF = day("10.05.2010");
    want.BORDNR = 14;
    want.BORDATA = day("02.05.2010");
    want.ROL = "7";
    want.CODCL = "35.02.50";
    want.NUMEDEST = "IPJ OLT";
    want.ADRDEST = "STR. UNIRII 2";
    want.LOCDEST = "MUNICIPIUL " + std::string(21, 'X');  // 32 characters
    want.ADRNR = 3021;
    want.ADRDATA = day("03.05.2010");
    want.SUMA = 1250;
    want.NATCL = "Amenzi politie";
    want.NUMEP = "POP ION";
    want.ADRESA = "Str. Mare 1";
    want.SATUL = "DEAL";
    EXPECT_EQ(row, want);
}

TEST_F(Confirmations, NumberSetByHandAndNeverGivenBack) {
    EXPECT_EQ(peekConfirmationNumber(*counters), 1);
    // Zero, negative, empty and non-numeric text are all refused.
    for (const char* wrong : {"0", "-3", "", "abc"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(setConfirmationNumber(*counters, wrong), app::Refusal);
    }
    setConfirmationNumber(*counters, "500");
    EXPECT_EQ(peekConfirmationNumber(*counters), 500);
    const auto [id, number] = add(input());
    EXPECT_EQ(number, 500);
    EXPECT_EQ(peekConfirmationNumber(*counters), 501);
    // Deleting the only confirmation does not give its number back: the counter stays at 501.
    deleteConfirmation(db(), id);
    EXPECT_TRUE(listConfirmations(db()).empty());
    EXPECT_EQ(peekConfirmationNumber(*counters), 501);
}

TEST_F(Confirmations, OnlyTheLastOfTheRegisterIsDeleted) {
    auto in = input();
    const auto first = add(in).first;  // nr 1, 10.05
    in.date = day("01.05.2010");
    in.holder = "Popescu Ana rol.8";
    const auto earlier = add(in).first;  // nr 2 but dated before: first in the order
    std::vector<std::int64_t> order;
    // The list is ordered by date, not by number, so the second add, dated earlier, comes first.
    for (const auto& r : listConfirmations(db()))
        order.push_back(r.IDCONF);
    EXPECT_EQ(order, (std::vector<std::int64_t>{earlier, first}));

    // The earlier one is not the last in the register, so its deletion is refused with this title
    // and message.
    try {
        deleteConfirmation(db(), earlier);
        ADD_FAILURE() << "deleted";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Stergere Confirmare");
        EXPECT_EQ(r.what(), std::string("Nu puteti sterge decat ultima Confirmare !"));
    }
    // The question names the number and the date of the confirmation to delete.
    EXPECT_EQ(deleteConfirmationQuestion(*findConfirmation(db(), first)),
              "Doriti sa stergeti Confirmarea nr.1 / 10.05.2010 ?");
    deleteConfirmation(db(), first);
    // With the later one gone, the earlier one is the last and can now be deleted.
    deleteConfirmation(db(), earlier);
    EXPECT_TRUE(listConfirmations(db()).empty());
}

TEST_F(Confirmations, SearchByRollNumberAndNamePrefix) {
    auto in = input();
    add(in);
    in.holder = "Popescu Ana rol.8";
    add(in);
    in.village = "VALE";
    in.holder = "DAN VASILE rol.7";
    add(in);
    // Maps a filter to the holder names listed, keeping the list's order.
    auto names = [&](const ConfirmationFilter& f) {
        std::vector<std::string> list;
        for (const auto& r : listConfirmations(db(), f))
            list.push_back(r.NUMEP);
        return list;
    };
    // A roll alone matches in both villages: DEAL's and VALE's roll 7.
    EXPECT_EQ(names({"7", ""}), (std::vector<std::string>{"POP ION", "DAN VASILE"}));
    EXPECT_EQ(names({"", "POP"}), (std::vector<std::string>{"POP ION", "Popescu Ana"}));
    // Name prefixes match regardless of case: "POP" finds both names, "pope" only Popescu Ana.
    EXPECT_EQ(names({"", "pope"}), (std::vector<std::string>{"Popescu Ana"}));
    EXPECT_EQ(names({"7", "POP"}), (std::vector<std::string>{"POP ION"}));
    // "70" finds nothing, although roll 7 exists.
    EXPECT_EQ(names({"70", ""}), (std::vector<std::string>{}));
    // Blank filters act as no filter and list all three confirmations.
    EXPECT_EQ(names({" ", " "}).size(), 3u);
}

TEST_F(Confirmations, MissingTemplateIsToldFirst) {
    const auto id = add(input()).first;
    // Removes the template that the start-up wrote, so printing finds none.
    fs::remove(state.dataFolder / "ConfirmareD.rtf");
    try {
        printConfirmation(db(), settings, id, dir / "out");
        ADD_FAILURE() << "printed";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Listare Confirmare de primire a debitelor");
        EXPECT_EQ(r.what(), std::string("Fisierul \\DATA\\ConfirmareD.rtf nu exista!\r\n"
                                        "Actualizati programul!"));
    }
    // The refusal comes before any output: no folder is made and nothing is opened.
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_TRUE(opener->opened.empty());
}

TEST_F(Confirmations, PrintedConfirmationAsTheWordProcessorShowsIt) {
    auto in = input();
    // An empty locality, to see how a blank field looks in print.
    in.recipientLocality = "";
    const auto id = add(in).first;
    fs::create_directories(dir / "out");
    const auto printed = printConfirmation(db(), settings, id, dir / "out");
    // The output file is named Confirm0.rtf in the folder given.
    EXPECT_EQ(printed.file, dir / "out" / "Confirm0.rtf");
    ASSERT_EQ(opener->opened.size(), 1u);
    std::vector<std::string> keys, values;
    for (const auto& [key, value] : printed.pairs) {
        keys.push_back(key);
        values.push_back(value.shown());
    }
    // Twenty pairs in this order; [JUDET], [LOCALITATEA] and [CF] show the JudetulLab,
    // LocalitateaLab and CUILab settings, and the others come from the stored row.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "[JUDET]",   "[LOCALITATEA]", "[CF]",    "[NRCONF]",   "[DATACONF]",
                        "[BORDNR]",  "[BORDATA]",     "[CODCL]", "[NUMEDEST]", "[ADRDEST]",
                        "[LOCDEST]", "[ROL]",         "[NUMEP]", "[ADRESA]",   "[SATUL]",
                        "[SUMA]",    "[SUMATEXT]",    "[ADRNR]", "[ADRDATA]",  "[NATCL]"}));
    EXPECT_EQ(values, (std::vector<std::string>{"Olt",
                                                "Deal",
                                                "4221306",
                                                "1",
                                                "10.05.2010",
                                                "14",
                                                "02.05.2010",
                                                "35.02.50",
                                                "IPJ OLT",
                                                "STR. UNIRII 2",
                                                "",
                                                "7",
                                                "POP ION",
                                                "Str. Mare 1",
                                                "DEAL",
                                                "1250",
                                                collect::SumaInLitere("1250"),
                                                "3021",
                                                "03.05.2010",
                                                "Amenzi politie"}));
    EXPECT_EQ(collect::SumaInLitere("1250"), "unamiidouasutecincizeci");  // "1000" is "unamii"

    // What follows needs LibreOffice to convert the file and pdftotext to read the result.
    if (!fs::exists("/usr/bin/soffice")) GTEST_SKIP() << "LibreOffice is missing";
    // A template of our own: the amount in words as typed in capitals and in small letters.
    const auto model = state.dataFolder / "ConfirmareD.rtf";
    {
        // Binary mode keeps the \r\n line ends exactly as written.
        std::ofstream out(model, std::ios::binary);
        // The amount in words typed in capitals and in small letters, the blank locality between
        // angle brackets, and both dates.
        out << "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
               "\\pard\\f0\\fs22 SUS [SUMATEXT] JOS [sumatext] LOC <[LOCDEST]> DATA [DATACONF] "
               "BORD [BORDATA]\\par\r\n}\r\n";
    }
    // Prints again, this time over the template just written.
    const auto file = printConfirmation(db(), settings, id, dir / "out", {}, false).file;
    // A profile inside the test folder keeps LibreOffice away from the user's own installation.
    const auto profile = dir / "profile";
    const auto r = rarove::test::run(
        "/usr/bin/soffice",
        {"--headless", "-env:UserInstallation=file://" + profile.string(), "--convert-to", "pdf",
         "--outdir", (dir / "pdf").string(), file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto text = rarove::test::run("/usr/bin/pdftotext",
                                        {(dir / "pdf" / file.stem()).string() + ".pdf", "-"});
    // Runs of whitespace, line breaks from pdftotext included, become one space so the phrases
    // below can be found.
    const auto shown = std::regex_replace(text.out, std::regex("\\s+"), " ");
    // The placeholder typed in capitals shows the words in capitals, and the one in small letters
    // shows them in small letters.
    EXPECT_NE(shown.find("SUS UNAMIIDOUASUTECINCIZECI JOS unamiidouasutecincizeci"),
              std::string::npos)
        << shown;
    // The empty locality is shown as ten dots.
    EXPECT_NE(shown.find("LOC <..........>"), std::string::npos) << shown;
    // Both dates are shown as dd.mm.yyyy.
    EXPECT_NE(shown.find("DATA 10.05.2010 BORD 02.05.2010"), std::string::npos) << shown;
}

}  // namespace
}  // namespace rarove::docs::test
