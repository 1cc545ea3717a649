// Backups of the local data folder: writing one with the commit log settled first, and the
// automatic backup offered when the program closes (where it goes and under which name).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/app_state.h"
#include "db/backup.h"

namespace rarove::app {

class Registry;

// Extension of the backup archives.
inline constexpr std::string_view kBackupExtension = ".v10";
// The file created and deleted in the automatic-backup folder to test that it is writable.
inline constexpr std::string_view kWriteTestFile = "Test.txt";

// Creates the file Test.txt in `folder` and deletes it again; true when both worked.
bool canWriteIn(const std::filesystem::path& folder);

// The archive of the automatic backup made on `day`: folder / "dd.MM.yyyy_n.v10" for the
// first n from 0 for which no such file exists.
std::filesystem::path automaticBackupPath(const std::filesystem::path& folder,
                                          std::chrono::year_month_day day);

// The folder the automatic backup goes to when the program closes: the registry's
// CALESALVARI, offered in local mode only and only when that folder is writable
// (canWriteIn). Nothing otherwise.
std::optional<std::filesystem::path> automaticBackupFolder(const AppState& state,
                                                           const Registry& registry);

// Writes the archive of the local data folder (never the shared one). The commit log of
// the folder is settled first, so the tables copied hold every committed unit of work.
// Returns the number of files stored; see db::writeBackup for the rest.
std::size_t backupLocalData(const AppState& state, const std::filesystem::path& archive,
                            const db::BackupProgress& progress = {});

}  // namespace rarove::app
