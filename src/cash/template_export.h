// Filling a spreadsheet template (.xlsx): the printouts of the cash register are made by
// opening a workbook the office may restyle, replacing its tag cells by values, expanding
// one marked row into one row per record, and saving the result under a new name. The
// template itself is never written.
//
//   auto t = SpreadsheetTemplate::open(dataFolder / "RegCasa.xlsx");
//   t.replaceTag("#PRIMARIA", "Primaria Deal");  // text, or a number
//   t.fillRows(records);                         // the row marked "#DBF"
//   t.save(outputSpreadsheet(outputFolder, "Rap"));
//
// Tags are cell texts beginning with "#", compared trimmed and without regard to case. Only
// the first sheet (the workbook's first, found through the package's relationships) is
// filled; cells keep their style. Text cells may be shared, inline or rich-text strings.
//
// Filling rows: the last row holding a cell "#DBF" is the marker row; that cell is
// emptied. For each record a copy of the marker row is inserted at its place (heights,
// styles and merged cells within the row copied), its "%NRCRT"/"#NRCRT" cells get the
// record's number and its "#<field>" cells the record's value for any field of the data set
// (text as text, numbers as numbers, dates as serial day numbers: 31.03.2010 is 40268); the
// marker row is then deleted. Rows move as a spreadsheet program moves them: the rows
// below, their heights, the merged ranges, the print area and the sheet's other ranges
// (selection, conditional formats, validations, hyperlinks, page breaks) follow, and every
// formula reference to the sheet (from any sheet or defined name, relative or absolute) is
// rewritten as RowMove describes: a total such as SUM(D8:D9) above the marker grows to
// cover the records. Shared formulas are expanded first. Formulas of the marker row are
// copied with their relative references moved to the record's row.
//
// Saving drops xl/calcChain.xml and every cached formula result and asks for a full
// recalculation on load, so every spreadsheet program shows the totals of the filled rows;
// every other part of the package is copied unchanged.
//
// Failures are error refusals titled kTemplateTitle: a missing template ("Va lipseste
// fisierul <path> !"), a damaged or hostile workbook (naming the file and what is wrong).
// Nothing is written when one is thrown.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"
#include "db/value.h"

namespace rarove::cash {

inline constexpr std::string_view kTemplateTitle = "Model de listare";
inline constexpr std::string_view kRowMarker = "#DBF";

// "Va lipseste fisierul <path> !"
std::string missingTemplateMessage(const std::filesystem::path& file);

// The serial day number a spreadsheet shows for a date (1 January 1900 is 1; 31.03.2010 is
// 40268).
std::int64_t serialDay(std::chrono::year_month_day date);

// Records for fillRows: the fields (names compared upper-cased with the row tags) and
// the values. A Text field goes in as text; a Number field as a number (a text that is
// not a number goes in as text); a Date field takes ISO dates ("2010-03-31", as the engine
// gives DATE fields) and goes in as serial day numbers. NULL leaves the cell empty.
enum class FieldKind { Text, Number, Date };
struct DataField {
    std::string name;
    FieldKind kind = FieldKind::Text;
};
struct DataSet {
    std::vector<DataField> fields;
    std::vector<std::vector<db::Value>> rows;
};

class SpreadsheetTemplate {
public:
    // Opens a template: reads the package and its first sheet. Throws the refusals above.
    static SpreadsheetTemplate open(const std::filesystem::path& file);

    SpreadsheetTemplate(SpreadsheetTemplate&&) noexcept;
    SpreadsheetTemplate& operator=(SpreadsheetTemplate&&) noexcept;
    ~SpreadsheetTemplate();

    const std::filesystem::path& file() const;
    // The name of the sheet being filled.
    const std::string& sheetName() const;

    // Every cell whose trimmed text equals the tag without regard to case gets the value;
    // returns how many cells did.
    int replaceTag(std::string_view tag, std::string_view text);
    int replaceTag(std::string_view tag, double number);

    // Expands the marker row with every record of `data` (see above); returns the number
    // of rows filled, 0 too when the sheet has no marker (nothing changes then). Throws an
    // error refusal when the rows would not fit in a sheet.
    int fillRows(const DataSet& data);

    // Writes the filled workbook to `target` through a temporary file (see spreadsheet.h);
    // throws db::IoError naming the target when it cannot be written.
    void save(const std::filesystem::path& target) const;

private:
    struct Impl;
    explicit SpreadsheetTemplate(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rarove::cash
