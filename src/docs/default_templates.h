// The document templates the program carries: one default for every RTF template the
// office edits, built into the program from resources/templates, written into the data
// folder when missing and never over a file that exists.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rarove::docs {

// A file built into the program.
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;

    std::string_view bytes() const { return {reinterpret_cast<const char*>(data), size}; }
};

// The default templates, by file name ("Instiintare.rtf", ...).
const std::vector<EmbeddedFile>& defaultTemplates();
std::optional<std::string_view> defaultTemplate(std::string_view name);

// The file names of the templates, with the menu entry ("Modele listare - Retusare") that
// edits each.
struct TemplateEntry {
    std::string_view file;
    std::string_view menuEntry;
};
const std::vector<TemplateEntry>& templateEntries();

// Writes every default template missing from the folder (names compared without regard
// to case); an existing file is never touched. Returns the names written.
std::vector<std::string> writeMissingTemplates(const std::filesystem::path& dataFolder);

// "Modele listare - Retusare": the template of that name in the data folder, written from
// its default first when missing, handed to the file opener. Returns its path. Throws
// db::IoError when a missing template cannot be written, std::invalid_argument for a name
// that is not one of the templates.
std::filesystem::path editTemplate(const std::filesystem::path& dataFolder, std::string_view name);

}  // namespace rarove::docs
