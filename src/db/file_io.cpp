/*
 * Wraps POSIX descriptors in a move-only File that reads and writes at explicit offsets, plus
 * path-level helpers for stat, rename, remove, copy and whole-file replacement. Every write-side
 * call first passes countOperation, which bumps a process-wide counter and, once the armed
 * countdown reaches zero, ends the process or throws IoError before touching the disk. The
 * countdown is armed by setFaultAfter or, once per process, by the RAROVE_IO_CRASH_AFTER variable.
 * Reads and opens for reading are not counted, and system failures become IoError with the
 * strerror text.
 */
#include "db/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "db/errors.h"

namespace rarove::db::io {
namespace {

std::atomic<long> gFaultAfter{-1};
std::atomic<FaultAction> gFaultAction{FaultAction::Throw};
std::atomic<long> gOperations{0};
std::once_flag gEnvOnce;

void readEnvironment() {
    // call_once makes the variable take effect at most once, so a later call cannot re-arm a crash
    // that a test has already replaced or used up.
    std::call_once(gEnvOnce, [] {
        if (const char* v = std::getenv("RAROVE_IO_CRASH_AFTER"); v && *v) {
            gFaultAfter = std::atol(v);
            gFaultAction = FaultAction::Crash;
        }
    });
}

// Called before every write-side operation.
void countOperation(const char* what, const std::filesystem::path& path) {
    readEnvironment();
    ++gOperations;
    // After setFaultAfter(2) the first call moves 2 to 1, the second moves 1 to 0, and the third
    // finds 0 and faults; a Throw fault disarms itself, so the next operation succeeds.
    long left = gFaultAfter.load();
    if (left < 0) return;
    if (left == 0) {
        if (gFaultAction.load() == FaultAction::Crash) ::_exit(86);
        gFaultAfter = -1;
        throw IoError(std::string("Eroare simulata la ") + what + ": " + path.string());
    }
    gFaultAfter = left - 1;
}

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw IoError(what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

File File::open(const std::filesystem::path& path, OpenMode mode) {
    // O_CLOEXEC keeps descriptors out of processes this one starts; only the two creating modes
    // count as write-side operations.
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
        case OpenMode::CreateNew:
            countOperation("creare", path);
            flags |= O_RDWR | O_CREAT | O_EXCL;
            break;
        case OpenMode::CreateAlways:
            countOperation("creare", path);
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) fail("Nu se poate deschide fisierul", path);
    File f;
    f.fd_ = fd;
    f.path_ = path;
    return f;
}

File::~File() {
    close();
}

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::size_t File::readAt(void* buffer, std::size_t size, std::uint64_t offset) const {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < size) {
        ssize_t n = ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            // Interrupted calls are retried, and a short read continues from the new offset until
            // size bytes arrive or pread reports end of file.
            if (errno == EINTR) continue;
            fail("Eroare la citirea fisierului", path_);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void File::writeAt(const void* data, std::size_t size, std::uint64_t offset) {
    countOperation("scriere", path_);
    std::size_t done = 0;
    const auto* p = static_cast<const char*>(data);
    while (done < size) {
        ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Eroare la scrierea fisierului", path_);
        }
        done += static_cast<std::size_t>(n);
    }
}

void File::sync() {
    countOperation("sincronizare", path_);
    if (::fdatasync(fd_) != 0) fail("Eroare la sincronizarea fisierului", path_);
}

void File::truncate(std::uint64_t size) {
    countOperation("trunchiere", path_);
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        fail("Eroare la trunchierea fisierului", path_);
}

std::uint64_t File::size() const {
    return stat().size;
}

FileStat File::stat() const {
    struct ::stat st {};
    if (::fstat(fd_, &st) != 0) fail("Eroare la citirea atributelor", path_);
    // Modification time is folded into nanoseconds, so two stats compare equal only when size,
    // time to the nanosecond and inode all match.
    return {static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(st.st_ino)};
}

FileStat statPath(const std::filesystem::path& path) {
    struct ::stat st {};
    // Any stat failure, not only a missing file, yields the all-zero FileStat.
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(st.st_ino)};
}

void syncDirectory(const std::filesystem::path& dir) {
    countOperation("sincronizare dosar", dir);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("Nu se poate deschide dosarul", dir);
    ::fsync(fd);  // some file systems refuse fsync on folders; that is not an error
    ::close(fd);
}

void removeFile(const std::filesystem::path& path) {
    countOperation("stergere", path);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("Nu se poate sterge fisierul", path);
}

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    countOperation("redenumire", from);
    if (::rename(from.c_str(), to.c_str()) != 0) fail("Nu se poate redenumi fisierul", from);
}

void replaceFileAtomically(const std::filesystem::path& path, const std::string& content) {
    // A successful replacement passes five counted operations (create, write, sync, rename, folder
    // sync); the cleanup calls ::unlink directly, so cleanup is never faulted.
    auto tmp = path;
    // The process id in the temporary name keeps two processes replacing the same file from
    // sharing one temporary file.
    tmp += ".tmp" + std::to_string(::getpid());
    {
        // The inner scope closes the temporary file before the rename; on a failed write or sync
        // it is closed and unlinked and the error is rethrown.
        File f = File::open(tmp, OpenMode::CreateAlways);
        try {
            f.writeAt(content.data(), content.size(), 0);
            f.sync();
        } catch (...) {
            f.close();
            ::unlink(tmp.c_str());
            throw;
        }
    }
    try {
        renameFile(tmp, path);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    // A bare file name has an empty parent, so the current folder is synced instead.
    syncDirectory(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
}

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    File in = File::open(from, OpenMode::Read);
    File out = File::open(to, OpenMode::CreateAlways);
    // Copies in 256 KiB chunks at matching offsets until a read returns nothing.
    std::string buffer(256 * 1024, '\0');
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t n = in.readAt(buffer.data(), buffer.size(), offset);
        if (n == 0) break;
        out.writeAt(buffer.data(), n, offset);
        offset += n;
    }
    out.sync();
}

std::string readWholeFile(const std::filesystem::path& path) {
    File f = File::open(path, OpenMode::Read);
    std::string s(f.size(), '\0');
    // Shrinks the string to the bytes actually read, in case the file got shorter between fstat
    // and pread.
    s.resize(f.readAt(s.data(), s.size(), 0));
    return s;
}

void setFaultAfter(long operations, FaultAction action) {
    readEnvironment();
    // The environment is read first so that it cannot later override the action and count set
    // here.
    gFaultAction = action;
    gFaultAfter = operations;
}

long writeOperationCount() {
    return gOperations.load();
}

}  // namespace rarove::db::io
