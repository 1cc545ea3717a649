// Reading the workbooks we write the way their users do: with an independent reader
// (Debian's python3-openpyxl) and through LibreOffice headless (libreoffice-calc-nogui),
// which computes the formulas as the office's spreadsheet program does.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rarove::test {

// The first sheet of a workbook as openpyxl reads it:
//   {"sheet": title, "sheets": [...], "widths": {"A": 4.85, ...}, "heights": {"9": 20.0},
//    "merges": ["A12:C12", ...], "margins": [left, right, top, bottom],
//    "header": "...", "footer": "...", "print_area": "..." or null, "calc_full": bool,
//    "cells": {"A1": {"v": value, "t": "s"|"n"|"f"|..., "font": name, "size": pt,
//                     "bold": bool, "align": "left"|..., "border": "tblr" (sides set),
//                     "fmt": "General", "fill": "FFFF0000" or null}}}
// Cells without a value and without a style are left out. Fails the test (and returns
// null) when openpyxl cannot read the file.
nlohmann::json readWorkbook(const std::filesystem::path& file);

// Runs a Python script with /usr/bin/python3 (arguments after the script); returns its
// standard output, failing the test on a non-zero status.
std::string runPython(const std::string& script, const std::vector<std::string>& args);

// Converts the workbooks to CSV with LibreOffice headless in one run, with a private
// profile; returns each file's CSV text (values as LibreOffice computes and shows them),
// keyed by the workbook's path. A file LibreOffice could not convert is missing.
std::map<std::filesystem::path, std::string> libreOfficeCsv(
    const std::vector<std::filesystem::path>& files);

// The cells of a CSV text: rows of fields (quotes removed).
std::vector<std::vector<std::string>> csvRows(const std::string& text);

}  // namespace rarove::test
