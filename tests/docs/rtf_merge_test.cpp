// The RTF merge: how a template is split, how placeholders take their values, what a value
// may and may not do to the document, which output name is taken, which templates are
// refused. Expected texts are written out by hand.
#include "docs/rtf_merge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/folder_files.h"
#include "app/refusal.h"
#include "support/temp_dir.h"

namespace {

using rarove::app::Refusal;
using rarove::docs::MergeValue;
using rarove::docs::RtfMerge;
namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

using Record = std::vector<std::pair<std::string, MergeValue>>;

class Merge : public ::testing::Test {
protected:
    rarove::test::TempDir dir;

    // Merges the records into a fresh document and returns its bytes.
    std::string merge(const std::string& templ, const std::vector<Record>& records) {
        writeBytes(dir / "t.rtf", templ);
        RtfMerge m;
        m.setSource(dir / "t.rtf");
        m.setDestination(dir / "out.rtf");
        m.start();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i > 0) m.pageBreak();
            for (const auto& [k, v] : records[i])
                m.addPair(k, v);
            m.writeBody(1);
        }
        m.finish();
        return readBytes(dir / "out.rtf");
    }
    // The body lines written for one record of a one-line body.
    std::string line(const std::string& bodyLine, const Record& record) {
        const auto out = merge("{\\rtf1\r\n" + bodyLine + "\r\n}\r\n", {record});
        const std::string head = "{\\rtf1\r\n", tail = "}\r\n";
        EXPECT_EQ(out.substr(0, head.size()), head);
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
        return out.substr(head.size(), out.size() - head.size() - tail.size());
    }
};

TEST_F(Merge, PlaceholderSpellingAdaptsTheValue) {
    struct Case {
        std::string placeholder, key, value, expected;
    };
    const std::vector<Case> cases = {
        {"[NUMEP]", "[NumeP]", "Pop Ana", "POP ANA"},
        {"[NumeP]", "[NumeP]", "Pop Ana", "Pop Ana"},
        {"[numep]", "[NumeP]", "Pop Ana", "pop ana"},
        {"[cnp]", "[CNP]", "RO12AB", "ro12ab"},  // five characters, all small
        {"[Nr]", "[Nr]", "Ab7", "Ab7"},          // four characters, mixed
        {"[DL]", "[DL]", "doamna", "DOAMNA"},    // four characters, all capitals
        {"[X]", "[x]", "MiX", "MiX"},            // three characters: never adapted
        {"[GRUPA1]", "[GRUPA1]", "Impozit pe cladiri", "IMPOZIT PE CLADIRI"},
        {"[Taxe]", "[TAXE]", "Paza", "Paza"},      // found whatever the key's case
        {"[NUMEP]", "[NumeP]", "", ".........."},  // an empty value
        // Ş upper-cased stays Ş, ş stays small.
        {"[NUMEP]", "[NumeP]", "\xC8\x98tefan \xC5\x9F",
         "{\\uc1\\u350\\'aa}TEFAN {\\uc1\\u351\\'ba}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line("\\pard <" + c.placeholder + ">\\par", {{c.key, c.value}}),
                  "\\pard <" + c.expected + ">\\par\r\n")
            << c.placeholder << " " << c.value;
    }
}

