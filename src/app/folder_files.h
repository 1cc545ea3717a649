// Files of a folder found by name without regard to case: the data folder's files are
// named in mixed case by some callers and in upper case by others ("Sate.lst", "SATE.LST").
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace rarove::app {

// The file or folder of that name directly inside `folder`, compared without regard to
// ASCII case; an exact match wins. None when there is no such entry or the folder cannot
// be read.
std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder,
                                                  std::string_view name);

// Removes the entry of that name (any case) when present. Throws db::IoError when it
// exists and cannot be removed.
void removeFromFolder(const std::filesystem::path& folder, std::string_view name);

}  // namespace rarove::app
