/*
 * Tests filling a spreadsheet template. SpreadsheetTemplate::open reads an .xlsx, replaceTag swaps
 * tag cells for values, fillRows expands the marker row into one row per record and moves
 * everything below it, and save writes a copy. Each test writes a template with
 * writeRegisterTemplate or writePaymentsTemplate, or reshapes one with Python scripts run through
 * runPython. The saved workbook is then read back as JSON with readWorkbook, or with openpyxl. The
 * cases cover totals that must span exactly the filled rows, dates, shared formulas and the
 * calculation chain, templates restyled or resaved by other programs, and files that must be
 * refused with a clear message.
 */
#include "cash/template_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cash/spreadsheet.h"
#include "cash/spreadsheet_templates.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

namespace fs = std::filesystem;
using namespace rarove::cash;
using nlohmann::json;
using rarove::db::Value;
using rarove::test::readWorkbook;
using rarove::test::runPython;

// Reads the whole file as raw bytes, so the template can be compared before and after filling.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The day view's records as the register prints them.
DataSet registerRows(int count) {
    // Record i gets id 10+i, document "DOC i+1" and cashier CASIER1; only the second record (i ==
    // 1) pays 200 and receives nothing, the others receive 100*(i+1). For count 3 that is receipts
    // 100, 0, 300 and payments 0, 200, 0.
    DataSet d;
    d.fields = {{"IDRC", FieldKind::Number},    {"DATAI", FieldKind::Date},
                {"DOCJUS", FieldKind::Text},    {"PLATIT", FieldKind::Number},
                {"INCASAT", FieldKind::Number}, {"INCANUME", FieldKind::Text}};
    for (int i = 0; i < count; ++i)
        d.rows.push_back(
            {Value{std::int64_t{10 + i}}, Value{std::string("2010-03-31")},
             Value{"DOC " + std::to_string(i + 1)}, Value{std::int64_t{i == 1 ? 200 : 0}},
             Value{std::int64_t{i == 1 ? 0 : 100 * (i + 1)}}, Value{std::string("CASIER1")}});
    return d;
}

// Moves a filled template to `target`.
fs::path fillRegister(const fs::path& templ, const fs::path& target, int records) {
    // The template is opened afresh on each call, and fillRows runs after the tags are set, so
    // every case starts from the unchanged file with the title and a carried-over balance of 1000.
    auto t = SpreadsheetTemplate::open(templ);
    t.replaceTag("#PRIMARIA", "Primaria Deal");
    t.replaceTag("#SOLDINI", 1000.0);
    t.fillRows(registerRows(records));
    t.save(target);
    return target;
}

// Each test gets a fresh temporary folder holding both generated templates and an empty Output
// folder.
class TemplateExportTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    fs::path regCasa = dir / "RegCasa.xlsx";
    fs::path listPlat = dir / "ListPlat.xlsx";
    fs::path out = dir / "Output";

    void SetUp() override {
        writeRegisterTemplate(regCasa);
        writePaymentsTemplate(listPlat);
        fs::create_directories(out);
    }
};

