/*
 * Imports households from a saved agricultural register archive into the register's household
 * table and its page tables. prepare checks the file, unpacks it into a working folder, and reads
 * the working year's rows of Identificare, CAP1, CAP2, CAP7, CAP9 and CAP10 into an Archive held
 * in archive_. It returns the household count. run must follow prepare. It refuses duplicated
 * village and ROL pairs, then inside one transaction writes Gospodar.dbf, then PAG1, PAG2, PAG4,
 * PAG6 and PAG7, then empty rows of further pages, and finally rewrites the village list. discard
 * removes the working folder after a failure, after run, and from the destructor.
 */
#include "register/agricultural_import.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "app/app_state.h"
#include "app/folder_files.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/text.h"
#include "db/backup.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/errors.h"
#include "register/numbers.h"
#include "register/pages.h"

namespace rarove::reg {
namespace fs = std::filesystem;

namespace {

using Fixed = std::int64_t;  // four fractional digits: the value times kScale

// The counter section from which run allocates the IDGOS block for new households.
constexpr std::string_view kCounterSection = "Server";
// Largest magnitude of a number read from the archive (a billion): sums and the
// conversion of hectares to m2 then never leave 64 bits.
constexpr Fixed kLargest = 1'000'000'000 * kScale;
// A village longer than this many characters makes run refuse the import before any write.
constexpr std::size_t kVillageWidth = 32;  // Gospodar.SATUL
// Counted in bytes; a ROL is stored as decimal digits, so this limits the number of digits.
constexpr std::size_t kRolWidth = 9;       // Gospodar.ROL

// Builds the import's error refusal. A reason, when given, follows the general text after a
// carriage return; an empty reason, as after a failed unpacking, leaves only the general text.
app::Refusal failed(const std::string& why) {
    std::string text(kAgriFailed);
    if (!why.empty()) text += "\r" + why;
    return app::Refusal(app::RefusalKind::Error, std::string(kAgriFailedTitle), text, "");
}

// Does not check for overflow; number() only calls it for integers strictly inside the kLargest
// bound.
Fixed wholeFixed(std::int64_t v) {
    return v * kScale;
}

// a / b rounded half to even.
Fixed divideRounded(Fixed a, std::int64_t b) {
    // Example with b = 100. For a = 12345, q = 123 and r = 45, and 90 < 100 keeps 123. For a =
    // 12350, r = 50 is an exact half and q is odd, so the result is 124; for 12250 the even 122
    // stays. For -12350, truncation gives -123, r becomes 50, and the odd q moves to -124. The
    // comparison with b assumes b is positive; every call here passes 100.
    Fixed q = a / b, r = a % b;
    if (r < 0) r = -r;
    const bool negative = (a < 0) != (b < 0);
    if (2 * r > b || (2 * r == b && q % 2 != 0)) q += negative ? -1 : 1;
    return q;
}

// The first n characters of a UTF-8 text.
std::string cutToCharacters(const std::string& text, std::size_t n) {
    // Counts only bytes that are not UTF-8 continuation bytes (10xxxxxx). On meeting the lead byte
    // of character n+1 it cuts just before it. So "Ană" with n = 2 gives "An"; n = 0 gives an
    // empty string; a text of n characters or fewer comes back whole.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == n) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

// ---------------------------------------------------------------- reading the archive

struct Need {
    // Compared with the table's field names after those are upper-cased, so it must be written in
    // upper case.
    std::string name;
    // Asks for a field type that number() can read: numeric, float or a text type it parses.
    bool number = false;
    bool optional = false;  // missing or unreadable: reads as empty
};

// One table of the archive read row by row, its needed fields checked first.
class TableRead {
public:
    // Maps each need to its column index in the table's field list, throwing the import failure
    // for a missing table, an unreadable field list, or a required field that is missing or
    // unusable.
    TableRead(db::Database& ra, std::string table, std::vector<Need> needs)
        : ra_(ra), table_(std::move(table)), needs_(std::move(needs)) {
        const auto path = ra_.findTable(db::Folder::Work, table_);
        if (!path) throw failed("Tabela " + table_ + ".dbf lipseste");
        file_ = path->filename().string();
        std::vector<db::FieldDef> fields;
        try {
            fields = ra_.tableFields(db::Folder::Work, table_);
        } catch (const db::Error& e) {
            throw failed("Tabela " + file_ + " nu poate fi citita (" + e.what() + ")");
        }
        for (const auto& need : needs_) {
            int found = -1;
            // Scans every field without stopping, so if two names match, the later one is used.
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (app::toUpperAscii(fields[i].name) == need.name) found = static_cast<int>(i);
            const db::FieldDef* f = found >= 0 ? &fields[static_cast<std::size_t>(found)] : nullptr;
            bool usable = f && f->readable;
            // Char and VarChar are accepted for numbers because number() parses their text.
            if (usable && need.number)
                usable = f->type == db::FieldType::Numeric || f->type == db::FieldType::Float ||
                         f->type == db::FieldType::Char || f->type == db::FieldType::VarChar;
            if (!usable) {
                if (need.optional) {
                    // An unusable optional field is recorded as column -1, which text() reads as
                    // empty and number() as 0.
                    found = -1;
                } else if (!f) {
                    throw failed("Tabela " + file_ + ": lipseste campul " + need.name);
                } else {
                    throw failed("Tabela " + file_ + ": campul " + need.name + " (" + f->sqlType() +
                                 ") nu poate fi citit");
                }
            }
            // columns_ is indexed like needs_, so the position of a need is the argument of text()
            // and number().
            columns_.push_back(found);
        }
    }

    const std::string& file() const { return file_; }

    // fn gets, per live row, a reader of the needed fields by their position in `needs`.
    template <typename Fn>
    void forEach(Fn&& fn) {
        // row_ points at the current row only during the callback; text() and number() must not be
        // called outside forEach.
        ra_.readRows(db::Folder::Work, table_, {}, [&](const std::vector<db::Value>& row) {
            row_ = &row;
            fn(*this);
        });
    }

    // Values that are already text are trimmed; other values are first converted with db::toText
    // and then trimmed.
    std::string text(std::size_t need) const {
        const int c = columns_[need];
        if (c < 0) return {};
        const db::Value& v = (*row_)[static_cast<std::size_t>(c)];
        if (const auto* s = std::get_if<std::string>(&v)) return app::trim(*s);
        return app::trim(db::toText(v));
    }

    // Null and missing optional fields read as 0. Integers are scaled only when strictly inside
    // ±kLargest/kScale. Other values are read from their text with a comma taken as the decimal
    // point, so "12,5" reads as 12.5. An unparseable or out-of-range value throws the import
    // failure quoting the value as shown.
    Fixed number(std::size_t need) const {
        const int c = columns_[need];
        if (c < 0) return 0;
        const db::Value& v = (*row_)[static_cast<std::size_t>(c)];
        std::optional<Fixed> n;
        std::string shown;
        if (db::isNull(v)) return 0;
        if (const auto* i = std::get_if<std::int64_t>(&v)) {
            if (*i > -kLargest / kScale && *i < kLargest / kScale) n = wholeFixed(*i);
            shown = std::to_string(*i);
        } else {
            shown = db::toText(v);
            std::string t = shown;
            std::replace(t.begin(), t.end(), ',', '.');
            n = readScaled(t);
        }
        if (!n || *n >= kLargest || *n <= -kLargest)
            throw failed("Tabela " + file_ + ": campul " + needs_[need].name + " are valoarea \"" +
                         shown + "\", care nu este un numar");
        return *n;
    }

private:
    db::Database& ra_;
    std::string table_;
    std::vector<Need> needs_;
    std::string file_;
    std::vector<int> columns_;
    const std::vector<db::Value>* row_ = nullptr;
};

bool isWhole(Fixed v) {
    return v % kScale == 0;
}

// A line code as a whole number; -1 for one with decimals.
int lineCode(Fixed v) {
    if (!isWhole(v) || v / kScale > 1000 || v < 0) return -1;
    return static_cast<int>(v / kScale);
}

}  // namespace

// What prepare() read from the archive, the working year's rows only where the import
// filters them.
struct AgriculturalImport::Archive {
    // codid is the archive's household key. rol holds the whole ROL as decimal text, for example
    // "12" for 12.0000.
    struct Household {
        Fixed codid = 0;
        std::string village, street, number, rol;
        Fixed kind = 0;
    };
    struct Head {
        std::string name, cnp, remarks;
    };
    struct Line {
        Fixed codid = 0;
        int line = 0;
        Fixed a = 0, b = 0, c = 0, d = 0;
    };
    std::vector<Household> rows;  // Identificare, filtered, table order
    // Keyed by CODID; prepare keeps the first head row read for each household.
    std::unordered_map<Fixed, Head> heads;
    // CAP2 lines fill a to d; the CAP7, CAP9 and CAP10 lines fill only a. Line is the RAND code
    // through lineCode.
    std::vector<Line> cap2, cap7, cap9, cap10;
};

std::string agriWrongFileText(std::string_view file) {
    return "Fisierul " + std::string(file) + " nu este salvare a Registrului Agricol!";
}

std::string agriQuestionText(std::int64_t count) {
    return std::to_string(count) +
           " gospodarii asteapta sa fie preluate.\rPreluam datele din Registrul Agricol?";
}

// Keeps references only, so the state, database, counters and settings must outlive the importer.
AgriculturalImport::AgriculturalImport(const app::AppState& state, db::Database& db,
                                       db::CounterFile& counters, const app::Settings& settings,
                                       AgriProgress progress)
    : state_(state),
      db_(db),
      counters_(counters),
      settings_(settings),
      progress_(std::move(progress)) {}

AgriculturalImport::~AgriculturalImport() {
    discard();
}

fs::path AgriculturalImport::workingFolder() const {
    return state_.programFolder / kAgriWorkingFolder;
}

// symlink_status lets a dangling link in place of the folder still be removed. A filesystem error
// only makes the folder count as absent.
void AgriculturalImport::discard() {
    archive_.reset();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(workingFolder(), ec)))
        app::removePath(state_, workingFolder());
}

