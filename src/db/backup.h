// The backup archive of a data folder (extension ".v10").
//
// Layout, every integer a little-endian signed 32-bit value:
//
//   N                       number of file entries (at least 1)
//   N times:
//     L                     length of the name that follows
//     name                  "Data\" + the file's name, code page 1250, no terminator
//     S                     size of the file in bytes
//     data                  the file's S bytes as one zlib stream (RFC 1950 header and
//                           Adler-32 trailer, deflate level 9)
//
// The data carry no length of their own: a reader inflates the stream and goes on right
// after its trailer. Only non-empty regular files of the folder are stored, in the order
// the folder listing gives them; subfolders are not stored.
//
// Other workstations may go on working meanwhile. A backup takes the readers' lock of the
// folder (see FolderLock) while it copies the folder's files aside, so it waits for a
// commit in progress to finish and copies a folder that holds whole units of work only;
// it compresses the copies afterwards, without keeping anyone waiting. The engine's
// transient files (the commit log "Rarove.jnl", the lock files "Rarove.lck" and
// "Rarove.ini.lck", temporary files whose name holds ".tmp") are never stored.
//
// Restore verifies the whole archive before the data folder is touched (every entry, no
// name twice, every ".dbf" a dBase table), and then swaps the folder's files for the
// archive's in one short step, holding the writer lock, the counter file's lock and the
// apply lock, so no unit of work, counter change or read of another process runs across
// it: a damaged or hostile archive never leaves the office with a half-restored or emptied
// folder. Entry names are plain file names confined to the data folder, and never those
// of the engine's own files.
//
// Neither side ever holds a whole file in memory: data are deflated and inflated in
// chunks straight between the files and the archive.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rarove::db {

// done of total files finished; fileName is the one just finished (UTF-8).
using BackupProgress =
    std::function<void(std::size_t done, std::size_t total, const std::string& fileName)>;

struct BackupEntry {
    std::string name;      // as stored, converted to UTF-8: "Data\Ini.dbf"
    std::string fileName;  // the file's name in the data folder (UTF-8): "Ini.dbf"
    std::uint64_t size = 0;
};

// Largest name length and file size an archive may announce.
constexpr std::int32_t kMaxBackupNameLength = 1024;

// How long a backup or a restore waits for the other workstations' work on the folder.
constexpr std::chrono::milliseconds kBackupLockWait{10000};

// Writes the archive of every non-empty regular file of dataFolder to archivePath, through
// a temporary file beside it that replaces archivePath only when complete and synced: a
// failed backup leaves no partial archive and keeps an older one of that name. Returns the
// number of files stored; when there is none, no archive is written and 0 is returned.
// Throws IoError when a file cannot be read or the archive cannot be written, Error when a
// file is too large for the format or its name has no code page 1250 form, LockedError
// when a commit keeps the folder longer than lockWait.
std::size_t writeBackup(const std::filesystem::path& dataFolder,
                        const std::filesystem::path& archivePath,
                        const BackupProgress& progress = {},
                        std::chrono::milliseconds lockWait = kBackupLockWait);

// Reads and verifies the whole archive without writing anything: the entry count, every
// name (plain, not an engine file's, not repeated without regard to case), size and zlib
// stream (which must inflate to exactly its size) and the end of the archive right after
// the last entry. Throws FormatError naming the faulty entry, IoError
// ("Salvarea <path> nu exista !") when the file is missing.
std::vector<BackupEntry> inspectBackup(const std::filesystem::path& archivePath);

// Verifies the whole archive as inspectBackup does, checks that its files fit the free
// space of the folder's disk (IoError otherwise), and only then writes them into folder,
// which must exist, each synced. Returns the entries written. On a failure while writing,
// the files already written stay: the caller owns the folder and removes it.
std::vector<BackupEntry> extractBackup(const std::filesystem::path& archivePath,
                                       const std::filesystem::path& folder,
                                       const BackupProgress& progress = {});

// The engine's transient files of a data folder, never copied with its tables: its lock
// files ("Rarove.lck", "Rarove.ini.lck"), its commit log ("Rarove.jnl") and temporary files
// of atomic rewrites (a name holding ".tmp"), compared without regard to case.
bool isTransientFile(const std::string& name);

// The folder beside the data folder that a swap moves the old files into.
inline constexpr std::string_view kSwapOldTag = ".swap-old-";

// A new, empty folder beside dataFolder, named after it: "<Data><tag><process>-<n>".
std::filesystem::path freshSiblingFolder(const std::filesystem::path& dataFolder,
                                         std::string_view tag);
// Removes the folders beside dataFolder named by freshSiblingFolder with one of `tags` whose
// process is gone (killed, or the machine stopped); a running process's are left alone, and
// so are all of them while a swap cut short still takes its files from one. For work on a
// folder of this machine only: the process numbers are this machine's.
void removeAbandonedSiblings(const std::filesystem::path& dataFolder,
                             const std::vector<std::string_view>& tags);

// The record a swap keeps in the data folder while it moves files (an engine file, never
// archived or moved).
inline constexpr std::string_view kSwapRecordName = "Rarove.swp";

// Finishes a swap that a killed process left half way through, as recorded in the data
// folder: the old files still there go out, the new ones still waiting come in. The caller
// holds the folder's writer lock. Returns false when no swap was left.
bool finishInterruptedSwap(const std::filesystem::path& dataFolder);
// Whether a swap was left half way in the folder.
bool hasInterruptedSwap(const std::filesystem::path& dataFolder);

// Swaps the files of dataFolder for those of staging, a folder beside it: under the
// writer lock, the counter file's lock and the apply lock (LockedError after lockWait),
// with the commit log settled first, every file of dataFolder is moved out and every file
// of staging moved in; subfolders and the engine's own files (lock files, commit log) stay
// where they are on both sides. underLocks, when given, runs under the locks first and may
// throw to stop the swap. On any failure every move made is undone, so dataFolder keeps
// its old files; a process killed while moving leaves a record from which the next writer
// to open the folder finishes the swap (finishInterruptedSwap). The files moved out are deleted
// afterwards; staging is left to the caller.
void swapFolderFiles(const std::filesystem::path& dataFolder, const std::filesystem::path& staging,
                     std::chrono::milliseconds lockWait,
                     const std::function<void()>& underLocks = {});

// Replaces the files of dataFolder (created when missing; its subfolders and the engine's
// lock files are left alone) with the archive's. The archive is verified first; its files
// are written into a fresh folder beside the data folder and synced, every ".dbf" among
// them must open as a dBase table (FormatError otherwise), and only then, under the locks
// above (LockedError after lockWait), the commit log is settled and the old files are moved
// out and the new ones in. On any failure the data folder keeps its old files. Returns the
// entries restored.
std::vector<BackupEntry> restoreBackup(const std::filesystem::path& archivePath,
                                       const std::filesystem::path& dataFolder,
                                       const BackupProgress& progress = {},
                                       std::chrono::milliseconds lockWait = kBackupLockWait);

}  // namespace rarove::db