TEST_F(TemplateExportTest, TotalsCoverExactlyTheFilledRows) {
    const std::string before = bytesOf(regCasa);
    struct Case {
        int records;
        const char* total;    // cell of the total of "Incasat"
        const char* formula;  // its formula
        const char* final;    // cell of "SOLD FINAL"'s value
        const char* balance;  // its formula
    };
    // In the register template the marker is row 9, the total under it is row 10 summing D8:D9,
    // and the balance is the row below the total. n records replace the marker row with n rows, so
    // the total lands on row 9+n summing D8:D(8+n). With 0 records it moves up to D9 over D8:D8;
    // with 3 it moves down to D12 over D8:D11.
    const Case cases[] = {
        {0, "D9", "=SUM(D8:D8)", "C10", "=C6+D9-E9"},
        {1, "D10", "=SUM(D8:D9)", "C11", "=C6+D10-E10"},
        {3, "D12", "=SUM(D8:D11)", "C13", "=C6+D12-E12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        const auto file =
            fillRegister(regCasa, out / ("Rap" + std::to_string(c.records) + ".xlsx"), c.records);
        const auto book = readWorkbook(file);
        ASSERT_FALSE(book.is_null());
        const auto& cells = book["cells"];
        EXPECT_EQ(cells[c.total]["v"], c.formula);
        EXPECT_EQ(cells[c.final]["v"], c.balance);
        EXPECT_EQ(cells["A1"]["v"], "Primaria Deal");
        EXPECT_EQ(cells["A1"]["bold"], true);  // the tag cell's style stays
        EXPECT_EQ(cells["C6"]["v"], 1000);
        EXPECT_EQ(cells["C6"]["t"], "n");
        // The saved workbook asks the reader for a full recalculation.
        EXPECT_TRUE(book["calc_full"].get<bool>());
        // The records, from the marker's row, in the marker row's style.
        for (int i = 0; i < c.records; ++i) {
            const std::string r = std::to_string(9 + i);
            EXPECT_EQ(cells["A" + r]["v"], i + 1);
            EXPECT_EQ(cells["B" + r]["v"], "DOC " + std::to_string(i + 1));
            EXPECT_EQ(cells["C" + r]["v"], "CASIER1");
            EXPECT_EQ(cells["D" + r]["v"], i == 1 ? 0 : 100 * (i + 1));
            EXPECT_EQ(cells["E" + r]["v"], i == 1 ? 200 : 0);
            EXPECT_EQ(cells["B" + r]["border"], "tblr");
            EXPECT_FALSE(cells.contains("F" + r) && !cells["F" + r]["v"].is_null());
        }
        // The rows below moved up or down with their tags.
        const std::string signature = std::to_string(13 + c.records);
        EXPECT_EQ(cells["B" + signature]["v"], "#Casier");
    }
    EXPECT_EQ(bytesOf(regCasa), before);  // the template is never written
}

TEST_F(TemplateExportTest, TagsAreTrimmedCaseInsensitiveAndReplacedOnce) {
    auto t = SpreadsheetTemplate::open(regCasa);
    EXPECT_EQ(t.sheetName(), "RegCasa");
    // Tags are matched after trimming and ignoring case. The return value counts the cells
    // replaced, so a second call finds no tag left and returns 0.
    EXPECT_EQ(t.replaceTag("#CASIER", "POPESCU"), 1);  // the template writes "#Casier"
    EXPECT_EQ(t.replaceTag("#CASIER", "ALTUL"), 0);
    EXPECT_EQ(t.replaceTag("  #contabil ", "IONESCU"), 1);
    t.save(out / "Rap0.xlsx");
    const auto cells = readWorkbook(out / "Rap0.xlsx")["cells"];
    EXPECT_EQ(cells["B14"]["v"], "POPESCU");
    EXPECT_EQ(cells["D14"]["v"], "IONESCU");
}

TEST_F(TemplateExportTest, DatesGoInAsDayNumbersAndShowAsDatesInDateCells) {
    auto t = SpreadsheetTemplate::open(listPlat);
    DataSet d;
    d.fields = {
        {"DATAI", FieldKind::Date}, {"DOCJUS", FieldKind::Text}, {"PLATIT", FieldKind::Number}};
    d.rows = {
        {Value{std::string("2010-03-31")}, Value{std::string("CHIT 1")}, Value{std::int64_t{150}}},
        {Value{}, Value{std::string("FARA DATA")}, Value{std::int64_t{20}}}};
    EXPECT_EQ(t.fillRows(d), 2);
    t.save(out / "Rap0.xlsx");
    const auto cells = readWorkbook(out / "Rap0.xlsx")["cells"];
    // A record's date in a cell formatted "dd.mm.yyyy" reads back as that text, while an empty
    // date leaves the cell empty.
    EXPECT_EQ(cells["C8"]["v"], "31.03.2010");  // "#DATAI" is a "dd.mm.yyyy" cell
    EXPECT_EQ(cells["C8"]["fmt"], "dd.mm.yyyy");
    EXPECT_TRUE(cells["C9"]["v"].is_null());
    EXPECT_EQ(cells["B8"]["v"], 1);
    EXPECT_EQ(cells["B9"]["v"], 2);
    // With two records on rows 8 and 9, the total below them spans E7:E9.
    EXPECT_EQ(cells["E10"]["v"], "=SUM(E7:E9)");
    // 1900-03-01 is day 61 rather than 60, so day numbers follow the spreadsheet convention that
    // counts a 29 February 1900.
    EXPECT_EQ(serialDay(std::chrono::year{2010} / std::chrono::March / 31), 40268);
    EXPECT_EQ(serialDay(std::chrono::year{1900} / std::chrono::March / 1), 61);
}

// A template restyled by the office: other tag spellings and columns, two marker rows,
// references of every kind, a merge and heights below the marker, a second sheet.
constexpr const char* kRestyled = R"PY(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Date"
alta = wb.create_sheet("Alta")
ws["A1"] = "#titlu"
ws["A3"] = "#DBF"
ws["A6"] = "%nrcrt"; ws["B6"] = "#idrc"; ws["C6"] = "#datai"; ws["D6"] = " #DataI "
ws["D6"].number_format = "dd.mm.yyyy"
ws["E6"] = "#platit"; ws["F6"] = "#necunoscut"; ws["G6"] = " #dbf "; ws["H6"] = "=E6*2"
ws["I6"] = "=I5+E6"
ws["E7"] = "=SUM(E5:E6)"; ws["F7"] = "=$E$7+SUM($E$5:$E$6)"
ws["G7"] = '=LEN("D9")+LOG10(100)+Alta!B6+E6'
ws.merge_cells("A8:C8"); ws["A8"] = "sub"
ws["A8"].font = Font(name="Times New Roman", bold=True, size=14)
ws["A8"].fill = PatternFill("solid", fgColor="FFFFFF00")
ws.row_dimensions[6].height = 30
ws.row_dimensions[8].height = 40
ws.print_area = "A1:I8"
alta["A1"] = "=Date!E7"; alta["B6"] = 5; alta["C1"] = "=E7"
from openpyxl.formatting.rule import CellIsRule
from openpyxl.worksheet.datavalidation import DataValidation
ws.conditional_formatting.add("E6", CellIsRule(operator="lessThan", formula=["E7"],
                                               fill=PatternFill("solid", fgColor="FFFF0000")))
dv = DataValidation(type="whole", operator="greaterThan", formula1="E7")
ws.add_data_validation(dv)
dv.add("B6:B7")
wb.save(sys.argv[1])
)PY";

