// Opening a generated file (a spreadsheet, a document) with the desktop's default
// application for its type, so the office's spreadsheet program or word processor shows
// it. The GUI gives the desktop's opener, tests give one that records the files, and the
// command line opens nothing. Every service that saves a file for the user to see takes
// one of these.
#pragma once

#include <filesystem>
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
    // Shows the file in the desktop's application for its type. Throws the refusal of
    // cannotOpenRefusal() when nothing can open it.
    virtual void open(const std::filesystem::path& file) = 0;
};

}  // namespace rarove::app
