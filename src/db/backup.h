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
// Backup and restore expect a quiet folder: no other program writing to it. The commit log
// ("Rarove.jnl") must hold no records; opening the folder with Database once before a
// backup replays and empties a log left behind. The engine's transient files (the lock
// files "Rarove.lck" and "Rarove.ini.lck", temporary files whose name holds ".tmp") are
// never stored.
//
// Restore verifies the whole archive before the data folder is touched, and then swaps
// the folder's files for the archive's in one short step: a damaged or hostile archive
// never leaves the office with a half-restored or emptied folder. Entry names are plain
// file names confined to the data folder.
//
// Neither side ever holds a whole file in memory: data are deflated and inflated in
// chunks straight between the files and the archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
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

// Writes the archive of every non-empty regular file of dataFolder to archivePath, through
// a temporary file beside it that replaces archivePath only when complete and synced: a
// failed backup leaves no partial archive and keeps an older one of that name. Returns the
// number of files stored; when there is none, no archive is written and 0 is returned.
// Throws IoError when a file cannot be read or the archive cannot be written, Error when a
// file is too large for the format or its name has no code page 1250 form.
std::size_t writeBackup(const std::filesystem::path& dataFolder,
                        const std::filesystem::path& archivePath,
                        const BackupProgress& progress = {});

// Reads and verifies the whole archive without writing anything: the entry count, every
// name, size and zlib stream (which must inflate to exactly its size) and the end of the
// archive right after the last entry. Throws FormatError naming the faulty entry, IoError
// ("Salvarea <path> nu exista !") when the file is missing.
std::vector<BackupEntry> inspectBackup(const std::filesystem::path& archivePath);

// Replaces the files of dataFolder (created when missing; its subfolders are left alone)
// with the archive's. The archive is verified first; its files are written into a fresh
// folder beside the data folder and synced, and only then the old files are moved out and
// the new ones in. On any failure the data folder keeps its old files. Returns the entries
// restored.
std::vector<BackupEntry> restoreBackup(const std::filesystem::path& archivePath,
                                       const std::filesystem::path& dataFolder,
                                       const BackupProgress& progress = {});

}  // namespace rarove::db