std::int64_t AgriculturalImport::prepare(const fs::path& file) {
    // 1. The file.
    {
        std::error_code ec;
        const std::string ext = app::toUpperAscii(file.extension().string());
        // The extension is compared case-insensitively. A missing file or a directory is refused
        // the same way as a wrong extension.
        if (!fs::is_regular_file(file, ec) || ext != app::toUpperAscii(kAgriExtension))
            throw app::Refusal(app::RefusalKind::Error, std::string(kAgriTitle),
                               agriWrongFileText(file.string()), "");
    }
    // Cleared so that a repeated prepare starts from nothing.
    steps_.clear();
    archive_.reset();

    // 2. Unpacking into RA\DATA, a leftover working folder removed first.
    const fs::path data = workingFolder() / "DATA";
    if (progress_) progress_(kAgriStepCheck, 0, 0);
    try {
        std::error_code ec;
        // A leftover folder is removed before unpacking. If it cannot be removed, the IoError is
        // caught below and becomes the general failure.
        if (fs::exists(fs::symlink_status(workingFolder(), ec)) &&
            !app::removePath(state_, workingFolder()))
            throw db::IoError("Dosarul " + workingFolder().string() + " nu poate fi sters");
        fs::create_directories(data);
        const auto entries = db::extractBackup(
            file, data, [&](std::size_t done, std::size_t total, const std::string&) {
                if (progress_)
                    progress_(kAgriStepCheck, static_cast<std::int64_t>(done),
                              static_cast<std::int64_t>(total));
            });
        steps_.push_back({std::string(kAgriStepCheck), static_cast<std::int64_t>(entries.size())});
    } catch (const std::exception&) {
        discard();
        throw failed("");
    }

    // 3. Reading, with the working year's filters.
    if (progress_) progress_(kAgriStepPrepare, 0, 0);
    try {
        auto archive = std::make_unique<Archive>();
        db::DatabaseOptions options;
        options.readOnly = true;
        // The unpacked archive is opened read-only, with the working folder as its root.
        db::Database ra(workingFolder(), data, options);
        // Scaled so that it compares equal to the values number() returns for ANUL.
        const Fixed year = wholeFixed(static_cast<int>(app::kWorkingYear));
        std::int64_t read = 0;
        // The counter is shared by every table read below, so progress is sent every thousand rows
        // in total, with an unknown total of 0.
        const auto tick = [&] {
            if (progress_ && ++read % 1000 == 0) progress_(kAgriStepPrepare, read, 0);
        };

        // Need positions: 0 CODID, 1 LOCALIT, 2 STRADA, 3 NR, 4 ROL, 5 TIPRA, 6 ANUL. STRADA and
        // NR are optional.
        TableRead ident(ra, "Identificare",
                        {{"CODID", true},
                         {"LOCALIT"},
                         {"STRADA", false, true},
                         {"NR", false, true},
                         {"ROL", true},
                         {"TIPRA", true},
                         {"ANUL", true}});
        ident.forEach([&](const TableRead& r) {
            tick();
            if (r.number(6) != year) return;
            const Fixed rol = r.number(4);
            // Rows whose ROL is fractional, zero or negative are skipped, for example 0 or 12.5.
            if (!isWhole(rol) || rol < kScale) return;
            Archive::Household h;
            h.codid = r.number(0);
            h.village = r.text(1);
            h.street = r.text(2);
            h.number = r.text(3);
            h.rol = std::to_string(rol / kScale);
            h.kind = r.number(5);
            archive->rows.push_back(std::move(h));
        });

        TableRead cap1(ra, "CAP1",
                       {{"CODID", true},
                        {"COD", true},
                        {"NUMEP"},
                        {"CNP"},
                        {"MENTIUNI", false, true},
                        {"ANUL", true}});
        cap1.forEach([&](const TableRead& r) {
            tick();
            // Only the row whose COD is exactly 1 (kScale in fixed form) is taken as the head.
            if (r.number(5) != year || r.number(1) != kScale) return;
            // try_emplace keeps the first head row per CODID; later ones are ignored.
            archive->heads.try_emplace(r.number(0), Archive::Head{r.text(2), r.text(3), r.text(4)});
        });

        // The needs list is CODID, RAND, the value fields, and then ANUL when yearly, so ANUL is
        // always the last position. For CAP2, 7 needs minus 2 minus 1 gives 4 values into a to d;
        // for CAP7 and CAP9 it gives 1. No table may list more than four value fields, since only
        // four slots exist.
        const auto lines = [&](const char* table, std::vector<Need> needs, bool yearly,
                               std::vector<Archive::Line>& out) {
            if (yearly) needs.push_back({"ANUL", true});
            TableRead t(ra, table, needs);
            const std::size_t values = needs.size() - 2 - (yearly ? 1 : 0);
            t.forEach([&](const TableRead& r) {
                tick();
                if (yearly && r.number(needs.size() - 1) != year) return;
                Archive::Line l;
                l.codid = r.number(0);
                l.line = lineCode(r.number(1));
                Fixed* slots[] = {&l.a, &l.b, &l.c, &l.d};
                for (std::size_t i = 0; i < values; ++i)
                    *slots[i] = r.number(2 + i);
                out.push_back(l);
            });
        };
        lines("CAP2",
              {{"CODID", true},
               {"RAND", true},
               {"BHA", true},
               {"BARI", true},
               {"IHA", true},
               {"IARI", true}},
              true, archive->cap2);
        lines("CAP7", {{"CODID", true}, {"RAND", true}, {"NR", true}}, true, archive->cap7);
        lines("CAP9", {{"CODID", true}, {"RAND", true}, {"NR", true}}, false, archive->cap9);
        lines("CAP10", {{"CODID", true}, {"RAND", true}, {"DETALII", true}}, false, archive->cap10);
        // archive_ is set only once every table has been read, so a failure leaves no partial
        // archive.
        archive_ = std::move(archive);
    } catch (const app::Refusal&) {
        discard();
        throw;
    } catch (const std::exception& e) {
        discard();
        throw failed(e.what());
    }

    // 4. The count.
    const auto count = static_cast<std::int64_t>(archive_->rows.size());
    steps_.push_back({std::string(kAgriStepPrepare), count});
    if (progress_) progress_(kAgriStepPrepare, count, count);
    // An archive without any household of the working year is discarded and refused, so a
    // successful prepare always returns at least 1.
    if (count == 0) {
        discard();
        throw app::Refusal(app::RefusalKind::Error, std::string(kAgriTitle),
                           std::string(kAgriEmpty), "");
    }
    return count;
}

