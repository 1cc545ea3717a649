// Writing ROL pages as a PDF file from the command line. The pages are drawn by the GUI's
// printing library, which exists only in builds with the GUI: there it installs the writer
// at start-up (a static registration); elsewhere none is set and --pdf is refused.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "collect/rol_page.h"

namespace rarove::cli {

// Writes the pages, each household from a new page, into one PDF file.
using RolPagePdfWriter =
    std::function<void(const std::vector<collect::RolPage>& pages, const std::string& file)>;

// The writer of this build; empty without the GUI.
RolPagePdfWriter& rolPagePdfWriter();

}  // namespace rarove::cli
