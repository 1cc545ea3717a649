// An inter-process lock through a lock file in a (possibly shared) folder.
//
// Two guards, because byte-range locking on network shares can be subtly broken and
// several workstations may share one data folder:
//
// 1. The lock file itself (primary): the holder creates it exclusively (create-new is
//    atomic on the file server, also where byte-range locks are not), writes into it one
//    line naming the holder ("<host> <process id> <yyyy-mm-dd hh:mm:ss> <user>", the user
//    being the one logged into the program, see setLockHolderUser) and deletes it on
//    release. Whoever finds it present waits.
// 2. An operating-system byte-range lock on that file (second guard), held by the
//    holder from creation to deletion. It tells a waiter whether the holder is still
//    alive: the system drops it when the holder's process ends, even by a crash.
//
// A lock file left behind by a crash is broken (deleted, under the byte-range lock so
// two waiters never both break it) when its byte-range lock can be taken and either it
// names a process of this computer that no longer runs, or it is empty (a holder locks
// the file before anything else and checks afterwards that it is still the lock file, so
// an empty file nobody has locked is one whose creator died before writing its line), or
// it has stayed unchanged for `staleAfter` (at least 100 ms) while the waiter watched it. The
// second rule covers another workstation that crashed, and shares whose byte-range locks do not
// reach the server; it assumes that nobody holds the lock for longer than `staleAfter`.
//
// Within one process the lock is also serialised by a mutex per lock path, so threads
// behave like separate processes.
//
// The operating-system specific part (POSIX: open O_EXCL, fcntl F_OFD_SETLK or
// F_SETLK, kill(pid, 0), gethostname) is confined to lock_file.cpp; a Windows version
// replaces that file (CreateFile CREATE_NEW, LockFileEx, OpenProcess).
//
// The lock file must be writable by every user of the folder: it is created with mode
// 0666 regardless of the umask.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace rarove::db {

// The name of the user logged into the program in this process, written into the lock
// files so that the "locked" messages can say who holds them; empty until someone logs
// in, and then the operating system's account name is written instead.
void setLockHolderUser(std::string name);
std::string lockHolderUser();

class LockFile {
public:
    // The lock file path; nothing is touched until acquire().
    explicit LockFile(std::filesystem::path path);
    ~LockFile();  // releases the lock if held
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Takes the lock, waiting up to `wait` (zero: one attempt). Returns false when the
    // lock is still held by someone else at the end of the wait (holder() then names
    // them when known). Throws IoError when the lock file cannot be created or opened
    // for another reason than being held. Calling it while held is a no-op.
    bool acquire(std::chrono::milliseconds wait, std::chrono::milliseconds staleAfter);

    // Deletes the lock file and drops the byte-range lock. Safe to call when not held.
    void release();

    bool held() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    // The holder line last read from the lock file while waiting (empty when unknown).
    const std::string& holder() const { return holder_; }

    // The holder line this process writes ("<host> <pid> <time> <user>"), for messages
    // and tests.
    static std::string ownRecord();

private:
    std::filesystem::path path_;
    std::string holder_;
    int fd_ = -1;
    std::shared_ptr<std::timed_mutex> inProcess_;  // the per-path mutex, set while held
};

}  // namespace rarove::db
