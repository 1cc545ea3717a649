#include "docs/default_templates.h"

#include <fstream>
#include <stdexcept>

#include "app/file_opener.h"
#include "app/folder_files.h"
#include "app/text.h"
#include "db/errors.h"

namespace rarove::docs {

// Generated at build time from resources/templates.
extern const EmbeddedFile kEmbeddedTemplates[];
extern const std::size_t kEmbeddedTemplateCount;

const std::vector<EmbeddedFile>& defaultTemplates() {
    static const std::vector<EmbeddedFile> files(kEmbeddedTemplates,
                                                 kEmbeddedTemplates + kEmbeddedTemplateCount);
    return files;
}

std::optional<std::string_view> defaultTemplate(std::string_view name) {
    const auto wanted = app::toUpperAscii(name);
    for (const auto& f : defaultTemplates())
        if (app::toUpperAscii(f.name) == wanted) return f.bytes();
    return std::nullopt;
}

const std::vector<TemplateEntry>& templateEntries() {
    static const std::vector<TemplateEntry> entries = {
        {"Instiintare.rtf", "Model Instiintare de plata"},
        {"Somatie.rtf", "Model Somatii de plata"},
        {"Executoriu.rtf", "Model Titlu executoriu"},
        {"CFisc.rtf", "Model Certificat Fiscal"},
        {"AIP.rtf", "Model Adresa de infiintare poprire"},
        {"Aferent.rtf", "Model Aferent Adresa de infiintare poprire"},
        {"ConfirmareD.rtf", "Model Confirmarea de primire a debitelor"},
    };
    return entries;
}

namespace {

// Writes the file whole or not at all: a temporary beside it, then renamed into place
// unless a file of that name appeared meanwhile.
void writeNew(const std::filesystem::path& file, std::string_view bytes) {
    const auto temp = file.parent_path() / (file.filename().string() + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw db::IoError("Nu pot scrie " + file.string());
        }
    }
    std::error_code ec, ignored;
    // A hard link fails when the name exists: an existing file is never replaced. Where the
    // file system has no hard links, a rename of the complete file does.
    std::filesystem::create_hard_link(temp, file, ec);
    if (ec && !std::filesystem::exists(file, ignored)) {
        ec.clear();
        std::filesystem::rename(temp, file, ec);
    }
    std::filesystem::remove(temp, ignored);
    if (ec && !std::filesystem::exists(file, ignored))
        throw db::IoError("Nu pot scrie " + file.string() + ": " + ec.message());
}

}  // namespace

std::vector<std::string> writeMissingTemplates(const std::filesystem::path& dataFolder) {
    std::vector<std::string> written;
    for (const auto& f : defaultTemplates()) {
        if (app::findInFolder(dataFolder, f.name)) continue;
        writeNew(dataFolder / f.name, f.bytes());
        written.emplace_back(f.name);
    }
    return written;
}

std::filesystem::path editTemplate(const std::filesystem::path& dataFolder, std::string_view name) {
    const auto bytes = defaultTemplate(name);
    if (!bytes) throw std::invalid_argument("Model necunoscut: " + std::string(name));
    auto file = app::findInFolder(dataFolder, name);
    if (!file) {
        writeNew(dataFolder / std::string(name), *bytes);
        file = dataFolder / std::string(name);
    }
    app::openFile(*file);
    return *file;
}

}  // namespace rarove::docs