namespace {

// Zone "A" to "D" and rank of a household: its village's row of DefZone.dbf, else the
// settings' defaults; a value outside its list takes the default.
struct Place {
    // An index into kZones, matching zoneText.
    int zone = 0;  // 0 to 3
    std::string zoneText, rank;
};

// Returns -1 for a text outside kZones, which callers replace with the default zone.
int zoneIndex(std::string_view z) {
    for (std::size_t i = 0; i < kZones.size(); ++i)
        if (kZones[i] == z) return static_cast<int>(i);
    return -1;
}

bool validRank(std::string_view r) {
    return std::find(kRanks.begin(), kRanks.end(), r) != kRanks.end();
}

// Fixed values are passed to SQL as their decimal text made by scaledText.
std::string fixedParam(Fixed v) {
    return scaledText(v);
}

// One INSERT or UPDATE of a page row keyed by IDGOS, built once per table and field list.
class RowWriter {
public:
    // Builds both statements once. Insert takes IDGOS first; update takes it last, for the WHERE
    // clause. Values must follow the order of fields. For the fields {"LIN6"}: INSERT INTO
    // "PAG7.dbf" (IDGOS, LIN6) VALUES (?, ?) and UPDATE "PAG7.dbf" SET LIN6 = ? WHERE IDGOS = ?.
    RowWriter(db::Database& db, std::string table, std::vector<std::string> fields)
        : db_(db), fields_(std::move(fields)) {
        std::string names = "IDGOS", marks = "?", sets;
        for (const auto& f : fields_) {
            names += ", " + f;
            marks += ", ?";
            sets += (sets.empty() ? "" : ", ") + f + " = ?";
        }
        insert_ = "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")";
        update_ = "UPDATE \"" + table + "\" SET " + sets + " WHERE IDGOS = ?";
    }
    void insert(std::int64_t id, std::vector<db::Value> values) {
        values.insert(values.begin(), db::Value{id});
        db_.execute(insert_, values);
    }
    void update(std::int64_t id, std::vector<db::Value> values) {
        values.emplace_back(id);
        db_.execute(update_, values);
    }
    // Chooses update when the id already has a row, else inserts and records the id, so a second
    // write for the same id updates.
    void write(std::int64_t id, std::vector<db::Value> values,
               std::unordered_set<std::int64_t>& has) {
        if (has.count(id)) {
            update(id, std::move(values));
        } else {
            insert(id, std::move(values));
            has.insert(id);
        }
    }

private:
    db::Database& db_;
    std::vector<std::string> fields_;
    std::string insert_, update_;
};

