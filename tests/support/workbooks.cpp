/*
 * Reads written workbooks with outside tools. An embedded openpyxl script describes the first
 * sheet as JSON, and runPython runs it with python3 -c. LibreOffice converts whole batches of
 * workbooks to CSV in one headless run. A small parser splits that CSV text into rows.
 */
#include "support/workbooks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace rarove::test {

namespace {

// Widths are kept only for columns marked custom and spread over each dimension's min..max range.
// Dates become dd.mm.yyyy, and a border is listed as the letters of its styled sides. A fill is
// recorded only when its colour is a string. Other values go through default=str.
constexpr const char* kReadScript = R"PY(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = {"sheet": ws.title, "sheets": wb.sheetnames, "widths": {}, "heights": {},
       "merges": sorted(str(m) for m in ws.merged_cells.ranges), "cells": {}}
for k, d in ws.column_dimensions.items():
    if d.width is not None and d.customWidth:
        for i in range(d.min or 0, (d.max or 0) + 1):
            out["widths"][openpyxl.utils.get_column_letter(i)] = d.width
for k, d in ws.row_dimensions.items():
    if d.height is not None:
        out["heights"][str(k)] = d.height
m = ws.page_margins
out["margins"] = [m.left, m.right, m.top, m.bottom]
out["header"] = "".join((p.text or "") for p in (ws.oddHeader.left, ws.oddHeader.center, ws.oddHeader.right))
out["footer"] = "".join((p.text or "") for p in (ws.oddFooter.left, ws.oddFooter.center, ws.oddFooter.right))
out["print_area"] = ws.print_area
out["calc_full"] = bool(wb.calculation.fullCalcOnLoad)
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.strftime("%d.%m.%Y")
        b = c.border
        sides = "".join(s for s, side in (("t", b.top), ("b", b.bottom), ("l", b.left), ("r", b.right))
                        if side is not None and side.style)
        fill = c.fill.fgColor.rgb if c.fill is not None and c.fill.fill_type else None
        out["cells"][c.coordinate] = {"v": v, "t": c.data_type, "font": c.font.name,
            "size": c.font.sz, "bold": bool(c.font.b), "align": c.alignment.horizontal,
            "border": sides, "fmt": c.number_format, "fill": fill if isinstance(fill, str) else None}
json.dump(out, sys.stdout, default=str)
)PY";

}  // namespace

// The extra arguments reach the script as sys.argv[1] onward. EXPECT rather than ASSERT lets the
// output come back even when the status fails the test.
std::string runPython(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-c", script};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = run("/usr/bin/python3", all);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

nlohmann::json readWorkbook(const std::filesystem::path& file) {
    const auto out = runPython(kReadScript, {file.string()});
    // A failed script usually leaves the output empty, which fails here too and yields null.
    try {
        return nlohmann::json::parse(out);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "openpyxl could not read " << file << ": " << e.what();
        return nullptr;
    }
}

std::map<std::filesystem::path, std::string> libreOfficeCsv(
    const std::vector<std::filesystem::path>& files) {
    // The private profile serves as both UserInstallation and HOME, so the run neither reads nor
    // changes the user's own LibreOffice settings. Both folders go when the function returns.
    TempDir profile;
    TempDir out;
    std::vector<std::string> args = {
        "--headless",   "-env:UserInstallation=file://" + profile.path().string(),
        "--convert-to", "csv",
        "--outdir",     out.path().string()};
    for (const auto& f : files)
        args.push_back(f.string());
    const auto r = run("/usr/bin/soffice", args, "", {"HOME=" + profile.path().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::filesystem::path, std::string> csv;
    for (const auto& f : files) {
        const auto converted = out.path() / (f.stem().string() + ".csv");
        std::ifstream in(converted, std::ios::binary);
        // A file that was not converted simply gets no key.
        if (!in) continue;
        std::stringstream ss;
        ss << in.rdbuf();
        csv[f] = ss.str();
    }
    return csv;
}

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    // Starts with one empty row. Commas and newlines split only outside quotes, a doubled quote
    // inside quotes is one quote, and a bare \r is dropped.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    // Text without a final newline still holds its last field. After a final newline, the empty
    // row is removed: "a,b\n" gives [[a,b],[]] and then [[a,b]]. Empty text gives no rows.
    if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

}  // namespace rarove::test