TEST_F(TemplateExportTest, RestyledTemplateRowsMoveAsInASpreadsheetProgram) {
    // Row 3's "#DBF" is not used: row 6, which also holds " #dbf ", is the marker. Three records
    // fill rows 6 to 8, so rows 7 and 8 of the template move to 9 and 10, and every reference,
    // merge, height, print area, rule and validation is expected to shift the same way.
    const auto restyled = dir / "Restyled.xlsx";
    runPython(kRestyled, {restyled.string()});
    auto t = SpreadsheetTemplate::open(restyled);
    EXPECT_EQ(t.replaceTag("#TITLU", "Titlu"), 1);
    DataSet d;
    d.fields = {
        {"IDRC", FieldKind::Number}, {"DATAI", FieldKind::Date}, {"PLATIT", FieldKind::Number}};
    d.rows = {{Value{std::int64_t{5}}, Value{std::string("2010-03-31")}, Value{std::int64_t{150}}},
              {Value{std::int64_t{6}}, Value{std::string("2010-04-01")}, Value{std::int64_t{20}}},
              {Value{std::int64_t{7}}, Value{std::string("2010-04-02")}, Value{std::int64_t{1}}}};
    EXPECT_EQ(t.fillRows(d), 3);
    t.save(out / "Rap0.xlsx");

    const auto book = readWorkbook(out / "Rap0.xlsx");
    const auto& c = book["cells"];
    EXPECT_EQ(c["A1"]["v"], "Titlu");
    EXPECT_EQ(c["A3"]["v"], "#DBF");  // an earlier marker row is not the marker
    for (int i = 0; i < 3; ++i) {
        const std::string r = std::to_string(6 + i);
        // Per filled row: "%nrcrt" numbers, "#idrc" takes IDRC, an unknown tag stays as text, the
        // marker cell is cleared, and formulas in the marker row are shifted to each record's row.
        EXPECT_EQ(c["A" + r]["v"], i + 1);
        EXPECT_EQ(c["B" + r]["v"], 5 + i);
        EXPECT_EQ(c["F" + r]["v"], "#necunoscut");
        EXPECT_TRUE(!c.contains("G" + r) || c["G" + r]["v"].is_null());
        EXPECT_EQ(c["H" + r]["v"], "=E" + r + "*2");
        EXPECT_EQ(c["I" + r]["v"], "=I" + std::to_string(5 + i) + "+E" + r);
        EXPECT_EQ(book["heights"][r], 30);
    }
    // The same date gives the day number in the general cell C6 and formatted text in the date
    // cell D6, and later rows add one per day: 40270 is 2 April.
    EXPECT_EQ(c["C6"]["v"], 40268);  // a general cell shows the day number
    EXPECT_EQ(c["D6"]["v"], "31.03.2010");
    // Absolute references shift just as relative ones do: $E$7 becomes $E$9 and $E$5:$E$6 becomes
    // $E$5:$E$8.
    EXPECT_EQ(c["E9"]["v"], "=SUM(E5:E8)");
    EXPECT_EQ(c["F9"]["v"], "=$E$9+SUM($E$5:$E$8)");
    // The text "D9", the function LOG10 and the other sheet's B6 stay as written, while E6, a
    // single-cell reference from outside into the replaced marker row, becomes #REF!.
    EXPECT_EQ(c["G9"]["v"], "=LEN(\"D9\")+LOG10(100)+Alta!B6+#REF!");
    EXPECT_EQ(book["merges"], json::parse(R"(["A10:C10"])"));
    EXPECT_EQ(c["A10"]["font"], "Times New Roman");
    EXPECT_EQ(c["A10"]["fill"], "FFFFFF00");
    EXPECT_EQ(book["heights"]["10"], 40);
    // The print area's end row moves from 8 to 10, written with absolute references.
    EXPECT_EQ(book["print_area"], json::parse(R"(["$A$1:$I$10"])"));

    // The other sheet's reference to this one follows; its own references stay.
    const auto other = runPython(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1])['Alta']\n"
        "print(ws['A1'].value, ws['C1'].value)\n",
        {(out / "Rap0.xlsx").string()});
    // Alta's "Date!E7" follows the moved total, while its own "=E7" points at Alta and stays.
    EXPECT_EQ(other, "=Date!E9 =E7\n");
    // A format of the marker row covers the records; formulas of rules follow the rows.
    const auto formats = runPython(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1])['Date']\n"
        "for cf in ws.conditional_formatting:\n"
        "    print(cf.sqref, [r.formula for r in cf.rules])\n"
        "for dv in ws.data_validations.dataValidation:\n"
        "    print(dv.sqref, dv.formula1)\n",
        {(out / "Rap0.xlsx").string()});
    // The conditional format on the marker cell E6 now covers the three records, and the
    // validation range B6:B7 grows to B6:B9; both formulas follow E7 to E9.
    EXPECT_EQ(formats, "E6:E8 [['E9']]\nB6:B9 E9\n");

    // Work on the filled rows after filling sees them as cells.
    EXPECT_EQ(t.replaceTag("#NECUNOSCUT", "gasit"), 3);
    t.save(out / "Rap1.xlsx");
    const auto again = readWorkbook(out / "Rap1.xlsx");
    EXPECT_EQ(again["cells"]["F8"]["v"], "gasit");
    EXPECT_EQ(again["cells"]["C8"]["v"], 40270);
    EXPECT_EQ(again["cells"]["E9"]["v"], "=SUM(E5:E8)");
}

