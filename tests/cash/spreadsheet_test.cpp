/*
 * Tests the plain sheet writer and the chooser of output file names. A SpreadsheetWriter keeps a
 * current font, alignment and border set, applies them to every cell written after them, and is
 * checked twice: through its own rows() and valueAt() view, and by reading the saved .xlsx back as
 * JSON with readWorkbook. outputSpreadsheet is checked against the lock files that spreadsheet
 * programs leave beside open files, and against the limit of names from Rap0 to Rap100.
 */
#include "cash/spreadsheet.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db/errors.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

namespace fs = std::filesystem;
using namespace rarove::cash;
using rarove::test::readWorkbook;

// Creates or truncates p with one byte, enough for tests that only need the name to exist.
void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

// Sorts the names so tests can compare against a fixed vector whatever order the directory
// iterator yields.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SpreadsheetWriter, WritesFontsAlignmentsBordersWidthsAndMarginsThatAReaderSees) {
    rarove::test::TempDir dir;
    SpreadsheetWriter w("Lista");
    // Font indices are handed out in registration order from 0, and useFont takes such an index,
    // so 3 is out of range below.
    const int normal = w.registerFont("Arial", 13);
    const int title = w.registerFont("Arial Black", 16, true);
    const int small = w.registerFont("Courier New", 12);
    EXPECT_EQ(normal, 0);
    EXPECT_EQ(title, 1);
    EXPECT_EQ(small, 2);
    w.setMargins(kStandardMargins);
    w.setEmptyHeaderAndFooter();
    w.setColumnWidth(1, 8);
    w.setColumnWidth(3, 28);

    // Style settings persist: each write takes the font, alignment and borders set last, until
    // they are changed again.
    w.useFont(title);
    w.setAlignment(3);
    w.setBorders(Borders::all());
    w.writeText(1, 1, "Primaria Deal");
    w.useFont(normal);
    w.setAlignment(2);
    // The four flags are top, bottom, left, right, as the saved strings show: this gives "tb" on
    // A2, {false,false,true,true} gives "lr" on B2 and {false,true,true,false} gives "bl" on C2.
    w.setBorders({true, true, false, false});
    w.writeNumber(2, 1, 150);
    w.setBorders({false, false, true, true});
    w.writeEmpty(2, 2);
    w.setAlignment(1);
    w.setBorders({false, true, true, false});
    w.writeText(2, 3, "stanga");
    // Alignment 0 stores no alignment (A3's align reads null); 1, 2 and 3 save as left, right and
    // center, and 4 is rejected.
    w.setAlignment(0);
    w.setBorders(Borders::none());
    w.writeText(3, 1, "inlocuit");
    w.useFont(small);
    w.writeNumber(3, 1, 7.25);  // the later write replaces the cell
    w.writeFormula(4, 1, "=SUM(A2:A3)");
    EXPECT_EQ(w.lastRow(), 4);
    // What the sheet holds, read back as the command line prints it.
    using V = SpreadsheetWriter::Value;
    // Each row ends at its last written cell: row 3 holds one value, while the empty cell written
    // at B2 shows as std::monostate between two values.
    const auto rows = w.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<V>{std::string("Primaria Deal")}));
    EXPECT_EQ(rows[1], (std::vector<V>{150.0, std::monostate{}, std::string("stanga")}));
    EXPECT_EQ(rows[2], (std::vector<V>{7.25}));
    EXPECT_EQ(w.valueAt(4, 1), V(std::string("=SUM(A2:A3)")));
    // A cell never written reads as an empty Value rather than throwing.
    EXPECT_EQ(w.valueAt(9, 9), V());
    EXPECT_THROW(w.useFont(3), std::out_of_range);
    EXPECT_THROW(w.setAlignment(4), std::invalid_argument);
    // Rows and columns count from 1, so row 0 is out of range.
    EXPECT_THROW(w.writeText(0, 1, "x"), std::out_of_range);

    const auto file = dir / "Lista0.xlsx";
    w.save(file);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Lista0.xlsx"});

    const auto book = readWorkbook(file);
    ASSERT_FALSE(book.is_null());
    EXPECT_EQ(book["sheet"], "Lista");
    EXPECT_EQ(book["margins"], nlohmann::json::parse("[0.6, 0.4, 0.3, 0.4]"));
    EXPECT_EQ(book["header"], "");
    EXPECT_EQ(book["footer"], "");
    // A width of n characters is stored with the reader's padding of 0.71 characters.
    EXPECT_NEAR(book["widths"]["A"].get<double>(), 8.71, 0.01);
    EXPECT_NEAR(book["widths"]["C"].get<double>(), 28.71, 0.01);
    // Only columns 1 and 3 were given widths, so B has none.
    EXPECT_FALSE(book["widths"].contains("B"));

    const auto& c = book["cells"];
    EXPECT_EQ(c["A1"]["v"], "Primaria Deal");
    EXPECT_EQ(c["A1"]["font"], "Arial Black");
    // Sizes passed to registerFont are pixels saved as points at 0.75 pt each: 16 px gives 12, 13
    // px gives 9.75, 12 px gives 9.
    EXPECT_EQ(c["A1"]["size"], 12.0);  // 16 px
    EXPECT_EQ(c["A1"]["bold"], true);
    EXPECT_EQ(c["A1"]["align"], "center");
    EXPECT_EQ(c["A1"]["border"], "tblr");
    EXPECT_EQ(c["A2"]["v"], 150);
    EXPECT_EQ(c["A2"]["font"], "Arial");
    EXPECT_EQ(c["A2"]["size"], 9.75);  // 13 px
    EXPECT_EQ(c["A2"]["bold"], false);
    EXPECT_EQ(c["A2"]["align"], "right");
    EXPECT_EQ(c["A2"]["border"], "tb");
    EXPECT_TRUE(c["B2"]["v"].is_null());
    EXPECT_EQ(c["B2"]["border"], "lr");
    EXPECT_EQ(c["C2"]["align"], "left");
    EXPECT_EQ(c["C2"]["border"], "bl");
    EXPECT_EQ(c["A3"]["v"], 7.25);
    EXPECT_EQ(c["A3"]["t"], "n");
    EXPECT_EQ(c["A3"]["font"], "Courier New");
    EXPECT_EQ(c["A3"]["size"], 9.0);  // 12 px = 9 pt
    EXPECT_TRUE(c["A3"]["align"].is_null());
    EXPECT_EQ(c["A3"]["border"], "");
    EXPECT_EQ(c["A4"]["v"], "=SUM(A2:A3)");
}

