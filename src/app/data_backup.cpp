/*
 * Tests whether a folder can be written, picks the first free name for the day's automatic backup,
 * decides whether that backup applies, and writes the archive of the local data folder.
 * automaticBackupFolder is the gate: it needs local mode, a non-empty trimmed CALESALVARI and a
 * passing write test. backupLocalData opens and closes the database before copying, so the tables
 * are settled.
 */
#include "app/data_backup.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "app/registry.h"
#include "app/text.h"
#include "db/database.h"

namespace rarove::app {

namespace fs = std::filesystem;

bool canWriteIn(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    const fs::path probe = folder / kWriteTestFile;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "test";
        out.close();
        // A failure that shows only on close, such as a full disk, still counts as not writable,
        // and the probe file is removed.
        if (!out) {
            fs::remove(probe, ec);
            return false;
        }
    }
    // The probe must also be removable; a remove that fails or finds nothing counts as not
    // writable.
    return fs::remove(probe, ec) && !ec;
}

fs::path automaticBackupPath(const fs::path& folder, std::chrono::year_month_day day) {
    char date[16];
    // For 5 March 2010 the date reads "05.03.2010", so the candidates go "05.03.2010_0.v10",
    // "05.03.2010_1.v10" and so on.
    std::snprintf(date, sizeof date, "%02u.%02u.%04d", static_cast<unsigned>(day.day()),
                  static_cast<unsigned>(day.month()), static_cast<int>(day.year()));
    for (unsigned n = 0;; ++n) {
        fs::path candidate =
            folder / (std::string(date) + "_" + std::to_string(n) + std::string(kBackupExtension));
        std::error_code ec;
        // A name that cannot even be looked at is taken too: writing it reports why.
        if (!fs::exists(candidate, ec) || ec) return candidate;
    }
}

std::optional<fs::path> automaticBackupFolder(const AppState& state, const Registry& registry) {
    if (!state.localMode()) return std::nullopt;
    const std::string folder = trim(registry.get(kRegBackupFolder));
    if (folder.empty()) return std::nullopt;
    if (!canWriteIn(folder)) return std::nullopt;
    return fs::path(folder);
}

std::size_t backupLocalData(const AppState& state, const fs::path& archive,
                            const db::BackupProgress& progress) {
    const fs::path data = state.localDataFolder();
    std::error_code ec;
    // Opening the folder replays or checkpoints what the commit log still holds, and
    // closing it leaves the log empty.
    if (fs::is_directory(data, ec)) {
        // The object lives only for this block, so the folder is closed again before writeBackup
        // copies it.
        db::Database settle(data, state.programFolder);
    }
    return db::writeBackup(data, archive, progress);
}

}  // namespace rarove::app
