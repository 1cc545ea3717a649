// The counter file `Rarove.ini` of a data folder: identifier counters (section
// `Server`: IDGOS, IDDAT, ...), the cashiers' receipt series and numbers (one section
// per user: SERIA, CHIT) and the program's switches (PREVIEWL, PE_VERSO, [VARIABILE]
// ANINCHIS, ...).
//
// The file is found in the data folder by name without regard to case ("rarove.ini",
// "RAROVE.INI"); when there is none, the first write creates `Rarove.ini`. Reading a
// missing file gives no values.
//
// Every operation runs under an inter-process lock (the lock file `Rarove.ini.lck`
// beside it, see LockFile), re-reads the file after taking the lock and replaces the
// file atomically, so two processes or two workstations on one shared folder never get
// the same identifier or receipt number, and a crash never leaves a half-written file.
// A lock that stays held longer than the lock wait gives LockedError with the text
// "Fisierul de contoare Rarove.ini este blocat de alt utilizator. Incercati din nou."
// (naming the holding computer and process when known).
//
// Objects are cheap; the methods of one object must not be called from two threads at
// once, separate objects may (the lock serialises them).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/ini_file.h"

namespace rarove::db {

class CounterFile {
public:
    static constexpr const char* kFileName = "Rarove.ini";
    static constexpr const char* kLockFileName = "Rarove.ini.lck";
    static constexpr std::chrono::milliseconds kDefaultLockWait{10000};
    static constexpr std::chrono::milliseconds kDefaultStaleAfter{5000};

    explicit CounterFile(std::filesystem::path dataFolder);

    // Allocate(section, key): reads the key; an empty or missing value reads as "1";
    // returns that text and writes back the integer value plus one. Throws ValueError
    // (naming section, key and value) when the value is not an integer, LockedError,
    // IoError.
    std::string allocate(std::string_view section, std::string_view key);

    // `count` consecutive values at once, for callers that insert many rows: the same
    // as `count` calls of allocate() but under one lock and one write. Returns the
    // first value; stores first + count. Throws as allocate() does, and ValueError when
    // count < 1.
    std::int64_t allocateBlock(std::string_view section, std::string_view key, std::int64_t count);

    // Peek(section, key): the value, "1" when empty or missing; nothing is written.
    std::string peek(std::string_view section, std::string_view key);

    // Set(section, key, value): writes the value (any text without line breaks).
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Plain read of any value (switches); nothing when absent.
    std::optional<std::string> get(std::string_view section, std::string_view key);

    // The whole file as read under the lock (for reading many switches at once).
    IniFile read();

    // Several changes under one lock: `change` gets the freshly read file; when it
    // returns, the file is written if its text changed. If `change` throws, nothing is
    // written and the exception passes on.
    void update(const std::function<void(IniFile&)>& change);

    // The data folder; the INI file as found now (or <folder>/Rarove.ini); the lock file.
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path path() const;
    std::filesystem::path lockPath() const { return folder_ / kLockFileName; }

    // How long an operation waits for the lock before LockedError (default 10 s).
    void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
    std::chrono::milliseconds lockWait() const { return lockWait_; }

    // After how long a lock file whose holder seems gone is broken (default 5 s; see
    // LockFile). Must exceed the longest time anyone holds the lock.
    void setStaleAfter(std::chrono::milliseconds after) { staleAfter_ = after; }
    std::chrono::milliseconds staleAfter() const { return staleAfter_; }

private:
    // Runs fn(ini, path) under the lock with the freshly read file.
    template <typename Fn>
    auto locked(Fn&& fn);

    std::filesystem::path folder_;
    std::chrono::milliseconds lockWait_ = kDefaultLockWait;
    std::chrono::milliseconds staleAfter_ = kDefaultStaleAfter;
};

}  // namespace rarove::db