TEST_F(Merge, ValuesAreDataNeverRtf) {
    struct Case {
        MergeValue value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Pop {Ana}\\par Z", "Pop (Ana)\\\\par Z"},
        {"}}}{", ")))("},
        {"a\\tab b", "a\\\\tab b"},  // typed text is never a tab
        // Ş and Ţ, with cedilla or comma below: the code page's bytes 0xAA and 0xDE.
        {"\xC5\x9E\xC5\xA2 \xC8\x98\xC8\x9A",
         "{\\uc1\\u350\\'aa}{\\uc1\\u354\\'de} {\\uc1\\u350\\'aa}{\\uc1\\u354\\'de}"},
        // The euro is in the code page, a snowman is not.
        {"\xE2\x82\xAC\xE2\x98\x83", "{\\uc1\\u8364\\'80}?"},
        {MergeValue("Paza ").tab().append("65 lei."), "Paza \\tab 65 lei."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line("\\pard [NumeP]\\par", {{"[NumeP]", c.value}}),
                  "\\pard " + c.expected + "\\par\r\n")
            << c.value.shown();
    // Upper-casing a placeholder's value never touches the tab's control word.
    EXPECT_EQ(line("\\pard [DEBITE]\\par",
                   {{"[DEBITE]", MergeValue("apa ").tab().append("total :10 lei.")}}),
              "\\pard APA \\tab TOTAL :10 LEI.\\par\r\n");
    EXPECT_EQ(MergeValue("a ").tab().append("b").shown(), "a \\tab b");
}

TEST_F(Merge, InsertedTextIsNeverSearchedAgain) {
    EXPECT_EQ(
        line("\\pard [NumeP] / [CNP] / [ADRESA]\\par",
             {{"[NumeP]", "[NumeP] [CNP]"}, {"[CNP]", "123"}, {"[ADRESA]", "Str. [cnp] [Nr]"}}),
        "\\pard [NumeP] [CNP] / 123 / STR. [CNP] [NR]\\par\r\n");
    // Overlapping brackets: the placeholder inside wins, the rest is text.
    EXPECT_EQ(line("\\pard [a[Nr]] [Nr\\par", {{"[Nr]", "7"}}), "\\pard [a7] [Nr\\par\r\n");
}

TEST_F(Merge, RepeatedKeysWriteTheLineOncePerValue) {
    const Record fees = {{"[Taxe]", "a"}, {"[Taxe]", "b"}, {"[Taxe]", "c"}, {"[Nr]", "9"}};
    // A table row holding the key: one row per value, in order.
    EXPECT_EQ(line("\\pard\\par\r\n\\trowd\\cellx900 \\pard\\intbl [Taxe] [Nr]\\cell\\row", fees),
              "\\pard\\par\r\n"
              "\\trowd\\cellx900 \\pard\\intbl a 9\\cell\\row\r\n"
              "\\trowd\\cellx900 \\pard\\intbl b 9\\cell\\row\r\n"
              "\\trowd\\cellx900 \\pard\\intbl c 9\\cell\\row\r\n");
    // Twice on one line: successive values, none used twice.
    EXPECT_EQ(line("\\pard [Taxe] [taxe]\\par", fees),
              "\\pard a b\\par\r\n\\pard c ..........\\par\r\n");
    // Two runs on one line: written until the longer is used up.
    EXPECT_EQ(line("\\pard [A]-[B]\\par",
                   {{"[A]", "a1"}, {"[A]", "a2"}, {"[A]", "a3"}, {"[B]", "b1"}, {"[B]", "b2"}}),
              "\\pard a1-b1\\par\r\n\\pard a2-b2\\par\r\n\\pard a3-..........\\par\r\n");
    // Each line starts the run again.
    EXPECT_EQ(line("\\pard [Taxe]\\par\r\n\\pard ([Taxe])\\par", fees),
              "\\pard a\\par\r\n\\pard b\\par\r\n\\pard c\\par\r\n"
              "\\pard (a)\\par\r\n\\pard (b)\\par\r\n\\pard (c)\\par\r\n");
}

TEST_F(Merge, RepeatedKeyOnALineThatClosesAGroupOpenedBefore) {
    // A word processor's layout: each text on its own line, ending with the closing brace
    // of its formatting group. Repeating such a line would close groups that are not open;
    // the stretch up to the brace is repeated instead, in the same paragraph.
    const Record record = {{"[Nr]", "7"}, {"[Taxe]", "a"}, {"[Taxe]", "b"}, {"[Taxe]", "c"},
                           {"[A]", "1"},  {"[A]", "2"},    {"[A]", "3"}};
    EXPECT_EQ(merge("{\\rtf1\\ansi\r\n"
                    "\\pard\\plain {\\f5\\loch\r\n"
                    "[Nr]: [Taxe]}\r\n"
                    "\\par \\pard\\plain\\intbl {\\f5\\loch\r\n"
                    "[Taxe]}\\cell\\pard\\plain\\intbl {\\f5\\loch\r\n"
                    "x}\\cell\\row\r\n"
                    "\\pard {\\f5 [A] [A]}\\par\r\n"
                    "[A]}{[A]\r\n"
                    "}\\par }\r\n",
                    {record}),
              "{\\rtf1\\ansi\r\n"
              "\\pard\\plain {\\f5\\loch\r\n"
              "7: a\\par 7: b\\par 7: c}\r\n"
              "\\par \\pard\\plain\\intbl {\\f5\\loch\r\n"
              "a\\par b\\par c}\\cell\\pard\\plain\\intbl {\\f5\\loch\r\n"
              "x}\\cell\\row\r\n"
              // A line whose braces close within it is repeated whole.
              "\\pard {\\f5 1 2}\\par\r\n"
              "\\pard {\\f5 3 ..........}\\par\r\n"
              // A brace between the run's placeholders: the whole line, as a last resort.
              "1}{2\r\n"
              "3}{..........\r\n"
              "}\\par \r\n"
              "}\r\n");
}

TEST_F(Merge, AKeyAddedAgainLaterKeepsItsFirstValue) {
    EXPECT_EQ(line("\\pard [Judet] [Nr]\\par\r\n\\pard [judet]\\par",
                   {{"[Judet]", "Olt"}, {"[Nr]", "1"}, {"[Judet]", "Alba"}}),
              "\\pard Olt 1\\par\r\n\\pard olt\\par\r\n");
    // Keys differing in case are different keys, but the placeholder finds the first.
    EXPECT_EQ(line("\\pard [Debite]\\par", {{"[DEBITE]", "x"}, {"[Debite]", "y"}}),
              "\\pard x\\par\r\n");
}

TEST_F(Merge, TemplateIsSplitIntoHeaderAndBody) {
    // Header lines, the first line's part before \pard, empty body lines skipped, the
    // closing line without its last character, nothing after it.
    EXPECT_EQ(merge("{\\rtf1\\ansi\r\n{\\fonttbl{\\f0 Arial;}}\r\n\\margl1134 \\pard A [X]\\par\r\n"
                    "\r\n{\\b B}\\par\n\rC\\par}\r\nafter the end\r\n",
                    {{{"[X]", "x"}}}),
              "{\\rtf1\\ansi\r\n{\\fonttbl{\\f0 Arial;}}\r\n\\margl1134 \r\n\\pard A x\\par\r\n"
              "{\\b B}\\par\r\nC\\par\r\n}\r\n");
    // One line: the body is that line without its closing brace.
    EXPECT_EQ(merge("{\\rtf1\\ansi \\pard Hello [X]\\par }", {{{"[X]", "x"}}}),
              "{\\rtf1\\ansi \r\n\\pard Hello x\\par \r\n}\r\n");
    // Escaped braces of the template's text do not count.
    EXPECT_EQ(merge("{\\rtf1 \\pard open \\{ here\\par\r\nnext \\\\\\par\r\n}\r\n", {{}}),
              "{\\rtf1 \r\n\\pard open \\{ here\\par\r\nnext \\\\\\par\r\n}\r\n");
}

TEST_F(Merge, SeveralRecordsAndCopies) {
    const std::string templ = "{\\rtf1\r\n\\pard [Nr]\\par\r\n}\r\n";
    EXPECT_EQ(merge(templ, {{{"[Nr]", "1"}}, {{"[Nr]", "2"}}, {{"[Nr]", "3"}}}),
              "{\\rtf1\r\n\\pard 1\\par\r\n\\par \\page\r\n\\pard 2\\par\r\n\\par \\page\r\n"
              "\\pard 3\\par\r\n}\r\n");
    // Copies of one record, and pairs cleared after each step.
    writeBytes(dir / "t.rtf", templ);
    RtfMerge m;
    m.setSource(dir / "t.rtf");
    m.setDestination(dir / "out.rtf");
    m.start();
    m.addPair("[Nr]", "5");
    m.writeBody(2);
    EXPECT_TRUE(m.pairs().empty());
    m.pageBreak();
    m.writeBody(1);
    m.finish();
    EXPECT_EQ(readBytes(dir / "out.rtf"),
              "{\\rtf1\r\n\\pard 5\\par\r\n\\page\r\n\\pard 5\\par\r\n\\par \\page\r\n"
              "\\pard [Nr]\\par\r\n}\r\n");
}

TEST_F(Merge, BadTemplatesAreRefusedAndNothingIsCreated) {
    fs::create_directory(dir / "folder.rtf");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty.rtf", ""},
        {"blank.rtf", " \r\n\r\n"},
        {"text.rtf", "Stimate domn,\r\n\\pard [NumeP]\r\n}"},
        {"nopard.rtf", "{\\rtf1\\ansi\r\nHello\\par\r\n}\r\n"},
        {"open.rtf", "{\\rtf1\r\n\\pard {\\b [NumeP]\\par\r\n}\r\n"},
        {"escaped.rtf", "{\\rtf1\r\n\\pard \\}\\par\r\n"},
        {"missing.rtf", "-"},
        {"folder.rtf", "-"},
    };
    for (const auto& [name, bytes] : cases) {
        if (bytes != "-") writeBytes(dir / name, bytes);
        RtfMerge m;
        m.setSource(dir / name);
        m.setDestination(dir / "out.rtf");
        try {
            m.start();
            ADD_FAILURE() << name << " was accepted";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.title(), "Listare");
            EXPECT_NE(std::string(r.what()).find((dir / name).string()), std::string::npos)
                << r.what();
        }
        EXPECT_FALSE(fs::exists(dir / "out.rtf")) << name;
        EXPECT_THROW(m.writeBody(1), Refusal);
    }
}

TEST_F(Merge, DestinationThatCannotBeCreatedIsAnError) {
    writeBytes(dir / "t.rtf", "{\\rtf1 \\pard x\\par }");
    RtfMerge m;
    m.setSource(dir / "t.rtf");
    m.setDestination(dir / "no-such-folder" / "out.rtf");
    EXPECT_THROW(m.start(), Refusal);
}

TEST_F(Merge, DestinationTakesTheFirstFreeNumber) {
    const auto out = dir / "out";
    RtfMerge m;
    // Free.
    EXPECT_EQ(m.chooseDestination(out, "Cert"), out / "Cert0.rtf");
    writeBytes(out / "Cert0.rtf", "old");
    // Present and deletable: deleted and taken again.
    EXPECT_EQ(m.chooseDestination(out, "Cert"), out / "Cert0.rtf");
    EXPECT_FALSE(fs::exists(out / "Cert0.rtf"));
    // Open in the word processor (its lock file beside it): kept, the next one taken.
    writeBytes(out / "Cert0.rtf", "open");
    writeBytes(rarove::app::officeLockFile(out / "Cert0.rtf"), "lock");
    EXPECT_EQ(out / ".~lock.Cert0.rtf#", rarove::app::officeLockFile(out / "Cert0.rtf"));
    EXPECT_EQ(m.chooseDestination(out, "Cert"), out / "Cert1.rtf");
    EXPECT_EQ(readBytes(out / "Cert0.rtf"), "open");
    // Closed again: Cert0 is reused.
    fs::remove(out / ".~lock.Cert0.rtf#");
    EXPECT_EQ(m.chooseDestination(out, "Cert"), out / "Cert0.rtf");
    // All 1000 open: an error, the destination unchanged.
    for (int n = 0; n <= 999; ++n) {
        const auto f = out / ("Cert" + std::to_string(n) + ".rtf");
        writeBytes(f, "x");
        writeBytes(rarove::app::officeLockFile(f), "lock");
    }
    EXPECT_THROW(m.chooseDestination(out, "Cert"), Refusal);
    EXPECT_EQ(m.destination(), out / "Cert0.rtf");
}

}  // namespace
