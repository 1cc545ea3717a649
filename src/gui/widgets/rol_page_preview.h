// Showing and printing ROL pages (widgets/rol_page_printout.h): the account's "Pagina de
// &ROL" previews one household's page with print and PDF; the roll register's direct
// listing prints many pages in one job, each household from a new sheet.
#pragma once

#include <vector>

#include "collect/rol_page.h"

class QPrinter;
class QWidget;

namespace rarove::gui {

inline constexpr const char* kRolPageTitle = "Afisare ROL";

// The print preview of the page. `printer`, when given, replaces the default printer.
void previewRolPage(const collect::RolPage& page, QWidget* parent = nullptr,
                    QPrinter* printer = nullptr);

// Prints the pages on `printer` (the default printer when null) in one job. False when
// no printer is ready or the job failed.
bool printRolPages(const std::vector<collect::RolPage>& pages, QPrinter* printer = nullptr);

}  // namespace rarove::gui
