/*
 * Builds the matricol spreadsheet. Households come from selectRollHouseholds, and each one is read
 * separately: building areas from Pag2, land and vehicle lines from Datorii, and the first tax of
 * each group from SoldCalc, all collected into a MatricolRow. A household is kept only when the
 * rules of its kind mark it as listed. The collected rows are then laid out, in a layout that
 * depends on the kind, through a SpreadsheetWriter wrapped with three registered fonts. The file
 * is saved under the kind's stem and can be opened afterwards; an empty result is refused instead
 * of being written.
 */
#include "docs/matricol.h"

#include <algorithm>

#include "app/file_opener.h"
#include "app/refusal.h"
#include "app/settings.h"
#include "app/text.h"
#include "cash/spreadsheet.h"
#include "collect/household_account.h"
#include "db/database.h"
#include "docs/notices.h"

namespace rarove::docs {

namespace {

// The table is indexed by the enum's numeric value, so its order must stay Land, Buildings,
// Vehicles, Cumulative.
const MatricolInfo kKinds[] = {
    {MatricolKind::Land, "Terenuri", "terenuri", "MatT", "Calculez Matricole Teren...",
     "Listare Matricola"},
    {MatricolKind::Buildings, "Locuinte - Anexe", "locuinte", "MatricT",
     "Calculez Matricole Cladiri-Anexe...", "Listare Matricole"},
    {MatricolKind::Vehicles, "Mijloace de transport", "transport", "MijT",
     "Calculez Matricole Auto...", "Listare Matricole"},
    {MatricolKind::Cumulative, "Cumulat", "cumulat", "MatricT",
     "Calculez Matricole Cladiri-Anexe...", "Listare Matricole"},
};

constexpr std::string_view kIntravilan = "Impozit pe teren intravilan";
constexpr std::string_view kExtravilan = "Impozit pe teren extravilan";
constexpr std::string_view kBuildingTax = "Impozit pe cladiri";
constexpr std::string_view kVehicleTax = "Impozit pe mijloace de transport";
constexpr std::string_view kOtherVehicles = "Alte autovehicule";

// The land column of a line: offset 0 to 11, or -1 for a description not shown.
int landOffset(std::string_view group, std::string_view denum) {
    if (group == kIntravilan) {
        if (denum == "Curti-constructii") return 0;
        if (denum == "Teren arabil") return 1;
        if (denum == "Vie") return 2;
        if (denum == "Livada") return 3;
        if (denum == "Padure") return 4;
        if (denum == "Pasune" || denum == "Faneata") return 5;
        return -1;
    }
    if (denum == "Teren arabil") return 7;
    if (denum == "Vie pe rod") return 8;
    if (denum == "Livada pe rod") return 9;
    if (denum == "Fond forestier sau alt teren") return 10;
    if (denum == "Pasuni - fanete") return 11;
    return -1;
}

bool isLandGroup(std::string_view group) {
    // The 16-character prefix covers both the intravilan and the extravilan group. A shorter group
    // is returned whole by substr and simply fails the comparison.
    return group.substr(0, 16) == "Impozit pe teren";
}

// A scaled quantity or area (times 10 000) as a cell number.
double cellNumber(std::int64_t scaled) {
    // For example, 12500 becomes 1.25 in the cell.
    return static_cast<double>(scaled) / 10000.0;
}

struct Fonts {
    int normal, bold, title;
};

// The fonts are registered once, when the sheet is built. Each write helper selects its font
// immediately before writing.
struct Sheet {
    cash::SpreadsheetWriter w;
    Fonts f{};
    Sheet() {
        f.normal = w.registerFont("Arial", 12);
        f.bold = w.registerFont("Arial", 12, true);
        f.title = w.registerFont("Arial", 16, true);
    }
    void text(int row, int column, std::string_view t, int font) {
        w.useFont(font);
        w.writeText(row, column, t);
    }
    // A household's figure: empty when 0.
    void figure(int row, int column, std::int64_t scaled) {
        if (scaled == 0) return;
        w.useFont(f.normal);
        w.writeNumber(row, column, cellNumber(scaled));
    }
    // Lei values are written as they are, without scaling. Passing `always` forces a 0 to be
    // written, which the total columns use.
    void lei(int row, int column, std::int64_t v, bool always = false, bool bold = false) {
        if (v == 0 && !always) return;
        w.useFont(bold ? f.bold : f.normal);
        w.writeNumber(row, column, static_cast<double>(v));
    }
};

void writeCommonHeading(Sheet& s, const app::Settings& settings, const std::string& village,
                        int titleColumn) {
    s.text(1, 1, "Localitatea", s.f.bold);
    // The request's village is shown, or the LocalitateaLab setting when no village was chosen.
    s.text(1, 3, village.empty() ? settings.text("LocalitateaLab") : village, s.f.bold);
    s.text(3, titleColumn, kMatricolTitle, s.f.title);
}

void writeBuildingHeadings(Sheet& s) {
    const double widths[] = {6, 4, 28};
    for (int c = 1; c <= 3; ++c)
        s.w.setColumnWidth(c, widths[c - 1]);
    for (int c = 4; c <= 11; ++c)
        s.w.setColumnWidth(c, 8);
    s.w.setColumnWidth(12, 9);
    s.text(6, 1, "ROL", s.f.bold);
    s.text(6, 2, "Numele si Prenumele", s.f.bold);
    s.text(5, 4, "LOCUINTE", s.f.bold);
    s.text(5, 8, "CLADIRI ANEXE", s.f.bold);
    s.text(6, 4, "Beton,caramida", s.f.bold);
    s.text(6, 6, "Lemn,chirpici", s.f.bold);
    s.text(6, 8, "Beton,caramida", s.f.bold);
    s.text(6, 10, "Lemn,chirpici", s.f.bold);
    s.text(6, 12, "TOTAL", s.f.bold);
    for (int c = 4; c <= 11; ++c)
        s.text(7, c, (c % 2 == 0) ? "(mp)" : "anul", s.f.normal);
    s.text(7, 12, "impozit", s.f.normal);
}

// Widths are set for 16 columns although only 13 headings are written. The offsets start+6 and
// start+12 are the tax columns.
void writeLandHeadings(Sheet& s, int start) {
    for (int c = start; c < start + 16; ++c)
        s.w.setColumnWidth(c, 8);
    s.text(5, start, "TEREN INTRAVILAN", s.f.bold);
    s.text(5, start + 7, "TEREN EXTRAVILAN", s.f.bold);
    const char* const names[] = {"Curti-c.", "Arabil", "Vii",    "Livezi", "Padure",
                                 "Pasune",   "TOTAL",  "Arabil", "Vii",    "Livezi",
                                 "Padure",   "Pasune", "TOTAL"};
    for (int k = 0; k < 13; ++k) {
        s.text(6, start + k, names[k], s.f.bold);
        s.text(7, start + k,
               k == 0                ? "(mp)"
               : (k == 6 || k == 12) ? "impozit"
                                     : "(ha)",
               s.f.normal);
    }
}

// Offsets 6 and 12 hold lei and are written unscaled; the others are areas divided by 10 000.
void writeLandCells(Sheet& s, int row, int start, const MatricolRow& r) {
    for (int k = 0; k < 13; ++k) {
        if (k == 6 || k == 12)
            s.lei(row, start + k, r.land[k]);
        else
            s.figure(row, start + k, r.land[k]);
    }
}

}  // namespace

const MatricolInfo& matricolInfo(MatricolKind kind) {
    return kKinds[static_cast<int>(kind)];
}

std::optional<MatricolKind> matricolKindNamed(std::string_view name) {
    const auto wanted = app::toUpperAscii(name);
    for (const auto& k : kKinds)
        if (app::toUpperAscii(k.name) == wanted) return k.kind;
    return std::nullopt;
}

MatricolResult writeMatricol(db::Database& db, const app::Settings& settings,
                             const MatricolRequest& request, const ReportOutput& output,
                             const ReportProgress& progress) {
    const auto& info = matricolInfo(request.kind);
    const auto kind = request.kind;
    // A single register (any kind but Cumulative) filters households by its own rules. Cumulative
    // lists every selected household.
    const bool alone = kind != MatricolKind::Cumulative;
    // Buildings: every household with the box, else those with a dwelling area. Land and
    // vehicles: those with a line of theirs, of a quantity above 0 without the box.
    const bool box = request.withoutPatrimony;
    checkRollRange(request.selection);
    const auto households = selectRollHouseholds(db, request.selection, RangeRule::Lists);

    MatricolResult result;
    for (std::size_t i = 0; i < households.size(); ++i) {
        if (progress) progress(i, households.size());
        MatricolRow row;
        row.household = households[i];
        const auto id = row.household.id;
        // A household starts out listed for Cumulative, and for Buildings when the box is ticked.
        // In every other case one of the reads below must set the flag.
        bool listed = !alone || (kind == MatricolKind::Buildings && box);

        if (kind == MatricolKind::Buildings || kind == MatricolKind::Cumulative) {
            std::int64_t dwellingArea = 0;
            bool seen = false;
            db.forEach(
                "SELECT CAST(ROUND(IFNULL(C1S, 0) * 10000) AS INTEGER), IFNULL(C1A, 0), "
                "IFNULL(C1C, 0), CAST(ROUND(IFNULL(C2S, 0) * 10000) AS INTEGER), IFNULL(C2A, 0), "
                "IFNULL(C2C, 0), CAST(ROUND(IFNULL(C3S, 0) * 10000) AS INTEGER), IFNULL(C3A, 0), "
                "IFNULL(C3C, 0), CAST(ROUND(IFNULL(C4S, 0) * 10000) AS INTEGER), IFNULL(C4A, 0), "
                "IFNULL(C4C, 0), CAST(ROUND(IFNULL(CAS, 0) * 10000) AS INTEGER), IFNULL(CAA, 0), "
                "IFNULL(CAC, 0) FROM Pag2 WHERE IDGOS = ?",
                {id}, [&](const db::Row& r) {
                    // One page row per household; a second one would not count.
                    if (seen) return;
                    seen = true;
                    // Groups 0 to 3 are the dwellings C1 to C4 and group 4 is the annex CA. Each
                    // group has area, year and material columns. `at` is 0 for dwellings or 4 for
                    // annexes, plus 2 when the material is non-zero. For example, C2S 85.5, C2A
                    // 1975 and C2C 1 add 855000 to buildings[2], and raise buildings[3] to at
                    // least 19750000.
                    for (int b = 0; b < 5; ++b) {
                        const auto area = collect::leiFromValue(r.value(3 * b));
                        const auto year = collect::leiFromValue(r.value(3 * b + 1));
                        const auto material = collect::leiFromValue(r.value(3 * b + 2));
                        // Dwelling areas are summed before the non-positive check, and annex areas
                        // are never counted. Only the dwellings therefore decide listing in the
                        // buildings register.
                        if (b < 4) dwellingArea += area;
                        if (area <= 0) continue;
                        const int at = (b < 4 ? 0 : 4) + (material == 0 ? 0 : 2);
                        row.buildings[at] += area;
                        // The year is stored times 10 000, so that figure() shows it back as a
                        // whole year. Several buildings in one class keep the latest year among
                        // them.
                        row.buildings[at + 1] = std::max(row.buildings[at + 1], year * 10000);
                    }
                });
            if (dwellingArea > 0) listed = true;
        }
        if (kind != MatricolKind::Buildings) {
            // Only lines without a supporting document are read, in IDDAT order, so the vehicle
            // text follows the order of the file.
            db.forEach(
                "SELECT GRUPA, DENUM, CAST(ROUND(IFNULL(CANT, 0) * 10000) AS INTEGER) FROM Datorii "
                "WHERE IDGOS = ? AND TRIM(IFNULL(DOCJUS, '')) = '' ORDER BY IDDAT",
                {id}, [&](const db::Row& r) {
                    const auto group = collect::textFromValue(r.value(0));
                    const auto denum = collect::textFromValue(r.value(1));
                    const auto cant = collect::leiFromValue(r.value(2));
                    if ((kind == MatricolKind::Land || kind == MatricolKind::Cumulative) &&
                        isLandGroup(group)) {
                        // A land line with a quantity above 0 lists the household, and with the
                        // box ticked any land line does.
                        if (kind == MatricolKind::Land && (cant > 0 || box)) listed = true;
                        const int k = landOffset(group, denum);
                        // A description with no land column still lists the household but adds
                        // nothing to the row.
                        if (k >= 0 && cant != 0) row.land[k] += cant;
                    }
                    if ((kind == MatricolKind::Vehicles || kind == MatricolKind::Cumulative) &&
                        (group == kVehicleTax || denum == kOtherVehicles)) {
                        if (kind == MatricolKind::Vehicles && (cant > 0 || box)) listed = true;
                        // For example, a CANT of 20000 appends "DENUM 2 buc; ".
                        if (cant > 0) row.vehicles += denum + " " + quantityText(cant) + " buc; ";
                    }
                });
        }
        // Unlisted households are dropped before their taxes are read.
        if (!listed) continue;
        // The taxes: the first balance row of each group.
        bool building = false, intra = false, extra = false, vehicle = false;
        // The flags make the first row of each group, in IDRES order, win; later rows of the same
        // group are ignored.
        db.forEach("SELECT GRUPA, IFNULL(SUMA, 0) FROM SoldCalc WHERE IDGOS = ? ORDER BY IDRES",
                   {id}, [&](const db::Row& r) {
                       const auto group = collect::textFromValue(r.value(0));
                       const auto sum = collect::leiFromValue(r.value(1));
                       if (group == kBuildingTax && !building) {
                           row.buildingTax = sum;
                           building = true;
                       } else if (group == kIntravilan && !intra) {
                           // The intravilan and extravilan taxes are stored in the free land
                           // offsets 6 and 12, which is where writeLandCells writes them as lei.
                           row.land[6] = sum;
                           intra = true;
                       } else if (group == kExtravilan && !extra) {
                           row.land[12] = sum;
                           extra = true;
                       } else if (group == kVehicleTax && !vehicle) {
                           row.vehicleTax = sum;
                           vehicle = true;
                       }
                   });
        result.rows.push_back(std::move(row));
    }
    // A final call with the count equal to the total signals that the loop has finished.
    if (progress) progress(households.size(), households.size());
    if (result.rows.empty())
        throw app::Refusal(app::RefusalKind::Error, std::string(info.emptyTitle),
                           std::string(kNoRollInRange), "");

    Sheet s;
    const auto& village = request.selection.village;
    // Data rows start below the heading rows 5 to 7. The vehicles layout has a single heading row
    // and moves this to 6.
    int row = 8;
    switch (kind) {
        case MatricolKind::Buildings:
        case MatricolKind::Cumulative:
            writeCommonHeading(s, settings, village, 4);
            writeBuildingHeadings(s);
            if (kind == MatricolKind::Cumulative) {
                // In the cumulative layout, land occupies columns 13 to 25, the vehicle tax is in
                // 26 and the general total of the four taxes is in 27.
                writeLandHeadings(s, 13);
                s.text(5, 26, "Mij.transport", s.f.bold);
                s.text(6, 26, "TOTAL", s.f.bold);
                s.text(7, 26, "impozit", s.f.normal);
                s.text(6, 27, "TOTAL", s.f.bold);
                s.text(7, 27, "general", s.f.normal);
            }
            for (const auto& r : result.rows) {
                s.text(row, 1, r.household.rol, s.f.normal);
                s.text(row, 2, r.household.name, s.f.normal);
                for (int c = 0; c < 8; ++c)
                    s.figure(row, 4 + c, r.buildings[c]);
                s.lei(row, 12, r.buildingTax);
                if (kind == MatricolKind::Cumulative) {
                    writeLandCells(s, row, 13, r);
                    s.lei(row, 26, r.vehicleTax);
                    // The general total is always written, even when it is 0, and in bold.
                    s.lei(row, 27, r.total(), true, true);
                }
                ++row;
            }
            break;
        case MatricolKind::Land:
            writeCommonHeading(s, settings, village, 6);
            {
                const double widths[] = {6, 4, 26, 4};
                for (int c = 1; c <= 4; ++c)
                    s.w.setColumnWidth(c, widths[c - 1]);
            }
            s.text(6, 1, "ROL", s.f.bold);
            s.text(6, 2, "Numele si Prenumele", s.f.bold);
            writeLandHeadings(s, 5);
            s.text(6, 18, "TOTAL", s.f.bold);
            s.text(7, 18, "general", s.f.normal);
            for (const auto& r : result.rows) {
                s.text(row, 1, r.household.rol, s.f.normal);
                s.text(row, 2, r.household.name, s.f.normal);
                writeLandCells(s, row, 5, r);
                // The land register's total is the sum of its two taxes, stored in offsets 6 and
                // 12.
                s.lei(row, 18, r.land[6] + r.land[12], true, true);
                ++row;
            }
            break;
        case MatricolKind::Vehicles: {
            writeCommonHeading(s, settings, village, 5);
            const double widths[] = {6, 4, 24, 6, 50, 9};
            for (int c = 1; c <= 6; ++c)
                s.w.setColumnWidth(c, widths[c - 1]);
            // Borders are switched on only while the heading row is written, so the data rows have
            // none.
            s.w.setBorders(cash::Borders::all());
            s.text(5, 1, "ROL", s.f.bold);
            s.text(5, 2, "Numele si Prenumele", s.f.bold);
            s.text(5, 4, "Mijloace de transport", s.f.bold);
            s.text(5, 6, "Impozit", s.f.bold);
            s.w.setBorders(cash::Borders::none());
            row = 6;
            for (const auto& r : result.rows) {
                s.text(row, 1, r.household.rol, s.f.normal);
                s.text(row, 2, r.household.name, s.f.normal);
                if (!r.vehicles.empty()) s.text(row, 4, r.vehicles, s.f.normal);
                s.lei(row, 6, r.vehicleTax);
                ++row;
            }
            break;
        }
    }

    result.households = result.rows.size();
    result.file = reportFile(output, info.stem);
    s.w.save(result.file);
    if (output.open) app::openFile(result.file);
    return result;
}

}  // namespace rarove::docs
