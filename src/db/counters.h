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
// (naming the holding computer, process and user when known).
//
// Counters and units of work. A counter taken (allocate, allocateBlock, raise) while this
// thread runs a unit of work on the same data folder (Database::transaction) belongs to
// that unit: the value is handed out at once, but the counter file changes only when the
// unit commits, through the unit's record in the commit log, and not at all when it rolls
// back or the process dies before the commit. A refused or failed operation therefore
// never uses up a number. The unit holds the folder's writer lock from the first value to
// the commit, and a counter taken outside any unit waits for that lock too, so no one else
// can read the counter meanwhile.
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
#include <vector>

#include "db/ini_file.h"

namespace rarove::db {

class WaitBudget;

// A change of one counter made by a unit of work: from the text it read to the value it
// leaves. Applied only where the counter still holds `before`, so applying it twice, or
// after someone set the counter by hand, changes nothing.
struct CounterChange {
    std::string section;
    std::string key;
    std::string before;  // the stored text when the unit read it ("" when missing)
    std::string after;
    bool operator==(const CounterChange&) const = default;
};

// The counter changes of the unit of work that this thread runs on one data folder; the
// database creates it when a unit begins and drops it when the unit ends. While it exists,
// the CounterFile objects of that folder used on this thread put their changes here.
class CounterStage {
public:
    CounterStage(const std::filesystem::path& dataFolder, WaitBudget& budget);
    ~CounterStage();
    CounterStage(const CounterStage&) = delete;
    CounterStage& operator=(const CounterStage&) = delete;

    // The stage of this thread for that folder, or null.
    static CounterStage* active(const std::filesystem::path& dataFolder);

    const std::vector<CounterChange>& changes() const { return changes_; }
    WaitBudget& budget() { return budget_; }

    // The change of a counter staged so far (section and key without regard to case).
    CounterChange* find(std::string_view section, std::string_view key);
    void record(CounterChange change);

private:
    std::string folderKey_;
    WaitBudget& budget_;
    std::vector<CounterChange> changes_;
};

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

    // Raises the counter to `value` when it holds less (or nothing, or no number); never
    // lowers it. Returns the value it holds afterwards. Part of the unit of work in
    // progress as allocate() is.
    std::int64_t raise(std::string_view section, std::string_view key, std::int64_t value);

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
    // written and the exception passes on. Written at once, also inside a unit of work.
    void update(const std::function<void(IniFile&)>& change);

    // Writes the changes of a committed unit (see CounterChange) under the lock.
    void apply(const std::vector<CounterChange>& changes);

    // Removes the temporary files ("Rarove.ini.tmp<process>-<n>") that processes killed
    // while rewriting the file left behind. Under the lock, so no rewrite is under way.
    // Returns how many were removed.
    int removeLeftovers();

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
    // Runs fn(ini, path) under the lock with the freshly read file, waiting at most the
    // lock wait (or what the budget has left).
    template <typename Fn>
    auto locked(Fn&& fn, WaitBudget* budget = nullptr);
    // A change of counters: staged in this thread's unit of work on the folder, or else
    // made at once under the folder's writer lock (see the top of this file). `change`
    // gets the counter's current text ("" when missing) and returns (result, new value).
    template <typename Fn>
    auto takeCounter(std::string_view section, std::string_view key, Fn&& change);

    std::filesystem::path folder_;
    std::chrono::milliseconds lockWait_ = kDefaultLockWait;
    std::chrono::milliseconds staleAfter_ = kDefaultStaleAfter;
};

}  // namespace rarove::db
