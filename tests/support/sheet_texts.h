// The cells a spreadsheet writer holds, as texts: for comparing a sheet with the rows worked
// out by hand.
#pragma once

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "cash/spreadsheet.h"

namespace rarove::test {

using SheetRows = std::vector<std::vector<std::string>>;

// Cells as texts, numbers whole, "" for empty; each row without its trailing empty cells.
inline SheetRows textsOf(const cash::SpreadsheetWriter& sheet) {
    SheetRows out;
    for (const auto& row : sheet.rows()) {
        std::vector<std::string> cells;
        for (const auto& v : row) {
            if (const auto* s = std::get_if<std::string>(&v))
                cells.push_back(*s);
            else if (const auto* d = std::get_if<double>(&v))
                cells.push_back(std::to_string(std::llround(*d)));
            else
                cells.emplace_back();
        }
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
        out.push_back(std::move(cells));
    }
    return out;
}

}  // namespace rarove::test