TEST_F(TemplateExportTest, NoMarkerFillsNothing) {
    auto t = SpreadsheetTemplate::open(regCasa);
    // Replacing "#DBF" with an empty string removes the marker, so fillRows adds nothing and
    // returns 0, and the template's rows stay where they were.
    EXPECT_EQ(t.replaceTag("#DBF", ""), 1);
    EXPECT_EQ(t.fillRows(registerRows(2)), 0);
    t.save(out / "Rap0.xlsx");
    const auto cells = readWorkbook(out / "Rap0.xlsx")["cells"];
    EXPECT_EQ(cells["A9"]["v"], "#NRCRT");
    EXPECT_EQ(cells["D10"]["v"], "=SUM(D8:D9)");
}

// Excel writes a formula filled across as one shared formula and keeps a calculation
// chain; the copy of the template gets both, as a workbook saved by Excel has them.
constexpr const char* kExcelLike = R"PY(
import sys, zipfile, re
src, dst = sys.argv[1], sys.argv[2]
zin = zipfile.ZipFile(src)
zout = zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED)
for item in zin.infolist():
    data = zin.read(item.filename)
    if item.filename == "xl/worksheets/sheet1.xml":
        s = data.decode()
        s = s.replace('<f>SUM(D8:D9)</f><v>0</v>', '<f t="shared" ref="D10:E10" si="0">SUM(D8:D9)</f><v>0</v>')
        s = s.replace('<f>SUM(E8:E9)</f><v>0</v>', '<f t="shared" si="0"/><v>0</v>')
        data = s.encode()
    if item.filename == "xl/_rels/workbook.xml.rels":
        data = data.replace(b'</Relationships>', b'<Relationship Id="rId99" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>')
    if item.filename == "[Content_Types].xml":
        data = data.replace(b'</Types>', b'<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>')
    zout.writestr(item, data)
