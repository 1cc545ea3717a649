#include "cash/formula_references.h"

#include <gtest/gtest.h>

namespace {

using namespace rarove::cash;

// The formulas of a sheet whose row 9 is filled with `records` records.
std::string moved(const std::string& formula, int records, bool ownSheet = true) {
    const RowMove move{9, records};
    return rewriteReferences(formula, "RegCasa", ownSheet,
                             [&](CellRef& r) { return move.follow(r); });
}

TEST(FormulaReferences, FollowRowsFilledAtTheMarker) {
    struct Case {
        const char* formula;
        int records;
        const char* expected;
    };
    const Case cases[] = {
        // A total over the heading row and the marker row covers exactly the records.
        {"SUM(D8:D9)", 0, "SUM(D8:D8)"},
        {"SUM(D8:D9)", 1, "SUM(D8:D9)"},
        {"SUM(D8:D9)", 3, "SUM(D8:D11)"},
        // Cells below the marker move by records - 1, above it stay.
        {"C6+D10-E10", 0, "C6+D9-E9"},
        {"C6+D10-E10", 3, "C6+D12-E12"},
        {"$C$6+$D$10-E$10", 3, "$C$6+$D$12-E$12"},
        {"SUM($D$8:$D$9)", 3, "SUM($D$8:$D$11)"},
        // A lone reference to the deleted marker row; a range of that row alone.
        {"D9*2", 3, "#REF!*2"},
        {"SUM(D9:E9)", 2, "SUM(#REF!)"},
        // A range starting at the marker row shifts with it and does not take the records.
        {"SUM(D9:D10)", 3, "SUM(D12:D12)"},
        // Row ranges, columns, reversed areas.
        {"SUM(10:12)+SUM($7:$8)", 3, "SUM(12:14)+SUM($7:$8)"},
        {"SUM(D:D)", 3, "SUM(D:D)"},
        {"SUM(D10:D8)", 3, "SUM(D12:D8)"},
        // The sheet's own name, quoted or not and in any case; other sheets never.
        {"RegCasa!D10+'regcasa'!$D$10", 3, "RegCasa!D12+'regcasa'!$D$12"},
        {"Alta!D10+'Alta foaie'!D10+[1]RegCasa!D10", 3, "Alta!D10+'Alta foaie'!D10+[1]RegCasa!D10"},
        {"SUM(Foaie1:Foaie3!D10)", 3, "SUM(Foaie1:Foaie3!D10)"},
        // Text literals, function names that look like cells, numbers, error values.
        {"\"D9\"&D10", 3, "\"D9\"&D12"},
        {"\"say \"\"D10\"\"\"&LOG10(D10)", 3, "\"say \"\"D10\"\"\"&LOG10(D12)"},
        {"1E10+10.5+#N/A+#DIV/0!", 3, "1E10+10.5+#N/A+#DIV/0!"},
        {"ATAN2(D10,1)+_xlfn.STDEV.S(D10:D12)", 3, "ATAN2(D12,1)+_xlfn.STDEV.S(D12:D14)"},
        {"Total+D10", 3, "Total+D12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moved(c.formula, c.records), c.expected) << c.formula << " / " << c.records;

    // A formula of another sheet: only references naming this sheet move.
    EXPECT_EQ(moved("D10+RegCasa!D10", 3, false), "D10+RegCasa!D12");
}

TEST(FormulaReferences, CopiesOfTheMarkerRowKeepTheirDistanceToRowsAbove) {
    const RowMove move{9, 3};
    auto copy = [&](const std::string& f, int i) {
        return rewriteReferences(f, "RegCasa", true,
                                 [&](CellRef& r) { return move.followCopy(r, i); });
    };
    // A balance running down the records: the row itself and the row above.
    EXPECT_EQ(copy("F8+D9-E9", 0), "F8+D9-E9");
    EXPECT_EQ(copy("F8+D9-E9", 2), "F10+D11-E11");
    // Absolute rows stay, references below follow the rows.
    EXPECT_EQ(copy("SUM(D$8:D9)+$C$6+C10", 2), "SUM(D$8:D11)+$C$6+C12");
    EXPECT_EQ(copy("$D$9", 1), "#REF!");
}

TEST(FormulaReferences, RangesGrowShrinkAndVanish) {
    const RowMove none{9, 0}, three{9, 3};
    EXPECT_EQ(three.row(8), 8);
    EXPECT_EQ(three.row(9), std::nullopt);
    EXPECT_EQ(three.row(10), 12);
    EXPECT_EQ(none.row(10), 9);
    EXPECT_EQ(three.range(1, 14), std::make_pair(1, 16));
    EXPECT_EQ(none.range(9, 9), std::nullopt);
    // Formats of the marker row cover the records.
    EXPECT_EQ(three.formatRange(9, 9), std::make_pair(9, 11));
    EXPECT_EQ(three.formatRange(7, 10), std::make_pair(7, 12));
    EXPECT_EQ(none.formatRange(9, 9), std::nullopt);
    EXPECT_EQ(none.formatRange(8, 9), std::make_pair(8, 8));
}

TEST(FormulaReferences, CellNames) {
    EXPECT_EQ(columnName(1), "A");
    EXPECT_EQ(columnName(27), "AA");
    EXPECT_EQ(columnName(16384), "XFD");
    EXPECT_EQ(parseCellName("$XFD$1048576"), std::make_pair(16384, 1048576));
    EXPECT_EQ(parseCellName("XFE1"), std::nullopt);
    EXPECT_EQ(parseCellName("A0"), std::nullopt);
    EXPECT_EQ(parseCellName("A1B"), std::nullopt);
}

}  // namespace
