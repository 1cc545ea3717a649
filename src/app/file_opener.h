// Opening a generated file (a document, a spreadsheet, a template to edit) with the
// desktop's default application for its type, so the office's word processor or
// spreadsheet program shows it. The core only asks for it through this interface: the GUI
// installs an opener that hands the file to the desktop, tests install one that records
// what was asked, and the command line installs none, so nothing is opened.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/refusal.h"

namespace rarove::app {

inline constexpr std::string_view kOpenFileTitle = "Deschidere fisier";

// "Nu am cu ce deschide fisierul <path> !": no application could open it.
std::string cannotOpenMessage(const std::filesystem::path& file);
// That message as an error refusal titled kOpenFileTitle.
Refusal cannotOpenRefusal(const std::filesystem::path& file);

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Shows the file in the desktop's application for its type. When nothing can open it,
    // the user is told cannotOpenMessage(): the desktop's opener shows it itself, an
    // opener without a display throws cannotOpenRefusal().
    virtual void open(const std::filesystem::path& file) = 0;
};

// The opener of the process; none until one is set. Setting nullptr removes it.
// Set once at start-up (GUI) or by a test; not meant to change while files are opened.
void setFileOpener(std::shared_ptr<FileOpener> opener);
std::shared_ptr<FileOpener> fileOpener();

// Opens the file with the process's opener; does nothing without one or for an empty path.
// Returns whether an opener was asked.
bool openFile(const std::filesystem::path& file);

// Installs an opener for the lifetime of the object and puts the previous one back after
// (tests).
class ScopedFileOpener {
public:
    explicit ScopedFileOpener(std::shared_ptr<FileOpener> opener) : previous_(fileOpener()) {
        setFileOpener(std::move(opener));
    }
    ~ScopedFileOpener() { setFileOpener(previous_); }
    ScopedFileOpener(const ScopedFileOpener&) = delete;
    ScopedFileOpener& operator=(const ScopedFileOpener&) = delete;

private:
    std::shared_ptr<FileOpener> previous_;
};

}  // namespace rarove::app
