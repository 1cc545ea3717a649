/*
 * Reads and changes the counter file of one data folder under its lock file. Every operation goes
 * through locked(), which takes the lock within the object's lock wait or a unit's WaitBudget,
 * resolves the file's spelling afresh and hands the loaded file to a callback. allocate,
 * allocateBlock and raise go through takeCounter: when CounterStage::active finds this thread's
 * stage for the folder, the new value goes only into that stage; otherwise the folder's writer
 * lock is taken, a dead writer's log recovered and the file written at once. Stages sit on a
 * thread-local stack searched innermost first by normalised folder key.
 */
#include "db/counters.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>
#include <system_error>
#include <vector>

#include "db/errors.h"
#include "db/folder_lock.h"
#include "db/lock_file.h"
#include "db/redo_log.h"
#include "db/wait_budget.h"

namespace rarove::db {

namespace {

// Four-iterator std::equal also compares lengths, so "Rarove.ini" and "Rarove.in" differ. Only
// ASCII A to Z is folded; every other byte must match exactly.
bool sameNameIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

// " (calculatorul H, procesul P, utilizatorul U)" from a holder line
// "<host> <pid> <date> <time> <user>"; the parts the line lacks are left out.
std::string lockedMessage(const std::string& holder) {
    std::string who;
    std::istringstream in(holder);
    std::string host, pid, date, time, user;
    // Without at least a host and a pid nothing is named. For a holder "H 12 D T ana maria" the
    // user is "ana maria": getline takes the rest of the line, and its leading blank is trimmed
    // below.
    if (in >> host >> pid) {
        who = " (calculatorul " + host + ", procesul " + pid;
        if (in >> date >> time) {
            std::getline(in, user);
            const auto b = user.find_first_not_of(' ');
            user = b == std::string::npos ? std::string() : user.substr(b);
            if (!user.empty()) who += ", utilizatorul " + user;
        }
        who += ")";
    }
    return std::string("Fisierul de contoare ") + CounterFile::kFileName +
           " este blocat de alt utilizator" + who + ". Incercati din nou.";
}

// The integer value of a counter text: optional sign, then decimal digits only.
bool parseCounter(std::string_view text, std::int64_t& value) {
    // from_chars accepts no '+', so one leading '+' is removed here; a leading or trailing blank
    // makes the parse fail, and so does a value outside the int64 range, since ec is then
    // result_out_of_range.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || (text.front() == '-' && text.size() == 1)) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The counter's text ("1" when empty) and its integer value, which must leave room for
// `count` more. Throws ValueError naming section, key and value.
std::string counterValue(std::string text, const std::filesystem::path& file,
                         std::string_view section, std::string_view key, std::int64_t count,
                         std::int64_t& value) {
    // A missing or empty counter starts at 1: the first allocate returns "1" and stores "2".
    if (text.empty()) text = "1";
    bool ok = parseCounter(text, value);
    // value > max - count tests whether value + count would overflow without computing it: with
    // count 1, a stored INT64_MAX is refused as too large. Negative counters parse and pass.
    if (!ok || value > std::numeric_limits<std::int64_t>::max() - count)
        throw ValueError("Valoarea \"" + text + "\" a contorului " + std::string(key) +
                         " din sectiunea [" + std::string(section) + "] a fisierului " +
                         file.filename().string() +
                         (ok ? " este prea mare." : " nu este un numar intreg."));
    // The text is returned as stored, not reformatted: a stored "+007" is handed out as "+007"
    // while the counter becomes "8".
    return text;
}

// The stages of the units of work this thread runs, innermost last.
thread_local std::vector<CounterStage*> tStages;

// One spelling per folder, so that the stage of a unit is found whatever path the
// CounterFile was given.
std::string folderKey(const std::filesystem::path& folder) {
    // weakly_canonical resolves the existing part of the path and its links; on error the path is
    // used as given. lexically_normal and the loop below make "/d/x/" and "/d/x/." both "/d/x",
    // while a lone "/" is kept.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(folder, ec);
    if (ec) p = folder;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// A temporary file of an atomic rewrite of the counter file: "<name>.tmp<pid>-<n>".
bool isLeftover(const std::string& name) {
    // The prefix matches without regard to case, then the rest must be digits, one dash, digits:
    // "rarove.ini.tmp12-3" qualifies; "Rarove.ini.tmp12", "Rarove.ini.tmp-3" and
    // "Rarove.ini.tmp1-2-3" do not, the last because the part after its first dash holds another
    // dash.
    const std::string prefix = std::string(CounterFile::kFileName) + ".tmp";
    if (name.size() <= prefix.size() || !sameNameIgnoreCase(name.substr(0, prefix.size()), prefix))
        return false;
    const std::string rest = name.substr(prefix.size());
    const auto dash = rest.find('-');
    auto digits = [](std::string_view t) {
        return !t.empty() &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string::npos && digits(std::string_view(rest).substr(0, dash)) &&
           digits(std::string_view(rest).substr(dash + 1));
}

}  // namespace

// Nothing on disk is touched until an operation runs.
CounterFile::CounterFile(std::filesystem::path dataFolder) : folder_(std::move(dataFolder)) {}

// The folder is listed on every call, so a file another process created or renamed since is found.
// A missing folder gives the default name and leaves the failure to whoever uses the path; any
// other listing error throws IoError.
std::filesystem::path CounterFile::path() const {
    std::error_code ec;
    std::vector<std::string> found;
    std::filesystem::directory_iterator it(folder_, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return folder_ / kFileName;
        throw IoError("Nu se poate citi folderul \"" + folder_.string() + "\": " + ec.message());
    }
    // increment(ec) reports a failed read through ec instead of throwing, so it reaches the
    // IoError below.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (sameNameIgnoreCase(name, kFileName)) found.push_back(name);
    }
    if (ec)
        throw IoError("Nu se poate citi folderul \"" + folder_.string() + "\": " + ec.message());
    // The exact spelling wins; otherwise the smallest name in byte order, so of "rarove.ini" and
    // "RAROVE.INI" the upper-case one is used, the same one on every call.
    if (found.empty() || std::find(found.begin(), found.end(), kFileName) != found.end())
        return folder_ / kFileName;
    return folder_ / *std::min_element(found.begin(), found.end());
}

// ---- stages --------------------------------------------------------------

CounterStage::CounterStage(const std::filesystem::path& dataFolder, WaitBudget& budget)
    : folderKey_(folderKey(dataFolder)), budget_(budget) {
    // Pushed last, so active() finds the most recently begun stage of a folder first.
    tStages.push_back(this);
}

CounterStage::~CounterStage() {
    // Removed by value rather than popped, so stages destroyed out of order leave the others in
    // place.
    tStages.erase(std::remove(tStages.begin(), tStages.end(), this), tStages.end());
}

// The early return spares the filesystem call folderKey makes when no unit runs on this thread.
CounterStage* CounterStage::active(const std::filesystem::path& dataFolder) {
    if (tStages.empty()) return nullptr;
    const std::string key = folderKey(dataFolder);
    for (auto it = tStages.rbegin(); it != tStages.rend(); ++it)
        if ((*it)->folderKey_ == key) return *it;
    return nullptr;
}

// Linear search; takeCounter records a counter only when this returned null, so each counter has
// at most one entry.
CounterChange* CounterStage::find(std::string_view section, std::string_view key) {
    for (auto& c : changes_)
        if (sameNameIgnoreCase(c.section, section) && sameNameIgnoreCase(c.key, key)) return &c;
    return nullptr;
}

void CounterStage::record(CounterChange change) {
    changes_.push_back(std::move(change));
}

// ---- the counter file -------------------------------------------------------

template <typename Fn>
auto CounterFile::locked(Fn&& fn, WaitBudget* budget) {
    // A new LockFile per call, so the lock is held for this one operation only. With a budget,
    // each wait is the smaller of this object's lock wait and what the budget passes as left.
    LockFile lock(lockPath());
    const bool taken = budget ? budget->spend([&](std::chrono::milliseconds left) {
        return lock.acquire(std::min(lockWait_, left), staleAfter_);
    })
                              : lock.acquire(lockWait_, staleAfter_);
    // The holder line is read after the failed wait so the message can name who held the lock.
    if (!taken) throw LockedError(lockedMessage(lock.holder()));
    // Resolved after the lock is taken, so a file created under another spelling meanwhile is the
    // one read and rewritten.
    std::filesystem::path file = path();
    IniFile ini = IniFile::load(file);
    return fn(ini, file);  // the lock is released when `lock` goes out of scope
}

namespace {

// Holds the writer lock of a data folder for a change of counters made outside a unit of
// work, and finishes first a unit whose writer died before its counters were written.
class WriterLockForCounters {
public:
    // The writer lock comes first and recovery second, so counters a dead unit committed reach the
    // file before this change reads it. If recovery throws, the writer lock is released here,
    // because no destructor runs for a constructor that threw.
    WriterLockForCounters(const std::filesystem::path& folder, WaitBudget& budget) : lock_(folder) {
        budget.spend([&](std::chrono::milliseconds left) { lock_.lockWriter(left); });
        try {
            RedoLog log(folder);
            if (log.needsRecovery()) log.recover();
        } catch (...) {
            lock_.unlockWriter();
            throw;
        }
    }
    ~WriterLockForCounters() { lock_.unlockWriter(); }

private:
    FolderLock lock_;
};

}  // namespace

template <typename Fn>
auto CounterFile::takeCounter(std::string_view section, std::string_view key, Fn&& change) {
    // Inside a unit the file is read under its lock but never written. The input is the staged
    // value when there is one: with the file holding "5", a first allocate returns "5" and stages
    // before "5", after "6"; a second returns "6" and moves after to "7" while before stays "5".
    if (CounterStage* stage = CounterStage::active(folder_)) {
        return locked(
            [&](IniFile& ini, const std::filesystem::path& file) {
                const std::string stored = ini.get(section, key).value_or("");
                CounterChange* staged = stage->find(section, key);
                auto [result, next] = change(staged ? staged->after : stored, file);
                if (staged)
                    staged->after = next;
                else
                    stage->record({std::string(section), std::string(key), stored, next});
                return result;
            },
            &stage->budget());
    }
    // One allowance covers both the writer lock and the counter file lock, so together they wait
    // no longer than the lock wait.
    WaitBudget budget(lockWait_);
    WriterLockForCounters writer(folder_, budget);
    return locked(
        [&](IniFile& ini, const std::filesystem::path& file) {
            const std::string stored = ini.get(section, key).value_or("");
            auto [result, next] = change(stored, file);
            // An unchanged value writes nothing, as when raise finds the counter already high
            // enough.
            if (next != stored) {
                ini.set(section, key, next);
                ini.save(file);
            }
            return result;
        },
        &budget);
}

// Returns the counter's text as stored; the stored value becomes that integer plus one.
std::string CounterFile::allocate(std::string_view section, std::string_view key) {
    return takeCounter(section, key,
                       [&](const std::string& stored, const std::filesystem::path& file) {
                           std::int64_t value = 0;
                           std::string text = counterValue(stored, file, section, key, 1, value);
                           return std::pair{text, std::to_string(value + 1)};
                       });
}

// For count 3 on a stored "10" the caller gets 10 and owns 10, 11 and 12; "13" is stored. The text
// counterValue returns is not needed here.
std::int64_t CounterFile::allocateBlock(std::string_view section, std::string_view key,
                                        std::int64_t count) {
    if (count < 1)
        throw ValueError("Numarul de valori cerute din contorul " + std::string(key) +
                         " trebuie sa fie cel putin 1.");
    return takeCounter(section, key,
                       [&](const std::string& stored, const std::filesystem::path& file) {
                           std::int64_t value = 0;
                           counterValue(stored, file, section, key, count, value);
                           return std::pair{value, std::to_string(value + count)};
                       });
}

// Never throws ValueError: a stored text that is no number is replaced. Stored "7": raise(5)
// returns 7 and keeps "7"; raise(9) stores and returns 9. Stored "abc": raise(3) stores "3".
// Inside a unit, a raise that changes nothing still stages a change whose before equals its after,
// which apply() skips.
std::int64_t CounterFile::raise(std::string_view section, std::string_view key,
                                std::int64_t value) {
    return takeCounter(section, key, [&](const std::string& stored, const std::filesystem::path&) {
        std::int64_t current = 0;
        if (parseCounter(stored, current) && current >= value) return std::pair{current, stored};
        return std::pair{value, std::to_string(value)};
    });
}

// Goes through get(), so inside a unit it shows the value the unit has staged.
std::string CounterFile::peek(std::string_view section, std::string_view key) {
    std::string text = get(section, key).value_or("");
    return text.empty() ? "1" : text;
}

// Goes through update(), so the value is written at once and never staged, even inside a unit.
void CounterFile::set(std::string_view section, std::string_view key, std::string_view value) {
    update([&](IniFile& ini) { ini.set(section, key, value); });
}

// A staged value answers without taking any lock; otherwise the file is read under the lock,
// waiting within the unit's budget when a stage exists.
std::optional<std::string> CounterFile::get(std::string_view section, std::string_view key) {
    CounterStage* stage = CounterStage::active(folder_);
    if (stage)
        if (const CounterChange* staged = stage->find(section, key)) return staged->after;
    return locked([&](IniFile& ini, const std::filesystem::path&) { return ini.get(section, key); },
                  stage ? &stage->budget() : nullptr);
}

// The staged changes are laid over the freshly read file, so the copy shows what the unit will
// leave; the overlay is never saved.
IniFile CounterFile::read() {
    CounterStage* stage = CounterStage::active(folder_);
    return locked(
        [&](IniFile& ini, const std::filesystem::path&) {
            if (stage)
                for (const auto& c : stage->changes())
                    ini.set(c.section, c.key, c.after);
            return std::move(ini);
        },
        stage ? &stage->budget() : nullptr);
}

// Comparing the whole text before and after means a change that sets values already held writes
// nothing. When change throws, the exception leaves locked() before any save.
void CounterFile::update(const std::function<void(IniFile&)>& change) {
    CounterStage* stage = CounterStage::active(folder_);
    locked(
        [&](IniFile& ini, const std::filesystem::path& file) {
            std::string before = ini.text();
            change(ini);
            if (ini.text() != before) ini.save(file);
            return 0;
        },
        stage ? &stage->budget() : nullptr);
}

// A change is applied only when it changes something and the file still holds its before text:
// {before "5", after "7"} turns a stored "5" into "7"; applied a second time it finds "7" and does
// nothing.
void CounterFile::apply(const std::vector<CounterChange>& changes) {
    if (changes.empty()) return;
    // A committed unit is being finished: this waits the whole lock wait, whatever the
    // unit's own waits took.
    locked([&](IniFile& ini, const std::filesystem::path& file) {
        std::string before = ini.text();
        for (const auto& c : changes)
            if (c.after != c.before && ini.get(c.section, c.key).value_or("") == c.before)
                ini.set(c.section, c.key, c.after);
        if (ini.text() != before) ini.save(file);
        return 0;
    });
}

// Runs under the counter lock, so no rewrite by a live process is under way. Listing stops quietly
// at the first directory error; a file counts only when it is a regular file and remove() reported
// removing it.
int CounterFile::removeLeftovers() {
    return locked([&](IniFile&, const std::filesystem::path&) {
        int removed = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code rec;
            if (isLeftover(name) && it->is_regular_file(rec) &&
                std::filesystem::remove(it->path(), rec))
                ++removed;
        }
        return removed;
    });
}

}  // namespace rarove::db
