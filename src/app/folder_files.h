// Files of a folder: found by name without regard to case (the data folder's files are
// named in mixed case by some callers and in upper case by others: "Sate.lst", "SATE.LST"),
// the free name of a generated file, and the confined removal of a file or folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"

namespace rarove::app {

// The file or folder of that name directly inside `folder`, compared without regard to
// ASCII case; an exact match wins. None when there is no such entry or the folder cannot
// be read.
std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder,
                                                  std::string_view name);

// Removes the entry of that name (any case) when present. Throws db::IoError when it
// exists and cannot be removed.
void removeFromFolder(const std::filesystem::path& folder, std::string_view name);

// The first <folder>/<stem><n><extension> for n = 0 to `last` that does not exist or can be
// removed (it is removed); "" when none. The folder is created when missing. The stem must
// be a plain file name (no folder separators).
//
// A candidate that a word processor or spreadsheet program holds open counts as taken even
// when it could be removed: this platform lets an open file be deleted, so taking it would
// replace the document the user is reading.
std::filesystem::path freeNumberedName(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view extension, int last);

// The lock file LibreOffice keeps beside a file it has open (".~lock.<name>#").
std::filesystem::path officeLockFile(const std::filesystem::path& file);

// Whether an office program holds the file open: a lock file of LibreOffice
// (".~lock.<name>#") or of Excel ("~$<name>") lies beside it.
bool heldOpenByOfficeProgram(const std::filesystem::path& file);

// freeNumberedName for n = 0 to 100.
std::filesystem::path temporarySpreadsheetName(const std::filesystem::path& folder,
                                               std::string_view stem,
                                               std::string_view extension = ".xlsx");

// Removes a file or a folder with everything in it, without asking. Only paths strictly
// inside the program folder, the data folder or the output folder of the state are
// removed; any other path (and those folders themselves) is refused. Returns success.
bool removePath(const AppState& state, const std::filesystem::path& path);

}  // namespace rarove::app
