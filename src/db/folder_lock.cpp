/*
 * Coordinates workstations that share a data folder through one-byte open-file-description locks
 * on Rarove.lck, which ensureOpen opens lazily. Byte 0 is an exclusive writer lock, and its holder
 * writes a description of itself at offset 64 for other users' error messages. Byte 1 is taken
 * exclusively by lockApply and shared by lockRead, so reads and applies exclude each other while
 * reads can run together. Apply and read locks nest through depth counters, so only the outermost
 * call touches the file; timed waits go through waitFor and end in LockedError.
 */
#include "db/folder_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "db/errors.h"
#include "db/lock_file.h"

namespace rarove::db {
namespace {

constexpr long kWriterByte = 0;
constexpr long kApplyByte = 1;
constexpr long kHolderOffset = 64;
constexpr size_t kHolderSize = 192;

}  // namespace

FolderLock::FolderLock(std::filesystem::path folder)
    : folder_(std::move(folder)), path_(folder_ / "Rarove.lck") {}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

void FolderLock::ensureOpen() {
    if (fd_ >= 0) return;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw IoError("Nu se poate deschide fisierul de blocare " + path_.string() + ": " +
                      std::strerror(errno));
}

bool FolderLock::tryLock(int type, long start) {
    ensureOpen();
    struct flock fl {};
    fl.l_type = static_cast<short>(type);
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    // OFD locks belong to this descriptor rather than the process, so two FolderLock objects in
    // one process also contend; busy and interrupted attempts return false so the caller may
    // retry.
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EAGAIN || errno == EACCES || errno == EINTR) return false;
    throw IoError("Eroare la blocarea dosarului de date " + folder_.string() + ": " +
                  std::strerror(errno));
}

void FolderLock::unlock(long start) {
    if (fd_ < 0) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

namespace {
template <typename Try>
bool waitFor(Try attempt, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Sleeps grow 1, 2, 4, 8, 16, 32 and 64 ms, then stay at 64, since doubling stops once the
    // pause reaches 50.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (attempt()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(50)) pause *= 2;
    }
}
}  // namespace

std::string FolderLock::holderText() {
    ensureOpen();
    char buf[kHolderSize + 1] = {};
    ssize_t n = ::pread(fd_, buf, kHolderSize, kHolderOffset);
    if (n <= 0) return {};
    // strnlen stops at the first NUL, so a blanked holder area reads as the empty string.
    std::string s(buf, strnlen(buf, static_cast<size_t>(n)));
    return s;
}

bool FolderLock::tryLockWriter() {
    if (writer_) return true;
    if (!tryLock(F_WRLCK, kWriterByte)) return false;
    writer_ = true;
    char host[128] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string user = lockHolderUser();
    std::string holder =
        std::string("calculatorul ") + host + ", procesul " + std::to_string(::getpid());
    if (!user.empty()) holder += ", utilizatorul " + user;
    // Padding with NULs to the full 192 bytes erases any longer text that a previous holder left.
    holder.resize(kHolderSize, '\0');
    ssize_t ignored = ::pwrite(fd_, holder.data(), holder.size(), kHolderOffset);
    (void)ignored;
    return true;
}

void FolderLock::lockWriter(std::chrono::milliseconds timeout) {
    if (writer_) return;
    if (!waitFor([&] { return tryLockWriter(); }, timeout)) {
        std::string who = holderText();
        throw LockedError("Baza de date " + folder_.string() +
                          " este blocata pentru scriere de alt utilizator" +
                          (who.empty() ? std::string() : " (" + who + ")") +
                          ". Incercati din nou peste cateva momente.");
    }
}

void FolderLock::unlockWriter() {
    if (!writer_) return;
    // The holder text is blanked while the lock is still held; blanking after the unlock could
    // erase the text of the next writer.
    std::string blank(kHolderSize, '\0');
    ssize_t ignored = ::pwrite(fd_, blank.data(), blank.size(), kHolderOffset);
    (void)ignored;
    unlock(kWriterByte);
    writer_ = false;
}

void FolderLock::lockApply(std::chrono::milliseconds timeout) {
    // Only the outermost call takes the lock; on timeout the depth is reset to zero so that a
    // later call tries again.
    if (applyDepth_++ > 0) return;
    if (!waitFor([&] { return tryLock(F_WRLCK, kApplyByte); }, timeout)) {
        applyDepth_ = 0;
        throw LockedError("Baza de date " + folder_.string() +
                          " este ocupata de citiri ale altor utilizatori. Incercati din nou.");
    }
}

void FolderLock::unlockApply() {
    // An unlock without a matching lock does nothing, and the byte is released only when the
    // outermost holder leaves.
    if (applyDepth_ == 0 || --applyDepth_ > 0) return;
    unlock(kApplyByte);
}

void FolderLock::lockRead(std::chrono::milliseconds timeout) {
    if (readDepth_++ > 0) return;
    if (!waitFor([&] { return tryLock(F_RDLCK, kApplyByte); }, timeout)) {
        readDepth_ = 0;
        throw LockedError("Baza de date " + folder_.string() +
                          " este ocupata de o salvare a altui utilizator. Incercati din nou.");
    }
}

void FolderLock::unlockRead() {
    if (readDepth_ == 0 || --readDepth_ > 0) return;
    unlock(kApplyByte);
}

}  // namespace rarove::db