// Rows with an empty IDGOS are skipped; a non-numeric IDGOS makes std::stoll throw.
std::unordered_set<std::int64_t> idsOf(db::Database& db, std::string_view table) {
    std::unordered_set<std::int64_t> ids;
    db.readRows(db::Folder::Data, table, {"IDGOS"}, [&](const std::vector<db::Value>& row) {
        const std::string t = db::toText(row[0]);
        if (!t.empty()) ids.insert(std::stoll(t));
    });
    return ids;
}

}  // namespace

AgriImportResult AgriculturalImport::run() {
    // The std::logic_error is thrown before the cleanup guard exists, so the working folder stays
    // untouched.
    if (!archive_) throw std::logic_error("AgriculturalImport::run without prepare");
    // The guard discards the archive and working folder however run ends, so each prepare allows a
    // single run.
    struct Cleanup {
        AgriculturalImport& self;
        ~Cleanup() { self.discard(); }
    } cleanup{*this};
    const Archive& ra = *archive_;

    // 5. Duplicated village and ROL pairs, whatever the village.
    {
        // Counts the filtered archive rows by village and numeric ROL. The refusal comes before
        // any write to the register.
        std::map<std::pair<std::string, std::int64_t>, int> pairs;
        for (const auto& h : ra.rows)
            ++pairs[{h.village, std::stoll(h.rol)}];
        std::int64_t duplicated = 0;
        const std::pair<const std::pair<std::string, std::int64_t>, int>* example = nullptr;
        for (const auto& p : pairs) {
            if (p.second < 2) continue;
            ++duplicated;
            // The map orders an empty village first. The example is the first duplicated pair,
            // replaced only by a later pair with a village when the first has none.
            if (!example || (example->first.first.empty() && !p.first.first.empty())) example = &p;
        }
        if (duplicated > 0)
            throw app::Refusal(
                app::RefusalKind::Error, std::string(kAgriDuplicatesTitle),
                "Exista in baza RA " + std::to_string(duplicated) + " de ROL-uri dublate!!\r" +
                    "De exemplu, localitatea " + example->first.first + " ROL " +
                    std::to_string(example->first.second) + "!\rCorectati in RA si mai reveniti!",
                "");
    }

    // The households to import, each once, with their head; texts fitted to their fields.
    struct Incoming {
        const Archive::Household* h;
        const Archive::Head* head;
    };
    std::vector<Incoming> incoming;
    AgriImportResult result;
    {
        std::unordered_set<Fixed> seen;
        for (const auto& h : ra.rows) {
            // Only the first archive row of each CODID is used. A household without a head row is
            // counted in withoutHead and skipped.
            if (!seen.insert(h.codid).second) continue;
            const auto head = ra.heads.find(h.codid);
            if (head == ra.heads.end()) {
                ++result.withoutHead;
                continue;
            }
            // The village is measured in UTF-8 characters. Either length check aborts the import
            // before the transaction starts.
            if (characterCount(h.village) > kVillageWidth)
                throw failed("Localitatea \"" + h.village + "\" are mai mult de " +
                             std::to_string(kVillageWidth) + " de caractere");
            if (h.rol.size() > kRolWidth)
                throw failed("ROL-ul " + h.rol + " al localitatii \"" + h.village +
                             "\" are mai mult de " + std::to_string(kRolWidth) + " cifre");
            // Pointers into the archive stay valid because run does not change it.
            incoming.push_back({&h, &head->second});
        }
    }

    // The register as it stands: households by village and ROL (first in table order),
    // the page rows present, the localities' zones.
    std::map<std::pair<std::string, std::string>, std::int64_t> existing;
    // Keyed by the trimmed SATUL and ROL texts. The first row in table order wins, and rows
    // without IDGOS are skipped.
    db_.readRows(db::Folder::Data, "Gospodar.dbf", {"IDGOS", "SATUL", "ROL"},
                 [&](const std::vector<db::Value>& row) {
                     const std::string id = db::toText(row[0]);
                     if (id.empty()) return;
                     existing.try_emplace(std::make_pair(app::trim(db::toText(row[1])),
                                                         app::trim(db::toText(row[2]))),
                                          std::stoll(id));
                 });
    std::map<std::string, std::pair<std::string, std::string>> localities;
    db_.readRows(db::Folder::Data, "DefZone.dbf", {"LOCALIT", "ZONA", "RANG"},
                 [&](const std::vector<db::Value>& row) {
                     // try_emplace keeps the first DefZone row for each village.
                     localities.try_emplace(app::trim(db::toText(row[0])),
                                            app::trim(db::toText(row[1])),
                                            app::trim(db::toText(row[2])));
                 });
    // Invalid defaults from the settings fall back to zone A and rank IV.
    std::string fallbackZone = defaultZone(settings_);
    if (zoneIndex(fallbackZone) < 0) fallbackZone = "A";
    std::string fallbackRank = defaultRank(settings_);
    if (!validRank(fallbackRank)) fallbackRank = "IV";
    // Example: a village whose DefZone row has ZONA "C" and an unknown RANG gets zone 2, text "C"
    // and the default rank. A village without a row gets both defaults.
    const auto placeOf = [&](const std::string& village) {
        Place p{zoneIndex(fallbackZone), fallbackZone, fallbackRank};
        const auto it = localities.find(village);
        if (it != localities.end()) {
            if (zoneIndex(it->second.first) >= 0) {
                p.zoneText = it->second.first;
                p.zone = zoneIndex(p.zoneText);
            }
            if (validRank(it->second.second)) p.rank = it->second.second;
        }
        return p;
    };

    // The ids already present in each page table. It is updated as rows are inserted, so later
    // steps choose between insert and update correctly.
    std::map<int, std::unordered_set<std::int64_t>> has;
    for (int page : {1, 2, 4, 5, 6, 7, 8}) {
        const std::string table = "PAG" + std::to_string(page) + ".dbf";
        has[page] = idsOf(db_, table);
    }

    const auto begin = [&](std::string_view caption) {
        if (progress_) progress_(caption, 0, 0);
    };
    // Reports every 200th item, and the last item when the total is known.
    const auto report = [&](std::string_view caption, std::int64_t done, std::int64_t total) {
        if (progress_ && (done % 200 == 0 || (total > 0 && done == total)))
            progress_(caption, done, total);
    };

    try {
        // All register writes from here to the empty page rows commit or fail together. A database
        // error becomes the import failure with its message.
        db_.transaction([&] {
            // 6. Households.
            begin(kAgriStepHouseholds);
            std::int64_t fresh = 0;
            std::vector<std::int64_t> ids(incoming.size(), 0);
            {
                // Matches the archive's village and ROL text against the register. Because
                // duplicate pairs were refused and CODIDs deduplicated, each unmatched household
                // needs exactly one new id.
                std::map<std::pair<std::string, std::string>, std::int64_t> planned = existing;
                for (std::size_t i = 0; i < incoming.size(); ++i) {
                    const auto it = planned.find({incoming[i].h->village, incoming[i].h->rol});
                    if (it != planned.end())
                        ids[i] = it->second;
                    else
                        ++fresh;
                }
            }
            // next starts at the value allocateBlock returns and advances once per inserted
            // household, so exactly fresh ids are used. No block is taken when every household
            // already exists.
            std::int64_t next =
                fresh > 0 ? counters_.allocateBlock(kCounterSection, "IDGOS", fresh) : 0;
            std::unordered_map<Fixed, std::int64_t> legRa;  // CODID -> IDGOS
            std::unordered_map<std::int64_t, Place> places;
            std::vector<std::int64_t> order;  // IDGOS of the imported households
            const std::string insertHousehold =
                "INSERT INTO \"Gospodar.dbf\" (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, OBS, "
                "NOTAX, SCCLAD, SCCC, SCTI, SCAUTO, SCTE) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
            const std::string updateHousehold =
                "UPDATE \"Gospodar.dbf\" SET SATUL = ?, ROL = ?, NUMEP = ?, CNP = ?, ADRESA = ?, "
                "TIP = ?, NOTAX = ? WHERE IDGOS = ?";
            for (std::size_t i = 0; i < incoming.size(); ++i) {
                const auto& h = *incoming[i].h;
                const auto& head = *incoming[i].head;
                std::string address;
                // Example: street "Lunga" and number "5" give "str. Lunga nr.5"; a number alone
                // gives "nr.5". The result is trimmed and cut to 40 characters.
                if (!h.street.empty()) address = "str. " + h.street + " ";
                if (!h.number.empty()) address += "nr." + h.number;
                address = cutToCharacters(app::trim(address), 40);
                const std::string name = cutToCharacters(head.name, 40);
                const std::string cnp = cutToCharacters(head.cnp, 13);
                // A TIPRA above 2, for example 3, gives JURIDICA; every other value, including 0
                // for a missing one, gives FIZICA.
                const std::string type = h.kind > wholeFixed(2) ? "JURIDICA" : "FIZICA";
                std::int64_t id = ids[i];
                if (id == 0) {
                    id = next++;
                    // A new household gets its head's remarks, up to 100 characters, the flags set
                    // to NU and SCTE 0. An update leaves OBS and the SC flags as they were and
                    // only sets NOTAX to NU.
                    db_.execute(insertHousehold, {id, h.village, h.rol, name, cnp, address, type,
                                                  cutToCharacters(head.remarks, 100), "NU", "NU",
                                                  "NU", "NU", "NU", std::int64_t{0}});
                    ++result.created;
                } else {
                    db_.execute(updateHousehold,
                                {h.village, h.rol, name, cnp, address, type, "NU", id});
                    ++result.updated;
                }
                // legRa ties archive lines to register ids for every page step below. places
                // caches each household's zone and rank.
                legRa[h.codid] = id;
                places[id] = placeOf(h.village);
                order.push_back(id);
                report(kAgriStepHouseholds, static_cast<std::int64_t>(i + 1),
                       static_cast<std::int64_t>(incoming.size()));
            }
            const auto total = static_cast<std::int64_t>(incoming.size());
            steps_.push_back({std::string(kAgriStepHouseholds), total});
            if (progress_) progress_(kAgriStepHouseholds, total, total);

            // The lines of the imported households, ordered by household and line.
            struct Owned {
                std::int64_t id;
                const Archive::Line* l;
            };
            // Keeps only lines of imported households. The stable sort keeps archive order among
            // equal line codes, so where a case below assigns instead of adding, the last such
            // line wins.
            const auto owned = [&](const std::vector<Archive::Line>& lines) {
                std::vector<Owned> out;
                for (const auto& l : lines) {
                    const auto it = legRa.find(l.codid);
                    if (it != legRa.end()) out.push_back({it->second, &l});
                }
                std::stable_sort(out.begin(), out.end(), [](const Owned& x, const Owned& y) {
                    return x.id != y.id ? x.id < y.id : x.l->line < y.l->line;
                });
                return out;
            };
            // Calls fn(id, first, last) for each household's run of lines.
            const auto perHousehold = [](const std::vector<Owned>& lines, auto&& fn) {
                for (std::size_t i = 0; i < lines.size();) {
                    std::size_t j = i;
                    while (j < lines.size() && lines[j].id == lines[i].id)
                        ++j;
                    fn(lines[i].id, i, j);
                    i = j;
                }
            };
            struct Yard {
                Fixed m2 = 0;
            };
            std::unordered_map<std::int64_t, Yard> yards;  // Teren.dbf

            // 7. Land outside the built-up area: page 1.
            {
                begin(kAgriStepPage1);
                const auto lines = owned(ra.cap2);
                std::vector<Owned> used;
                // Line codes 8 and 12 are left out of page 1 and of its step count.
                for (const auto& o : lines)
                    if (o.l->line != 8 && o.l->line != 12) used.push_back(o);
                std::vector<std::string> fields;
                for (int c = 1; c <= 11; ++c)
                    for (auto z : kZones)
                        fields.push_back("L" + std::to_string(c) + std::string(z));
                // This writer updates the 44 zone A to D fields (11 categories by 4 zones). The
                // one below also inserts the 11 zone E fields.
                RowWriter writer(db_, "PAG1.dbf", fields);
                for (int c = 1; c <= 11; ++c)
                    fields.push_back("L" + std::to_string(c) + "E");
                RowWriter withZoneE(db_, "PAG1.dbf", fields);
                std::int64_t done = 0, rows = 0;
                perHousehold(used, [&](std::int64_t id, std::size_t first, std::size_t last) {
                    const int z = places[id].zone;
                    // Only the household's own zone column is filled. The other zones are written
                    // as 0, which also clears them on an update.
                    std::array<std::array<Fixed, 4>, 12> cat{};  // [category 1..11][zone]
                    for (std::size_t k = first; k < last; ++k) {
                        const auto& l = *used[k].l;
                        // Example: a = 2, b = 50, c = 0, d = 30 give inside = 0.3 and a = 2 + 0.5
                        // - 0.3 = 2.2. The hundredths are rounded half to even at four decimals.
                        const Fixed inside = l.c + divideRounded(l.d, 100);
                        const Fixed a = l.a + divideRounded(l.b, 100) - inside;
                        switch (l.line) {
                            case 1:
                                cat[1][z] = a;
                                break;
                            case 2:
                            case 3:
                                cat[2][z] += a;
                                break;
                            case 4:
                                cat[4][z] += a;
                                break;
                            case 5:
                                cat[3][z] = a;
                                cat[4][z] -= a;
                                break;
                            case 6:
                                cat[6][z] += a;
                                break;
                            case 7:
                                cat[5][z] = a;
                                cat[6][z] -= a;
                                break;
                            case 9:
                                cat[7][z] = a;
                                break;
                            case 10: {
                                const Fixed all = a > 0 ? inside + a : inside;
                                cat[8][z] = 0;
                                yards[id].m2 += all * 10000;
                                break;
                            }
                            case 11:
                                cat[9][z] = a;
                                break;
                            default:
                                break;
                        }
                        report(kAgriStepPage1, ++done, static_cast<std::int64_t>(used.size()));
                    }
                    std::vector<db::Value> values;
                    for (int c = 1; c <= 11; ++c)
                        for (int zz = 0; zz < 4; ++zz)
                            values.emplace_back(fixedParam(c <= 9 ? cat[c][zz] : 0));
                    if (has[1].count(id)) {
                        writer.update(id, std::move(values));
                    } else {
                        // A new row: zone E at 0.
                        for (int c = 1; c <= 11; ++c)
                            values.emplace_back(std::int64_t{0});
                        withZoneE.insert(id, std::move(values));
                        has[1].insert(id);
                    }
                    ++rows;
                });
                steps_.push_back(
                    {std::string(kAgriStepPage1), static_cast<std::int64_t>(used.size())});
                result.pageRows[1] = rows;
            }

            // 8. Buildings: page 2; the yard less their footprint.
            {
                begin(kAgriStepPage2);
                const auto lines = owned(ra.cap10);
                std::vector<std::string> fields;
                for (int n = 1; n <= 4; ++n) {
                    const std::string k = std::to_string(n);
                    // Nine fields per building for four buildings, then the sixteen annex fields
                    // below: 52 values, in the order the loop fills them.
                    for (const std::string& f :
                         {"C" + k + "S", "C" + k + "A", "C" + k + "C", "C" + k + "Z", "C" + k + "R",
                          "V" + k, "AM" + k, "INV" + k, "NR" + k})
                        fields.push_back(f);
                }
                for (const char* f :
                     {"CAS", "CAA", "CAC", "CAZ", "CAR", "VA1", "AMA1", "INVA1", "VA2", "AMA2",
                      "INVA2", "CAS2", "CAA2", "CAC2", "CAZ2", "CAR2"})
                    fields.push_back(f);
                RowWriter writer(db_, "PAG2.dbf", fields);
                std::int64_t done = 0, rows = 0;
                perHousehold(lines, [&](std::int64_t id, std::size_t first, std::size_t last) {
                    const Place& place = places[id];
                    std::array<Fixed, 4> area{}, material{};
                    std::array<std::int64_t, 4> year{};
                    Fixed annex = 0;
                    for (std::size_t k = first; k < last; ++k) {
                        const int r = lines[k].l->line;
                        const Fixed v = lines[k].l->a;
                        if (r >= 1 && r <= 12) {
                            const int b = (r - 1) / 3;
                            switch (r % 3) {
                                case 1:
                                    area[b] = v;
                                    break;
                                case 2:
                                    material[b] = v >= wholeFixed(3) ? 1 : 0;
                                    break;
                                default:
                                    year[b] = v / kScale;
                                    break;
                            }
                        } else if (r == 13 || r == 14 || r == 15 || r == 17 || r == 18 || r == 19) {
                            annex += v;
                        }
                        report(kAgriStepPage2, ++done, static_cast<std::int64_t>(lines.size()));
                    }
                    std::vector<db::Value> values;
                    for (int b = 0; b < 4; ++b) {
                        values.emplace_back(fixedParam(area[b]));
                        values.emplace_back(year[b]);
                        values.emplace_back(material[b]);
                        values.emplace_back(place.zoneText);
                        values.emplace_back(place.rank);
                        values.emplace_back(std::int64_t{0});
                        values.emplace_back("NU");
                        values.emplace_back("NU");
                        values.emplace_back(std::int64_t{b + 1});
                    }
                    for (db::Value v :
                         {db::Value{fixedParam(annex)}, db::Value{std::int64_t{0}},
                          db::Value{std::int64_t{0}}, db::Value{place.zoneText},
                          db::Value{place.rank}, db::Value{std::int64_t{0}}, db::Value{"NU"},
                          db::Value{"NU"}, db::Value{std::int64_t{0}}, db::Value{"NU"},
                          db::Value{"NU"}, db::Value{std::int64_t{0}}, db::Value{std::int64_t{0}},
                          db::Value{std::int64_t{0}}, db::Value{""}, db::Value{""}})
                        values.push_back(std::move(v));
                    // Only households with CAP10 lines get a PAG2 row here.
                    writer.write(id, std::move(values), has[2]);
                    ++rows;
                    const auto yard = yards.find(id);
                    if (yard != yards.end()) {
                        Fixed left = yard->second.m2 - annex;
                        for (Fixed a : area)
                            left -= a;
                        yard->second.m2 = std::max<Fixed>(0, left);
                    }
                });
                steps_.push_back(
                    {std::string(kAgriStepPage2), static_cast<std::int64_t>(lines.size())});
                result.pageRows[2] = rows;
            }

            // 9. Land inside the built-up area: page 4.
            {
                begin(kAgriStepPage4);
                const auto lines = owned(ra.cap2);
                std::vector<std::string> fields;
                // Zone E fields follow each group, so every group takes five values: four zones,
                // then E written as 0.
                for (auto z : {"A", "B", "C", "D", "E"})
                    fields.push_back(std::string("CC") + z);
                for (int c = 1; c <= 8; ++c)
                    for (auto z : {"A", "B", "C", "D", "E"})
                        fields.push_back("AL" + std::to_string(c) + z);
                RowWriter writer(db_, "PAG4.dbf", fields);
                std::int64_t done = 0, rows = 0;
                perHousehold(lines, [&](std::int64_t id, std::size_t first, std::size_t last) {
                    const int z = places[id].zone;
                    std::array<Fixed, 4> yard{};
                    std::array<std::array<Fixed, 4>, 9> cat{};  // AL1..AL8
                    for (std::size_t k = first; k < last; ++k) {
                        const auto& l = *lines[k].l;
                        const Fixed b = l.c + divideRounded(l.d, 100);
                        // Line codes 1 to 4 map to AL1 to AL4, 6 to AL5, 11 to AL6 and 9 to AL7.
                        // AL8 is always 0.
                        switch (l.line) {
                            case 1:
                                cat[1][z] = b;
                                break;
                            case 2:
                                cat[2][z] = b;
                                break;
                            case 3:
                                cat[3][z] = b;
                                break;
                            case 4:
                                cat[4][z] = b;
                                break;
                            case 6:
                                cat[5][z] = b;
                                break;
                            case 9:
                                cat[7][z] = b;
                                break;
                            case 11:
                                cat[6][z] = b;
                                break;
                            case 10: {
                                // The yard value is the m2 left after page 2, written into the CC
                                // field of the household's zone. It stays 0 when there is no yard
                                // entry.
                                yard[z] = 0;
                                const auto it = yards.find(id);
                                if (it != yards.end()) yard[z] = it->second.m2;
                                break;
                            }
                            default:
                                break;
                        }
                        report(kAgriStepPage4, ++done, static_cast<std::int64_t>(lines.size()));
                    }
                    std::vector<db::Value> values;
                    for (int zz = 0; zz < 4; ++zz)
                        values.emplace_back(fixedParam(yard[zz]));
                    values.emplace_back(std::int64_t{0});
                    for (int c = 1; c <= 8; ++c) {
                        for (int zz = 0; zz < 4; ++zz)
                            values.emplace_back(fixedParam(cat[c][zz]));
                        values.emplace_back(std::int64_t{0});
                    }
                    writer.write(id, std::move(values), has[4]);
                    ++rows;
                });
                steps_.push_back(
                    {std::string(kAgriStepPage4), static_cast<std::int64_t>(lines.size())});
                result.pageRows[4] = rows;
            }

            // 10. Animals: page 6. A line met twice adds up.
            {
                begin(kAgriStepPage6);
                const auto lines = owned(ra.cap7);
                RowWriter writer(db_, "PAG6.dbf", {"LIN1", "LIN2", "LIN3", "LIN4"});
                std::int64_t done = 0, rows = 0;
                perHousehold(lines, [&](std::int64_t id, std::size_t first, std::size_t last) {
                    std::map<int, Fixed> n;
                    for (std::size_t k = first; k < last; ++k) {
                        n[lines[k].l->line] += lines[k].l->a;
                        report(kAgriStepPage6, ++done, static_cast<std::int64_t>(lines.size()));
                    }
                    const auto N = [&](int r) { return n.count(r) ? n[r] : 0; };
                    // Example: N(1) = 10, N(22) = 2, N(6) = 3 and N(8) = 1 give LIN1 = 8 and LIN2
                    // = 2; a missing line counts as 0.
                    writer.write(
                        id,
                        {fixedParam(N(1) + N(22) - N(6) - N(8)),
                         fixedParam(N(6) + N(8) + N(21) - N(22)), fixedParam(N(11) - N(14) + N(16)),
                         fixedParam(N(14) + N(15) - N(16))},
                        has[6]);
                    ++rows;
                });
                steps_.push_back(
                    {std::string(kAgriStepPage6), static_cast<std::int64_t>(lines.size())});
                result.pageRows[6] = rows;
            }

            // 11. Slow vehicles: page 7's LIN6 from line 36.
            {
                begin(kAgriStepPage7);
                const auto lines = owned(ra.cap9);
                // An existing row has only LIN6 changed. A new row gets LIN1 to LIN5 at 0.
                RowWriter update(db_, "PAG7.dbf", {"LIN6"});
                RowWriter insert(db_, "PAG7.dbf", {"LIN1", "LIN2", "LIN3", "LIN4", "LIN5", "LIN6"});
                std::int64_t done = 0, rows = 0;
                for (const auto& o : lines) {
                    if (o.l->line != 36) continue;
                    if (has[7].count(o.id)) {
                        update.update(o.id, {fixedParam(o.l->a)});
                    } else {
                        const db::Value zero{std::int64_t{0}};
                        insert.insert(o.id, {zero, zero, zero, zero, zero, fixedParam(o.l->a)});
                        has[7].insert(o.id);
                    }
                    ++rows;
                    report(kAgriStepPage7, ++done, 0);
                }
                steps_.push_back({std::string(kAgriStepPage7), rows});
                result.pageRows[7] = rows;
            }

            // 12. Empty rows of pages 5, 7 and 11 for every household of the register.
            {
                begin(kAgriStepInit);
                std::vector<std::int64_t> all;
                // Reads every household in the register, not only the imported ones.
                db_.readRows(db::Folder::Data, "Gospodar.dbf", {"IDGOS"},
                             [&](const std::vector<db::Value>& row) {
                                 const std::string t = db::toText(row[0]);
                                 if (!t.empty()) all.push_back(std::stoll(t));
                             });
                std::int64_t created = 0, done = 0;
                // For PAG5, PAG7 and PAG8, each household without a row gets one. has already
                // holds the rows written by page 7 above, so those are not inserted twice.
                for (int page : {5, 7, 8}) {
                    // Every field of the row 0 (a text field, should the table have one, empty).
                    const std::string table = "PAG" + std::to_string(page) + ".dbf";
                    std::vector<std::string> fields;
                    std::vector<db::Value> zeros;
                    for (const auto& f : db_.tableFields(db::Folder::Data, table)) {
                        if (app::toUpperAscii(f.name) == "IDGOS") continue;
                        fields.push_back(f.name);
                        // Numeric fields get 0 and every other type gets an empty string.
                        zeros.emplace_back(f.type == db::FieldType::Numeric
                                               ? db::Value{std::int64_t{0}}
                                               : db::Value{std::string()});
                    }
                    RowWriter writer(db_, table, fields);
                    for (std::int64_t id : all) {
                        if (has[page].count(id)) continue;
                        writer.insert(id, zeros);
                        has[page].insert(id);
                        ++created;
                        report(kAgriStepInit, ++done, 0);
                    }
                }
                // created counts the rows added over all three tables.
                steps_.push_back({std::string(kAgriStepInit), created});
                result.initialised = created;
            }
        });
    } catch (const app::Refusal&) {
        throw;
    } catch (const db::Error& e) {
        throw failed(e.what());
    }

    // 13. The village list, from the households' villages.
    std::vector<std::string> villages;
    // Runs after the transaction has committed. Villages are trimmed after the query's DISTINCT
    // and ordering, and empty ones are dropped.
    db_.forEach("SELECT DISTINCT SATUL FROM \"Gospodar.dbf\" ORDER BY SATUL", {},
                [&](const db::Row& row) {
                    const std::string v = app::trim(row.text(0));
                    if (!v.empty()) villages.push_back(v);
                });
    app::writeVillageFile(db_.dataFolder(), villages);
    // The result carries the steps of both prepare and run, since steps_ is only cleared by
    // prepare.
    result.steps = steps_;
    return result;
}

}  // namespace rarove::reg
