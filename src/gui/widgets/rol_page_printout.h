// The printed ROL page: an A4 portrait sheet with the household's header, its patrimony
// text and the lines grouped by section under the column headers "TIP" / "IMPOZIT",
// "Documentul pe baza caruia" / "se face debitarea sau incasarea", "DEBIT", "CREDIT",
// "SOLD", "MAJORARI". A page that does not fit continues on the next sheet under the
// column headers again; in a listing of many households each one starts on a new sheet.
//
// Part of the printing library (Qt's GUI module only), so the command line writes the
// pages as PDF files too.
#pragma once

#include <filesystem>
#include <vector>

#include "collect/rol_page.h"

class QPagedPaintDevice;

namespace rarove::gui {

// The sheets a page takes.
int rolPageSheets(const collect::RolPage& page);

// Sets the device to A4 portrait without margins and paints the pages, each from a new
// sheet. Returns false when painting cannot start or a new sheet cannot be begun.
bool paintRolPages(QPagedPaintDevice& device, const std::vector<collect::RolPage>& pages);

// Writes the pages as a PDF file. Throws std::runtime_error when the file cannot be
// written. Needs a QGuiApplication (for the fonts).
void saveRolPagesPdf(const std::vector<collect::RolPage>& pages, const std::filesystem::path& path);

}  // namespace rarove::gui
