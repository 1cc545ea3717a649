// The two spreadsheet templates of the cash register, in the data folder: RegCasa.xlsx
// (the day's register, sheet "RegCasa") and ListPlat.xlsx (the list of payments, sheet
// "Lista_Plati"). The office may restyle them; the program writes its own when one is
// missing, at start-up in local mode, and never over an existing file. An old .xls
// template of the same name is left as it is.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/startup.h"

namespace rarove::cash {

inline constexpr std::string_view kRegisterTemplate = "RegCasa.xlsx";
inline constexpr std::string_view kPaymentsTemplate = "ListPlat.xlsx";
inline constexpr std::string_view kRegisterSheet = "RegCasa";
inline constexpr std::string_view kPaymentsSheet = "Lista_Plati";

// Writes the template into `file` (replacing it): the cells, formulas and column widths
// the register's printout relies on, with a tidy look of ours.
void writeRegisterTemplate(const std::filesystem::path& file);
void writePaymentsTemplate(const std::filesystem::path& file);

// Writes each template missing from the data folder (a name matched without regard to
// case counts as present); never replaces a file that exists, even one that appears
// while writing. Returns the files written.
std::vector<std::filesystem::path> writeMissingTemplates(const std::filesystem::path& dataFolder);

// The start-up hook (StartupHooks::createFiles) that does the same and reports each file.
void createMissingTemplatesHook(app::StartupContext& ctx);

}  // namespace rarove::cash
