/*
 * Builds two fixed workbooks with the spreadsheet writer: a cash register and a list of payments.
 * Each cell's font, alignment, borders and number format are set just before it is written, and
 * many cells hold texts beginning with '#'. writeMissingTemplates() writes each template that the
 * data folder lacks through a hidden temporary name, then links that name to the final one. The
 * startup hook reports each file this created.
 */
#include "cash/spreadsheet_templates.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/folder_files.h"
#include "cash/spreadsheet.h"
#include "db/errors.h"

namespace rarove::cash {

namespace {

// Column widths are given as stored in the workbook, in 1/256 of a character, padding
// included; the writer takes the characters without the padding of 5 pixels (of 7 for the
// default font's digit) that it adds.
double characters(int units) {
    // For example, 1243 units give 1243 / 256 - 5 / 7 ≈ 4.855 - 0.714 ≈ 4.14 characters.
    return units / 256.0 - 5.0 / 7.0;
}

struct Look {
    int normal, bold, title;
};

// On a fresh writer the three fonts get indices 0, 1 and 2 in this order.
Look registerFonts(SpreadsheetWriter& w) {
    return {w.registerFont("Arial", 13), w.registerFont("Arial", 13, true),
            w.registerFont("Arial", 16, true)};
}

// The top piece has top and side borders and the bottom piece has bottom and side borders, so two
// stacked heading rows are drawn as one box.
constexpr Borders kHeadTop{true, false, true, true};
constexpr Borders kHeadBottom{false, true, true, true};

}  // namespace

void writeRegisterTemplate(const std::filesystem::path& file) {
    SpreadsheetWriter w{std::string(kRegisterSheet)};
    const Look f = registerFonts(w);
    w.setMargins(kStandardMargins);
    w.setFitToPageWidth();
    w.setEmptyHeaderAndFooter();
    // These are the widths of columns 1 to 5.
    const int widths[] = {1243, 6985, 7460, 3803, 3620};
    for (int c = 0; c < 5; ++c)
        w.setColumnWidth(c + 1, characters(widths[c]));

    w.useFont(f.bold);
    w.writeText(1, 1, "#PRIMARIA");
    w.useFont(f.title);
    w.setAlignment(Alignment::Center);
    w.writeText(3, 3, "REGISTRU DE CASA");
    w.useFont(f.normal);
    w.writeText(4, 3, "#DATA");

    w.useFont(f.bold);
    w.setAlignment(Alignment::Left);
    w.writeText(6, 1, "SOLD PRECEDENT:");
    w.setAlignment(Alignment::Right);
    w.writeText(6, 3, "#SOLDINI");

    w.setAlignment(Alignment::Center);
    w.setBorders(kHeadTop);
    const char* heads[] = {"Nr", "Document justificativ", "Operator", "Incasat", "Platit"};
    for (int c = 0; c < 5; ++c)
        w.writeText(7, c + 1, heads[c]);
    w.setBorders(kHeadBottom);
    w.writeText(8, 1, "crt.");
    // Empty cells in columns 2 to 5 still draw the bottom and side borders of the heading's second
    // row.
    for (int c = 2; c <= 5; ++c)
        w.writeEmpty(8, c);

    w.useFont(f.normal);
    w.setBorders(Borders::all());
    w.setAlignment(Alignment::Center);
    w.writeText(9, 1, "#NRCRT");
    w.setAlignment(Alignment::Left);
    w.writeText(9, 2, "#DOCJUS");
    w.writeText(9, 3, "#INCANUME");
    w.setAlignment(Alignment::Right);
    w.writeText(9, 4, "#INCASAT");
    w.writeText(9, 5, "#PLATIT");
    // Column 6 is written without borders and with general alignment.
    w.setBorders(Borders::none());
    w.setAlignment(Alignment::General);
    w.writeText(9, 6, "#DBF");

    w.useFont(f.bold);
    w.setBorders(Borders::all());
    w.setAlignment(Alignment::Right);
    // The sums span rows 8 and 9, and the final balance combines C6 with the two totals of row 10.
    w.writeFormula(10, 4, "SUM(D8:D9)");
    w.writeFormula(10, 5, "SUM(E8:E9)");
    w.setBorders(Borders::none());
    w.setAlignment(Alignment::Left);
    w.writeText(11, 1, "SOLD FINAL :");
    w.setAlignment(Alignment::Right);
    w.writeFormula(11, 3, "C6+D10-E10");

    w.useFont(f.normal);
    w.setAlignment(Alignment::General);
    w.writeText(13, 2, "Casier,");
    w.writeText(13, 4, "Verificat Contabil,");
    w.writeText(14, 2, "#Casier");
    w.writeText(14, 4, "#CONTABIL");
    w.save(file);
}

void writePaymentsTemplate(const std::filesystem::path& file) {
    SpreadsheetWriter w{std::string(kPaymentsSheet)};
    const Look f = registerFonts(w);
    w.setMargins(kStandardMargins);
    w.setFitToPageWidth();
    w.setEmptyHeaderAndFooter();
    // These are the widths of columns 2 to 5; column 1 keeps the default width.
    const int widths[] = {1536, 3218, 7277, 2706};
    for (int c = 0; c < 4; ++c)
        w.setColumnWidth(c + 2, characters(widths[c]));

    w.useFont(f.title);
    w.setAlignment(Alignment::Center);
    w.writeText(2, 4, "LISTA PLATILOR");
    w.useFont(f.normal);
    w.writeText(3, 4, "efectuate in perioada");
    w.useFont(f.bold);
    w.writeText(4, 4, "#PERIOADA");

    w.setBorders(kHeadTop);
    const char* heads[] = {"Nr", "Data", "Document justificativ", "Suma"};
    for (int c = 0; c < 4; ++c)
        w.writeText(6, c + 2, heads[c]);
    w.setBorders(kHeadBottom);
    w.writeText(7, 2, "crt.");
    w.writeText(7, 3, "platii");
    w.writeEmpty(7, 4);
    w.writeEmpty(7, 5);

    w.useFont(f.normal);
    w.setBorders(Borders::all());
    w.writeText(8, 2, "#NRCRT");
    // This format applies only to the cell at row 8, column 3, and is reset before the next write.
    w.setNumberFormat("dd.mm.yyyy");
    w.writeText(8, 3, "#DATAI");
    w.setNumberFormat("");
    w.setAlignment(Alignment::Left);
    w.writeText(8, 4, "#DOCJUS");
    w.setAlignment(Alignment::Right);
    w.writeText(8, 5, "#PLATIT");
    w.setBorders(Borders::none());
    w.setAlignment(Alignment::General);
    w.writeText(8, 6, "#DBF");

    w.useFont(f.bold);
    w.setBorders(Borders::all());
    w.setAlignment(Alignment::Right);
    w.writeText(9, 4, "TOTAL");
    // The sum spans rows 7 and 8 above the total row.
    w.writeFormula(9, 5, "SUM(E7:E8)");
    w.save(file);
}

std::vector<std::filesystem::path> writeMissingTemplates(const std::filesystem::path& dataFolder) {
    std::vector<std::filesystem::path> written;
    const std::pair<std::string_view, void (*)(const std::filesystem::path&)> templates[] = {
        {kRegisterTemplate, writeRegisterTemplate}, {kPaymentsTemplate, writePaymentsTemplate}};
    for (const auto& [name, write] : templates) {
        // A template already present in the folder is skipped and never rewritten.
        if (app::findInFolder(dataFolder, name)) continue;
        const auto target = dataFolder / std::string(name);
        // Written whole under a hidden name, then linked to its name: a link never replaces
        // a file that appeared meanwhile.
        const auto temporary = temporaryNameBeside(target);
        write(temporary);
        // errno is read right after link(), before remove() can change it. The temporary name is
        // removed in every case; after a successful link the target keeps the data.
        const int linked = ::link(temporary.c_str(), target.c_str());
        const int error = errno;
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        if (linked == 0) {
            written.push_back(target);
        } else if (error != EEXIST) {
            throw db::IoError("Nu pot scrie fisierul " + target.string() + ": " +
                              std::strerror(error));
        }
    }
    return written;
}

void createMissingTemplatesHook(app::StartupContext& ctx) {
    // Nothing is reported when no template was missing.
    for (const auto& file : writeMissingTemplates(ctx.state.dataFolder))
        ctx.report("Creat " + file.filename().string());
}

}  // namespace rarove::cash