zout.writestr("xl/calcChain.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="D10" i="1"/></calcChain>')
zout.close()
)PY";

constexpr const char* kListParts = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
print("calcChain" in "".join(names), b"calcChain" in z.read("xl/_rels/workbook.xml.rels"),
      b"calcChain" in z.read("[Content_Types].xml"), b'</f><v>' in z.read("xl/worksheets/sheet1.xml"))
)PY";

// kExcelLike turns the two totals on row 10 into one shared formula, with D10 holding the text and
// E10 pointing at it, and adds a calculation chain with its relationship and content type. After
// three records each total must be written out with its own shifted range. kListParts then prints
// four checks, for the chain part, its relationship, its content type and a cached value after a
// formula, all of which must be absent.
TEST_F(TemplateExportTest, SharedFormulasAreExpandedAndTheCalculationChainDropped) {
    const auto excel = dir / "Excel.xlsx";
    runPython(kExcelLike, {regCasa.string(), excel.string()});
    fillRegister(excel, out / "Rap0.xlsx", 3);
    const auto cells = readWorkbook(out / "Rap0.xlsx")["cells"];
    EXPECT_EQ(cells["D12"]["v"], "=SUM(D8:D11)");
    EXPECT_EQ(cells["E12"]["v"], "=SUM(E8:E11)");
    // No chain, no relationship or content type for it, no cached result.
    EXPECT_EQ(runPython(kListParts, {(out / "Rap0.xlsx").string()}), "False False False False\n");
}

