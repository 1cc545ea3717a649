// The commit log of a data folder ("Rarove.jnl").
//
// A unit of work is committed by appending one record to the log, holding the new bytes of
// every region of every table file it changes, and syncing the log: that sync is the
// commit point, and the only sync a unit of work costs. The bytes are then written to the
// table files (visible at once to every reader, durable later). Now and then, and before
// any table file is rewritten whole, a checkpoint syncs the table files and empties the log.
//
// A record also carries the unit's changes of the counter file `Rarove.ini` (identifiers
// and receipt numbers the unit took, see CounterChange): they are written to the counter
// file after the tables and replayed with them, so the numbering moves exactly when the
// unit happens.
//
// If a writer dies at any point, the next program to open the folder replays the complete
// records of the log in order (writing the same bytes again is harmless) and ignores a torn
// last record: every unit is then either fully in the tables or not at all. The log header
// says whether a writer is in the middle of copying a record into the tables, so readers
// of other processes can tell a dead writer's half-copied unit and have it replayed first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "db/counters.h"

namespace rarove::db {

constexpr const char* kLogName = "Rarove.jnl";

struct WriteRegion {
    std::uint64_t offset = 0;
    std::string bytes;
};

struct FileWrites {
    std::string fileName;  // a plain name inside the data folder
    std::vector<WriteRegion> regions;
};

class RedoLog {
public:
    explicit RedoLog(std::filesystem::path folder);

    // Appends one unit and syncs it, marked as being copied into the tables. After this
    // returns, the unit has happened; setApplying(false) once the tables and the counter
    // file hold it.
    void commit(const std::vector<FileWrites>& unit,
                const std::vector<CounterChange>& counters = {});
    // Marks the log while a committed unit is being copied into the tables (not synced:
    // after a power cut the whole log is replayed anyway).
    void setApplying(bool applying);
    // True when a writer started copying a unit into the tables and never finished.
    bool needsRecovery() const;
    // True when the log holds records (committed units not yet checkpointed).
    bool hasRecords() const;
    // True when the tables may lack units of the log: a writer died while copying one, or
    // the machine that wrote the log restarted since (a power cut loses what the system
    // had not yet written to disk). Otherwise every record is already in the tables and a
    // checkpoint is enough; replaying would only undo changes another program made since.
    bool mustReplay() const;
    // Replays the log when it must, otherwise only checkpoints it.
    void settle();
    // Replays every complete record, syncs the tables and empties the log. The caller
    // holds the writer lock. Returns true when something was replayed.
    bool recover();
    // Syncs every table file written since the last checkpoint and empties the log.
    void checkpoint();
    std::uint64_t size() const;

    // Writes the regions of one file (used for replay and for applying a fresh commit).
    static void writeRegions(const std::filesystem::path& folder, const FileWrites& writes);

private:
    void ensureFile();
    std::string storedBootId() const;
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::set<std::string> touched_;  // table files written since the last checkpoint
};

}  // namespace rarove::db