TEST(SpreadsheetWriter, AFailedSaveLeavesNoFileBehind) {
    rarove::test::TempDir dir;
    SpreadsheetWriter w;
    w.writeText(1, 1, "x");
    // The folder "lipsa" does not exist, so saving fails with IoError and nothing is left in dir.
    EXPECT_THROW(w.save(dir / "lipsa" / "Bord0.xlsx"), rarove::db::IoError);
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(OutputSpreadsheet, ANameHeldOpenBySpreadsheetProgramCountsAsTaken) {
    rarove::test::TempDir dir;
    const auto out = dir / "Output";
    // With no files present, the first name is the prefix followed by 0.
    EXPECT_EQ(outputSpreadsheet(out, "Rap"), out / "Rap0.xlsx");

    // LibreOffice holds Rap0.xlsx open: it is neither removed nor taken.
    touch(out / "Rap0.xlsx");
    touch(out / ".~lock.Rap0.xlsx#");
    // A ".~lock.<name>#" file marks the name as held open, so it is skipped and the file itself is
    // kept.
    EXPECT_EQ(outputSpreadsheet(out, "Rap"), out / "Rap1.xlsx");
    EXPECT_TRUE(fs::exists(out / "Rap0.xlsx"));
    // Excel's owner file does the same, even with the file itself gone.
    touch(out / "~$Rap1.xlsx");
    // A "~$" owner file marks Rap1 as taken even though Rap1.xlsx itself does not exist.
    EXPECT_EQ(outputSpreadsheet(out, "Rap"), out / "Rap2.xlsx");
    // A closed old output is removed and its name reused.
    fs::remove(out / ".~lock.Rap0.xlsx#");
    // With its lock gone, Rap0.xlsx is a closed old output: it is deleted and its name returned.
    EXPECT_EQ(outputSpreadsheet(out, "Rap"), out / "Rap0.xlsx");
    EXPECT_FALSE(fs::exists(out / "Rap0.xlsx"));
}

TEST(OutputSpreadsheet, AllHundredAndOneNamesTakenIsAnErrorNamingTheFolder) {
    rarove::test::TempDir dir;
    // Locks for Rap0 through Rap100 make all 101 names taken.
    for (int n = 0; n <= 100; ++n)
        touch(dir / (".~lock.Rap" + std::to_string(n) + ".xlsx#"));
    try {
        outputSpreadsheet(dir.path(), "Rap");
        FAIL() << "a name was given";
    } catch (const rarove::app::Refusal& r) {
        EXPECT_EQ(r.kind(), rarove::app::RefusalKind::Error);
        EXPECT_EQ(r.title(), kSaveTitle);
        // The message names the folder and the last name tried, Rap100.xlsx.
        EXPECT_NE(std::string(r.what()).find(dir.path().string()), std::string::npos) << r.what();
        EXPECT_NE(std::string(r.what()).find("Rap100.xlsx"), std::string::npos) << r.what();
    }
    fs::remove(dir / ".~lock.Rap100.xlsx#");
    // Freeing only the last name shows that the search goes up to 100 inclusive.
    EXPECT_EQ(outputSpreadsheet(dir.path(), "Rap"), dir / "Rap100.xlsx");
}

}  // namespace