// The office restyles with its spreadsheet program: fonts, fills, merges and heights of a
// template saved by LibreOffice or edited with openpyxl reach the filled workbook.
constexpr const char* kEdit = R"PY(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
ws["A1"].font = Font(name="Times New Roman", size=14, bold=True)
ws["A7"].fill = PatternFill("solid", fgColor="FFCCFFCC")
ws["B9"].font = Font(name="Courier New", size=11, italic=True)
ws.merge_cells("A11:B11")
ws.row_dimensions[9].height = 25
wb.save(sys.argv[2])
)PY";

TEST_F(TemplateExportTest, RestyledAndResavedTemplatesKeepTheirLookAndLibreOfficeTotals) {
    const auto edited = dir / "Edited.xlsx";
    runPython(kEdit, {regCasa.string(), edited.string()});
    // LibreOffice saves the edited template again, as an office would.
    fs::create_directories(dir / "lo");
    {
        // LibreOffice runs with its user profile and HOME in a throwaway folder, so the conversion
        // does not read or write the real user's profile.
        rarove::test::TempDir profile;
        const auto r = rarove::test::run(
            "/usr/bin/soffice",
            {"--headless", "-env:UserInstallation=file://" + profile.path().string(),
             "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", (dir / "lo").string(),
             edited.string()},
            "", {"HOME=" + profile.path().string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const auto resaved = dir / "lo" / "Edited.xlsx";
    ASSERT_TRUE(fs::exists(resaved));

    std::vector<fs::path> filled;
    for (const auto& [templ, name] :
         {std::pair{edited, "Openpyxl"}, std::pair{resaved, "Resaved"}}) {
        SCOPED_TRACE(name);
        const auto file = fillRegister(templ, out / (std::string(name) + ".xlsx"), 2);
        filled.push_back(file);
        const auto book = readWorkbook(file);
        const auto& c = book["cells"];
        // A1 and A7 lie above the marker and keep their look; the marker row's Courier font,
        // border and 25-point height pass to both records on rows 9 and 10, and the merge A11:B11
        // moves down one row.
        EXPECT_EQ(c["A1"]["font"], "Times New Roman");
        EXPECT_EQ(c["A1"]["size"], 14);
        EXPECT_EQ(c["A7"]["fill"], "FFCCFFCC");
        EXPECT_EQ(c["B9"]["font"], "Courier New");
        EXPECT_EQ(c["B10"]["font"], "Courier New");
        EXPECT_EQ(c["B10"]["border"], "tblr");
        // LibreOffice keeps heights to its own units: 25 points become 24.75.
        EXPECT_NEAR(book["heights"]["9"].get<double>(), 25, 0.3);
        EXPECT_NEAR(book["heights"]["10"].get<double>(), 25, 0.3);
        EXPECT_EQ(book["merges"], json::parse(R"(["A12:B12"])"));
        EXPECT_EQ(c["D11"]["v"], "=SUM(D8:D10)");
    }
    // Filled from our own template too, with no record and with three.
    filled.push_back(fillRegister(regCasa, out / "Own0.xlsx", 0));
    filled.push_back(fillRegister(regCasa, out / "Own3.xlsx", 3));

    // "SOLD FINAL" as LibreOffice computes it in its default settings: 1000 carried over,
    // received 100 + 0 (+ 300), paid 200.
    const auto csv = rarove::test::libreOfficeCsv(filled);
    const std::pair<size_t, std::string> expected[] = {
        {11, "900"},  // two records: 1000 + 100 - 200, on row 12
        {11, "900"},
        {9, "1000"},  // no record: row 10
        {12, "1200"}  // three records: 1000 + 400 - 200, row 13
    };
    // The entries of expected follow the order in which filled was pushed; their row numbers count
    // from 0, so 11 is the sheet's row 12, and column 2 is C.
    for (size_t i = 0; i < filled.size(); ++i) {
        SCOPED_TRACE(filled[i].string());
        ASSERT_TRUE(csv.count(filled[i]));
        const auto rows = rarove::test::csvRows(csv.at(filled[i]));
        const auto [row, value] = expected[i];
        ASSERT_GT(rows.size(), row);
        EXPECT_EQ(rows[row][0], "SOLD FINAL :");
        EXPECT_EQ(rows[row][2], value);
    }
}

TEST_F(TemplateExportTest, MissingDamagedAndHostileWorkbooksAreClearErrors) {
    // Expects open to throw a Refusal of kind Error, titled kTemplateTitle and naming the path,
    // and returns its message; a file that opens is a test failure.
    auto refusal = [](const fs::path& file) -> std::string {
        try {
            SpreadsheetTemplate::open(file);
        } catch (const rarove::app::Refusal& r) {
            EXPECT_EQ(r.kind(), rarove::app::RefusalKind::Error);
            EXPECT_EQ(r.title(), kTemplateTitle);
            EXPECT_NE(std::string(r.what()).find(file.string()), std::string::npos) << r.what();
            return r.what();
        }
        ADD_FAILURE() << file << " opened";
        return {};
    };
    EXPECT_EQ(refusal(dir / "Lipsa.xlsx"),
              "Va lipseste fisierul " + (dir / "Lipsa.xlsx").string() + " !");

    std::ofstream(dir / "Text.xlsx") << "nu este zip";
    EXPECT_NE(refusal(dir / "Text.xlsx").find("nu este o arhiva zip"), std::string::npos);

    // Parts damaged or made to mislead: a broken sheet, rows out of order, a sheet that
    // points outside the package, a string index past the table.
    const char* breakers[][2] = {
        {"Broken", "s = s.replace('</sheetData>', '')"},
        {"Rows", "s = s.replace('<row r=\"3\">', '<row r=\"30\">')"},
        {"Cell", "s = s.replace('r=\"A1\"', 'r=\"A2\"')"},
    };
    // Each case copies the register template, changing only its sheet: the end of sheetData is
    // removed, row 3 is renumbered 30 so rows fall out of order, or A1's cell is given the address
    // A2.
    for (const auto& [name, change] : breakers) {
        const auto file = dir / (std::string(name) + ".xlsx");
        runPython(
            std::string(
                "import sys, zipfile\n"
                "zin = zipfile.ZipFile(sys.argv[1]); zout = zipfile.ZipFile(sys.argv[2], 'w')\n"
                "for i in zin.infolist():\n"
                "    d = zin.read(i.filename)\n"
                "    if i.filename == 'xl/worksheets/sheet1.xml':\n"
                "        s = d.decode()\n"
                "        ") +
                change +
                "\n"
                "        d = s.encode()\n"
                "    zout.writestr(i, d)\n"
                "zout.close()\n",
            {regCasa.string(), file.string()});
        EXPECT_NE(refusal(file).find("nu este un registru de calcul .xlsx valid"),
                  std::string::npos)
            << name;
    }
    // The sheet's relationship is made to point outside the package, and the sheet is then
    // reported as missing.
    runPython(
        "import sys, zipfile\n"
        "zin = zipfile.ZipFile(sys.argv[1]); zout = zipfile.ZipFile(sys.argv[2], 'w')\n"
        "for i in zin.infolist():\n"
        "    d = zin.read(i.filename)\n"
        "    if i.filename == 'xl/_rels/workbook.xml.rels':\n"
        "        d = d.replace(b'worksheets/sheet1.xml', b'../../../../etc/passwd')\n"
        "    zout.writestr(i, d)\n"
        "zout.close()\n",
        {regCasa.string(), (dir / "Outside.xlsx").string()});
    EXPECT_NE(refusal(dir / "Outside.xlsx").find("lipseste foaia"), std::string::npos);
    // No refused template wrote anything to Output.
    EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace
