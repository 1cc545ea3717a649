// Locks that several processes and workstations take on one data folder.
//
// The lock file "Rarove.lck" in the data folder carries two byte-range locks:
//  - the writer lock: one unit of work at a time changes the folder; held for the whole
//    unit. While it is held, the file names the holder (host, process, user) so that the
//    "locked" message can say who is writing.
//  - the apply lock: readers hold it shared for the length of one statement, a commit
//    holds it exclusively only while it changes the table files, so no reader ever sees
//    half a unit of work.
// The locks are open-file-description locks, released by the system when a process dies,
// so a crashed workstation never leaves the folder locked. The share must not cache
// writes on the client (see the README).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace rarove::db {

class FolderLock {
public:
    explicit FolderLock(std::filesystem::path folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Each waits up to the timeout, then throws LockedError.
    void lockWriter(std::chrono::milliseconds timeout);
    void unlockWriter();
    bool holdsWriter() const { return writer_; }

    void lockApply(std::chrono::milliseconds timeout);  // exclusive, by a committing writer
    void unlockApply();
    void lockRead(std::chrono::milliseconds timeout);  // shared, by a reader
    void unlockRead();

    // Tries the writer lock without waiting; true when taken.
    bool tryLockWriter();

private:
    void ensureOpen();
    bool tryLock(int type, long start);
    void unlock(long start);
    std::string holderText();

    std::filesystem::path folder_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool writer_ = false;
    int applyDepth_ = 0;
    int readDepth_ = 0;
};

}  // namespace rarove::db
