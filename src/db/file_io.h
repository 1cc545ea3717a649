// The one seam through which the engine touches files. Every write-side operation (write,
// sync, truncate, rename, remove) passes through here, so tests can make the N-th one fail
// or end the process on the spot, the way a power cut or a crashed workstation would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace rarove::db::io {

enum class OpenMode {
    Read,          // existing file, read only
    ReadWrite,     // existing file, read and write
    CreateNew,     // new file, fails when it exists
    CreateAlways,  // new or truncated file
};

struct FileStat {
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStat&) const = default;
};

class File {
public:
    File() = default;
    static File open(const std::filesystem::path& path, OpenMode mode);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_; }

    // Reads up to size bytes at offset; returns how many were read (fewer at the end).
    std::size_t readAt(void* buffer, std::size_t size, std::uint64_t offset) const;
    // Writes all bytes at offset or throws IoError.
    void writeAt(const void* data, std::size_t size, std::uint64_t offset);
    void sync();
    void truncate(std::uint64_t size);
    std::uint64_t size() const;
    FileStat stat() const;
    void close();

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

FileStat statPath(const std::filesystem::path& path);  // size 0 and inode 0 when missing
void syncDirectory(const std::filesystem::path& dir);
void removeFile(const std::filesystem::path& path);  // missing file is not an error
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Writes a whole file through a temporary file in the same folder, synced, then renamed
// over the target and the folder synced: readers see the old or the new file, never half.
void replaceFileAtomically(const std::filesystem::path& path, const std::string& content);
std::string readWholeFile(const std::filesystem::path& path);
// Copies a file's bytes to `to` (created or truncated) and syncs it; the folder is not
// synced.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Fault injection for tests. After `operations` more write-side operations, the next one
// throws IoError (Throw) or ends the process at once with status 86 (Crash), before it
// takes effect. A negative count switches faults off. The environment variable
// RAROVE_IO_CRASH_AFTER=N arms a crash at start-up, for tests that run a child process.
enum class FaultAction { Throw, Crash };
void setFaultAfter(long operations, FaultAction action = FaultAction::Throw);
long writeOperationCount();  // write-side operations since the process started

}  // namespace rarove::db::io
