// The rollback journal of a data folder: the original bytes of every table file a unit of
// work is about to change. It is written and synced before the first table byte changes,
// and deleted once every changed file is synced: its deletion is the commit. A journal
// found when the folder is opened means a writer died mid-commit; its bytes are put back.
#pragma once

#include <filesystem>
#include <vector>

#include "db/dbf_table.h"

namespace rarove::db {

constexpr const char* kJournalName = "Rarove.jnl";

// Writes and syncs the journal file in folder (and syncs the folder).
void writeJournal(const std::filesystem::path& folder, const std::vector<JournalEntry>& entries);

// Puts back the files recorded in a complete journal, syncs them, then deletes the journal.
// A journal that is incomplete (the writer died while writing it, before any table changed)
// is simply deleted. Returns true when a journal was found.
bool rollbackJournal(const std::filesystem::path& folder);

void removeJournal(const std::filesystem::path& folder);
bool journalExists(const std::filesystem::path& folder);

}  // namespace rarove::db
