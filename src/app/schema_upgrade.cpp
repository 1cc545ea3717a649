/*
 * Brings an older data folder's tables up to the current layout step by step. Table headers are
 * read afresh before each change, so a folder left half done by an interrupted run only gets the
 * work it still lacks. Upgrade holds the database, the callbacks and the result. Its helpers add
 * or drop only the fields that are missing or present, report each change as a numbered line, and
 * fill blank values. upgradeSchema records whether the household table is empty before running,
 * and schemaUpgradeHook is the start-up entry that wires the context's callbacks.
 */
#include "app/schema_upgrade.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <utility>

#include "app/startup.h"
#include "app/text.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/field.h"

namespace rarove::app {
namespace {

using db::Folder;
using db::Value;

std::string upper(std::string_view s) {
    return toUpperAscii(s);
}

std::string quoted(std::string_view table) {
    return "\"" + std::string(table) + "\"";
}

// Null reads as an empty text; any other value is turned into text and trimmed, so space-padded
// fields compare by content.
std::string text(const Value& v) {
    return db::isNull(v) ? std::string() : trim(db::toText(v));
}

// Integers pass through and reals are truncated toward zero (12.7 gives 12). Anything else is
// parsed from its trimmed text; null, or text that does not start with a number, gives 0.
std::int64_t whole(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    const std::string t = text(v);
    std::int64_t n = 0;
    std::from_chars(t.data(), t.data() + t.size(), n);
    return n;
}

// The upgrade of one folder: field presence read from the table headers as it goes.
class Upgrade {
public:
    Upgrade(db::Database& db, const UpgradeCallbacks& cb, UpgradeResult& result)
        : db_(db), cb_(cb), result_(result) {}

    void run();

private:
    bool exists(std::string_view table) { return db_.tableExists(Folder::Data, table); }
    // The header is read again on every call, so each check sees fields added or dropped earlier
    // in the same run; names are upper-cased, which makes has() case-insensitive.
    std::set<std::string> fields(std::string_view table) {
        std::set<std::string> names;
        if (!exists(table)) return names;
        for (const auto& f : db_.tableFields(Folder::Data, table))
            names.insert(upper(f.name));
        return names;
    }
    bool has(std::string_view table, std::string_view field) {
        return fields(table).count(upper(field)) > 0;
    }
    // Each change becomes a line "step: what", kept in the result and passed to the action
    // callback when one is set.
    void done(int step, const std::string& what) {
        std::string line = std::to_string(step) + ": " + what;
        result_.steps.push_back(line);
        if (cb_.action) cb_.action(line);
    }
    void status(std::string_view s) {
        if (cb_.status) cb_.status(s);
    }

    // Adds the fields the table lacks; returns their names.
    // `fill`, when given, sets the values of the fields added, in the same rewrite of the
    // table (all of `defs` must then be missing or all present).
    std::vector<std::string> add(int step, std::string_view table,
                                 const std::vector<db::FieldDef>& defs,
                                 const db::Database::AlterFill& fill = {}) {
        // The returned names are empty when the table is absent or already has every field;
        // callers read that as nothing added now.
        if (!exists(table)) return {};
        const auto present = fields(table);
        std::vector<db::FieldDef> missing;
        std::string names;
        for (const auto& d : defs) {
            if (present.count(upper(d.name))) continue;
            missing.push_back(d);
            names += (names.empty() ? "" : ", ") + d.name;
        }
        if (missing.empty()) return {};
        // `fill` is used only when every field of `defs` is being added; otherwise the added
        // fields are left null for the caller's later update.
        db_.alterTable(Folder::Data, table, missing, {},
                       missing.size() == defs.size() ? fill : db::Database::AlterFill{});
        done(step, std::string(table) + ": adaugat " + names);
        std::vector<std::string> added;
        for (const auto& d : missing)
            added.push_back(d.name);
        return added;
    }
    // Drops the fields the table has.
    void drop(int step, std::string_view table, const std::vector<std::string>& names) {
        if (!exists(table)) return;
        const auto present = fields(table);
        std::vector<std::string> found;
        std::string list;
        for (const auto& n : names) {
            if (!present.count(upper(n))) continue;
            found.push_back(n);
            list += (list.empty() ? "" : ", ") + n;
        }
        // Only the fields still present are dropped, in one alteration; an absent table or no
        // matching field changes nothing.
        if (found.empty()) return;
        db_.alterTable(Folder::Data, table, {}, found);
        done(step, std::string(table) + ": sters " + list);
    }
    // Fills the rows where a field is still blank.
    std::int64_t fillBlank(std::string_view table, std::string_view field, const Value& value) {
        // Both NULL and values of spaces only count as blank; rows already holding text are left
        // as they are.
        return db_.execute("UPDATE " + quoted(table) + " SET " + std::string(field) +
                               " = ? WHERE " + std::string(field) + " IS NULL OR TRIM(" +
                               std::string(field) + ") = ''",
                           {value});
    }

    void tractorsAndBuses();
    void convertItems(std::string_view prefix, std::size_t cut, std::string_view newName);
    void householdIdentifiers();
    void increases(std::string_view table,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& sums);

    db::Database& db_;
    const UpgradeCallbacks& cb_;
    UpgradeResult& result_;
};

void Upgrade::run() {
    // 1. A folder at the current level is left alone.
    if (exists("Ini.dbf")) {
        // A row named kLevelMarker in Ini.dbf marks the folder as current; then wasCurrent is set
        // and no step runs.
        const auto rs = db_.query("SELECT COUNT(*) FROM \"Ini.dbf\" WHERE NUME = ?",
                                  {std::string(kLevelMarker)});
        if (whole(rs.rows.at(0).at(0)) > 0) {
            result_.wasCurrent = true;
            return;
        }
    }

    // 3. Building condition flags.
    add(3, "Pag2.dbf",
        {db::charField("INV1", 2), db::charField("INV2", 2), db::charField("INV3", 2),
         db::charField("INV4", 2), db::charField("INVA1", 2), db::charField("INVA2", 2)});
    // Only blank flags are filled, so repeating this after an earlier run leaves set values alone;
    // the six updates commit together.
    if (exists("Pag2.dbf")) {
        db_.transaction([&] {
            for (const char* f : {"INV1", "INV2", "INV3", "INV4", "INVA1", "INVA2"})
                fillBlank("Pag2.dbf", f, std::string("NU"));
        });
    }

    // 4-5. Tractor and bus items written with their capacity.
    tractorsAndBuses();

    // 6-7. Initial remainder of dues and of their snapshots.
    for (const char* table : {"Datorii.dbf", "UndelDat.dbf"}) {
        const int step = std::string_view(table) == "Datorii.dbf" ? 6 : 7;
        if (!exists(table)) continue;
        // The remainder is set as the field is added; a field a run cut short left with
        // blank rows is filled after.
        const bool added = !add(step, table, {db::decimalField("RESTINI", 6, 0)},
                                [](const auto& before) -> std::vector<std::optional<std::int64_t>> {
                                    // A row with a nonzero SUMA starts with remainder 0, otherwise
                                    // with its REST. For example, SUMA 150 with REST 40 gives 0,
                                    // and SUMA 0 or null with REST 40 gives 40. A null REST leaves
                                    // RESTINI null.
                                    const Value suma = before("SUMA");
                                    if (!db::isNull(suma) && whole(suma) != 0) return {0};
                                    const Value rest = before("REST");
                                    if (db::isNull(rest)) return {std::nullopt};
                                    return {whole(rest)};
                                })
                                .empty();
        // The field was already there, so the same rule is applied in SQL to the rows still null,
        // with COALESCE making a null SUMA count as 0.
        if (!added)
            db_.execute("UPDATE " + quoted(table) +
                        " SET RESTINI = CASE WHEN COALESCE(SUMA, 0) = 0 THEN REST ELSE 0 END "
                        "WHERE RESTINI IS NULL");
        // DELA goes once RESTINI is in place; drop ignores it when it is already gone.
        drop(step, table, {"DELA"});
    }

    // 8. The household's identifier in the money tables.
    householdIdentifiers();

    // 9. Late-payment increases merged.
    increases("SoldCalc.dbf",
              {{"MAJOR", {"PENAL", "DOBANDA"}}, {"MAJORI", {"PENALI", "DOBANDAI"}}});
    // The receipt tables build MAJOREST from PENREST and DOBREST, where the balance tables build
    // MAJORI from PENALI and DOBANDAI.
    increases("Chitante.dbf",
              {{"MAJOREST", {"PENREST", "DOBREST"}}, {"MAJOR", {"PENAL", "DOBANDA"}}});
    increases("UndelSold.dbf",
              {{"MAJOR", {"PENAL", "DOBANDA"}}, {"MAJORI", {"PENALI", "DOBANDAI"}}});
    increases("ChitAnul.dbf",
              {{"MAJOREST", {"PENREST", "DOBREST"}}, {"MAJOR", {"PENAL", "DOBANDA"}}});

    // 10. The volume of the household.
    drop(10, "Gospodar.dbf", {"VOLUM"});

    // 11. Slim snapshots.
    if (has("UndelDat.dbf", "DINDATA"))
        drop(11, "UndelDat.dbf",
             {"IDGOS", "DINDATA", "SATUL", "ROL", "GRUPA", "DENUM", "DOCJUS", "UM", "CANT",
              "REDUCP", "SCUTIT", "TIP"});
    // As with UndelDat.dbf above, the table is slimmed only while its marker field, here SATUL, is
    // still present.
    if (has("UndelSold.dbf", "SATUL"))
        drop(11, "UndelSold.dbf", {"IDGOS", "SATUL", "ROL", "GRUPA", "TIP"});
    {
        std::vector<std::string> debitFields = {"IDGOS", "GRUPA",   "DOCJUS",  "CATEG",
                                                "DENUM", "DINDATA", "PENDATA", "FISIER"};
        // Adds CAMP1 to CAMP8 and VAL1 to VAL8 to the names to drop.
        for (int n = 1; n <= 8; ++n) {
            debitFields.push_back("CAMP" + std::to_string(n));
            debitFields.push_back("VAL" + std::to_string(n));
        }
        // Only SqlError and ReadOnlyError are recorded as a step line and passed over; any other
        // exception ends the upgrade.
        try {
            drop(11, "UndelDebit.dbf", debitFields);
        } catch (const db::SqlError& e) {
            // The engine refusing the statement is passed over; a fault of the disk is not.
            done(11, std::string("UndelDebit.dbf nu a putut fi redus: ") + e.what());
        } catch (const db::ReadOnlyError& e) {
            done(11, std::string("UndelDebit.dbf nu a putut fi redus: ") + e.what());
        }
    }

    // 12-14. No-increase mark, debit and due numbers.
    add(12, "Gospodar.dbf", {db::charField("NOTAX", 2)});
    // has() guards against a folder without Gospodar.dbf; blank marks become NU.
    if (has("Gospodar.dbf", "NOTAX")) fillBlank("Gospodar.dbf", "NOTAX", std::string("NU"));
    for (const char* table : {"Debit.dbf", "Datorii.dbf"}) {
        // NR starts at 0 on every row when it is added now; the step is 13 for Debit.dbf and 14
        // for Datorii.dbf.
        const bool added =
            !add(std::string_view(table) == "Debit.dbf" ? 13 : 14, table,
                 {db::decimalField("NR", 10, 0)},
                 [](const auto&) -> std::vector<std::optional<std::int64_t>> { return {0}; })
                 .empty();
        // The field existed before, so only rows with a null NR are set to 0; has() skips an
        // absent table.
        if (!added && has(table, "NR"))
            db_.execute("UPDATE " + quoted(table) + " SET NR = 0 WHERE NR IS NULL");
    }

    // 15. Zone E of urban land and the second annex.
    {
        // Nine fields, CCE and AL1E to AL8E, all set to 0 where null in one unit of work.
        std::vector<db::FieldDef> zoneE = {db::decimalField("CCE", 8, 4)};
        for (int n = 1; n <= 8; ++n)
            zoneE.push_back(db::decimalField("AL" + std::to_string(n) + "E", 8, 4));
        add(15, "Pag4.dbf", zoneE);
        if (exists("Pag4.dbf")) {
            db_.transaction([&] {
                for (const auto& f : zoneE)
                    db_.execute("UPDATE \"Pag4.dbf\" SET " + f.name + " = 0 WHERE " + f.name +
                                " IS NULL");
            });
        }
        add(15, "Pag2.dbf",
            {db::decimalField("CAS2", 8, 2), db::decimalField("CAA2", 6, 0),
             db::decimalField("CAC2", 6, 0), db::charField("CAZ2", 1), db::charField("CAR2", 3)});
        if (exists("Pag2.dbf")) {
            db_.transaction([&] {
                db_.execute("UPDATE \"Pag2.dbf\" SET CAS2 = 0 WHERE CAS2 IS NULL");
                db_.execute("UPDATE \"Pag2.dbf\" SET CAA2 = 0 WHERE CAA2 IS NULL");
                db_.execute("UPDATE \"Pag2.dbf\" SET CAC2 = 1 WHERE CAC2 IS NULL");
                // The built-in default zone and rank: the settings are loaded later.
                fillBlank("Pag2.dbf", "CAZ2", std::string("A"));
                fillBlank("Pag2.dbf", "CAR2", std::string("IV"));
            });
        }
    }

    // 16. Building numbers.
    add(16, "Pag2.dbf",
        {db::decimalField("NR1", 6, 0), db::decimalField("NR2", 6, 0),
         db::decimalField("NR3", 6, 0), db::decimalField("NR4", 6, 0)});
    if (exists("Pag2.dbf")) {
        db_.transaction([&] {
            for (int n = 1; n <= 4; ++n) {
                const std::string f = "NR" + std::to_string(n);
                // Each building number defaults to its own position, NR1 = 1 up to NR4 = 4, only
                // where it is still null.
                db_.execute("UPDATE \"Pag2.dbf\" SET " + f + " = ? WHERE " + f + " IS NULL",
                            {std::int64_t{n}});
            }
        });
    }

    // 17. Split exemptions.
    add(17, "AutoDet.dbf", {db::charField("SERIEM", 24)});
    // A present SCUTIT means the exemption is not yet split; once it is dropped, this whole block
    // is skipped on later runs.
    if (has("Gospodar.dbf", "SCUTIT")) {
        add(17, "Gospodar.dbf",
            {db::charField("SCCLAD", 2), db::charField("SCCC", 2), db::charField("SCTI", 2),
             db::charField("SCAUTO", 2), db::decimalField("SCTE", 6, 0)});
        // SCUTIT "DA" sets SCCLAD and SCCC to DA, and any other value sets them to NU. Every row
        // gets SCTI and SCAUTO NU and SCTE 0. An interrupted run repeats all of this while SCUTIT
        // remains.
        db_.execute(
            "UPDATE \"Gospodar.dbf\" SET SCCLAD = CASE WHEN TRIM(SCUTIT) = 'DA' THEN 'DA' ELSE "
            "'NU' END, SCCC = CASE WHEN TRIM(SCUTIT) = 'DA' THEN 'DA' ELSE 'NU' END, "
            "SCTI = 'NU', SCAUTO = 'NU', SCTE = 0");
        drop(17, "Gospodar.dbf", {"SCUTIT"});
    }

    // 18. Zone E of extra-urban land, then the level marker, last.
    {
        std::vector<db::FieldDef> zoneE;
        for (int n = 1; n <= 11; ++n)
            zoneE.push_back(db::decimalField("L" + std::to_string(n) + "E", 8, 4));
        add(18, "Pag1.dbf", zoneE);
        if (exists("Pag1.dbf")) {
            db_.transaction([&] {
                for (const auto& f : zoneE)
                    db_.execute("UPDATE \"Pag1.dbf\" SET " + f.name + " = 0 WHERE " + f.name +
                                " IS NULL");
            });
        }
        // Names already in Ini.dbf are upper-cased and trimmed, so a rerun inserts only the
        // EC<n>ZE rows still missing.
        std::set<std::string> present;
        db_.readRows(Folder::Data, "Ini.dbf", {"NUME"},
                     [&](const std::vector<Value>& r) { present.insert(upper(text(r[0]))); });
        int inserted = 0;
        db_.transaction([&] {
            for (int n = 1; n <= 11; ++n) {
                const std::string name = "EC" + std::to_string(n) + "ZE";
                if (present.count(name)) continue;
                db_.execute("INSERT INTO \"Ini.dbf\" (FORMA, NUME, VALOARE) VALUES (?, ?, ?)",
                            {std::string("FORM4"), name, std::string("0")});
                ++inserted;
            }
        });
        // The count reported is of rows inserted now; it is 0 when all eleven were present.
        done(18, "Ini.dbf: " + std::to_string(inserted) + " randuri EC<n>ZE, nivel curent");
    }
}

void Upgrade::tractorsAndBuses() {
    if (!exists("Datorii.dbf")) return;
    const auto rs = db_.query(
        "SELECT COUNT(*) FROM \"Datorii.dbf\" WHERE DENUM = 'Tractoare inmatr.cap.cil.0cmc'");
    // No tractor row of capacity 0 means the conversion has already run, or that there is nothing
    // to convert; that row is deleted only inside the transaction below.
    if (whole(rs.rows.at(0).at(0)) == 0) return;
    // One unit: the rows of capacity 0 go together with the conversion of the others, so
    // an interrupted run is done again whole.
    db_.transaction([&] {
        db_.execute(
            "DELETE FROM \"Datorii.dbf\" WHERE DENUM = 'Tractoare inmatr.cap.cil.0cmc' OR "
            "DENUM = 'Autobuze,autocare,microbuze,cap.cil.0cmc'");
        status(kStatusTractors);
        // The cut is the length of the prefix: 25 characters for the tractor text and 36 for the
        // bus text.
        convertItems("Tractoare inmatr.cap.cil.", 25, "Tractoare inmatriculate ");
        status(kStatusBuses);
        convertItems("Autobuze,autocare,microbuze,cap.cil.", 36, "Autobuze,autocare,microbuze ");
    });
    done(5, "Datorii.dbf: tractoare si autobuze cu capacitatea in cantitate");
}

void Upgrade::convertItems(std::string_view prefix, std::size_t cut, std::string_view newName) {
    struct Item {
        std::int64_t rowid = 0, IDDAT = 0;
        std::string ROL, DENUM;
        double CANT = 0;
    };
    std::vector<Item> items;
    db_.forEach("SELECT rowid, IDDAT, ROL, DENUM, CANT FROM \"Datorii.dbf\" WHERE DENUM LIKE ?",
                {std::string(prefix) + "%"}, [&](const db::Row& r) {
                    Item it;
                    it.rowid = r.integer(0);
                    // IDDAT and CANT are read as reals, with a null counting as 0; IDDAT is
                    // truncated to an integer.
                    it.IDDAT = r.isNull(1) ? 0 : static_cast<std::int64_t>(r.real(1));
                    it.ROL = trim(r.text(2));
                    it.DENUM = trim(r.text(3));
                    it.CANT = r.isNull(4) ? 0 : r.real(4);
                    items.push_back(std::move(it));
                });
    // Sorts by ROL, then IDDAT, then DENUM descending, so the rows of one item of one household
    // are adjacent; stable_sort keeps read order among full ties.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.ROL != b.ROL) return a.ROL < b.ROL;
        if (a.IDDAT != b.IDDAT) return a.IDDAT < b.IDDAT;
        return a.DENUM > b.DENUM;
    });
    std::string rol;
    bool first = true;
    int n = 0;
    bool hasRemembered = false;
    std::int64_t remembered = 0;
    for (const auto& it : items) {
        // A new ROL restarts the item number and forgets the last item, so equal IDDAT values of
        // two households are not confused.
        if (first || it.ROL != rol) {
            n = 0;
            hasRemembered = false;
            rol = it.ROL;
            first = false;
        }
        // Only a converted row sets the remembered IDDAT; rows skipped below leave it as it was.
        if (hasRemembered && remembered == it.IDDAT) {
            // A later row of one item: the converted first row stays, this one goes.
            db_.execute("DELETE FROM \"Datorii.dbf\" WHERE rowid = ?", {it.rowid});
            continue;
        }
        if (it.DENUM.size() < cut + 3) continue;
        // The capacity is the text between the prefix and the last three characters; e.g.
        // "Tractoare inmatr.cap.cil.1200cmc" gives "1200".
        const std::string capacity = trim(it.DENUM.substr(cut, it.DENUM.size() - cut - 3));
        if (capacity == "0") continue;
        std::int64_t cc = 0;
        const auto [p, ec] =
            std::from_chars(capacity.data(), capacity.data() + capacity.size(), cc);
        // Text that is not a whole number, such as "1.5" or "12x", leaves the row as it is.
        if (ec != std::errc() || p != capacity.data() + capacity.size()) continue;
        remembered = it.IDDAT;
        hasRemembered = true;
        ++n;
        // The second converted item of a household, with CANT 2 and capacity 1200, becomes
        // "Tractoare inmatriculate 2" with UM cmc and CANT 2400. CANT is truncated to a whole
        // number before the product.
        db_.execute("UPDATE \"Datorii.dbf\" SET DENUM = ?, UM = 'cmc', CANT = ? WHERE rowid = ?",
                    {std::string(newName) + std::to_string(n),
                     static_cast<std::int64_t>(it.CANT) * cc, it.rowid});
    }
}

// Gives every row of the money tables that still carry SATUL and ROL the IDGOS of the household
// with that village and ROL, or -1 when none matches.
void Upgrade::householdIdentifiers() {
    // Tables that keep IDGOS in the current layout; the snapshot tables keep it only until
    // they are slimmed (step 11), while they still have their SATUL.
    const std::vector<std::string_view> tables = {"Datorii.dbf",  "SoldCalc.dbf",  "Chitante.dbf",
                                                  "UndelDat.dbf", "UndelSold.dbf", "ChitAnul.dbf"};
    // The households by village and ROL, read once when some table needs them.
    std::map<std::pair<std::string, std::string>, std::int64_t> households;
    bool read = false;
    const auto readHouseholds = [&] {
        if (read) return;
        read = true;
        db_.readRows(Folder::Data, "Gospodar.dbf", {"IDGOS", "SATUL", "ROL"},
                     [&](const std::vector<Value>& r) {
                         // emplace keeps the first household of a repeated village and ROL pair.
                         households.emplace(std::make_pair(text(r[1]), text(r[2])), whole(r[0]));
                     });
    };
    const auto identifierOf = [&](const Value& village, const Value& rol) {
        const auto it = households.find({text(village), text(rol)});
        return it == households.end() ? std::int64_t{-1} : it->second;
    };
    // Without Gospodar.dbf the field is still added, but left null.
    const bool withHouseholds = exists("Gospodar.dbf");
    std::vector<std::string_view> toFill;
    bool announced = false;
    for (auto table : tables) {
        if (!exists(table)) continue;
        const auto f = fields(table);
        if (!f.count("SATUL") || !f.count("ROL")) continue;  // slim: no identifier
        if (!f.count("IDGOS")) {
            // The format and wait notices are shown once, at the first table that lacks the field.
            if (!announced) {
                status(kStatusFormat);
                if (withHouseholds) status(kStatusWait);
            }
            announced = true;
            // Each row takes its household's identifier, or -1, as the field is added.
            db::Database::AlterFill fill;
            if (withHouseholds) {
                readHouseholds();
                fill = [&](const auto& before) -> std::vector<std::optional<std::int64_t>> {
                    return {identifierOf(before("SATUL"), before("ROL"))};
                };
            }
            // A table that got its identifiers as the field was added is done. A table whose field
            // was added without households, or that already had IDGOS, is checked below.
            if (!add(8, table, {db::decimalField("IDGOS", 10, 0)}, fill).empty() &&
                withHouseholds) {
                done(8, std::string(table) + ": IDGOS completat");
                continue;
            }
        }
        toFill.push_back(table);
    }
    // Without households nothing can be looked up, so null identifiers stay as they are.
    if (toFill.empty() || !withHouseholds) return;
    // A field added by a run cut short: only rows still without an identifier are looked up.
    bool any = false;
    for (auto table : toFill) {
        // Households are read only when some table still has a null identifier.
        const auto rs = db_.query("SELECT COUNT(*) FROM " + quoted(table) + " WHERE IDGOS IS NULL");
        if (whole(rs.rows.at(0).at(0)) > 0) any = true;
    }
    if (!any) return;
    // kStatusWait is shown only when no notice was given above.
    if (!announced) status(kStatusWait);
    readHouseholds();
    for (auto table : toFill) {
        // One pass over the table: each row still without an identifier takes its
        // household's, or -1; written by record number in units of a few thousand rows.
        std::vector<std::pair<std::int64_t, std::int64_t>> updates;
        // All rows are gathered first and written only after the read has ended.
        db_.forEach(
            "SELECT rowid, SATUL, ROL FROM " + quoted(table) + " WHERE IDGOS IS NULL", {},
            [&](const db::Row& r) {
                const auto it = households.find(
                    {trim(r.isNull(1) ? "" : r.text(1)), trim(r.isNull(2) ? "" : r.text(2))});
                updates.emplace_back(r.integer(0), it == households.end() ? -1 : it->second);
            });
        // Example: 12,000 rows are written in three transactions of 5,000, 5,000 and 2,000. An
        // interruption keeps the committed ones, and the next run picks up the rows still null.
        constexpr std::size_t kBatch = 5000;
        for (std::size_t first = 0; first < updates.size(); first += kBatch) {
            const std::size_t last = std::min(updates.size(), first + kBatch);
            db_.transaction([&] {
                for (std::size_t i = first; i < last; ++i)
                    db_.execute("UPDATE " + quoted(table) + " SET IDGOS = ? WHERE rowid = ?",
                                {updates[i].second, updates[i].first});
            });
        }
        done(8, std::string(table) + ": IDGOS completat");
    }
}

void Upgrade::increases(std::string_view table,
                        const std::vector<std::pair<std::string, std::vector<std::string>>>& sums) {
    if (!exists(table)) return;
    auto present = fields(table);
    bool sources = false;
    for (const auto& [target, from] : sums)
        for (const auto& f : from)
            sources = sources || present.count(f);
    // Nothing is done unless at least one source field is present, so a table already merged is
    // left alone.
    if (!sources) return;
    std::vector<db::FieldDef> targets;
    for (const auto& [target, from] : sums)
        targets.push_back(db::decimalField(target, 6, 0));
    // The targets are added without a fill; the update below sets them on every row.
    add(9, table, targets);
    std::string set;
    std::vector<std::string> dropped;
    for (const auto& [target, from] : sums) {
        std::string sum;
        for (const auto& f : from) {
            if (!present.count(f)) continue;
            // Only the sources present enter the sum, each null counting as 0; e.g. PENAL 10 and
            // DOBANDA null give MAJOR 10.
            sum += (sum.empty() ? "" : " + ") + ("COALESCE(" + f + ", 0)");
            dropped.push_back(f);
        }
        if (!sum.empty()) set += (set.empty() ? "" : ", ") + target + " = " + sum;
    }
    // Targets are overwritten, not added to, so a rerun after an interruption before the drop
    // gives the same result.
    db_.execute("UPDATE " + quoted(table) + " SET " + set);
    drop(9, table, dropped);
}

}  // namespace

// A folder without Gospodar.dbf counts as empty.
bool householdTableEmpty(db::Database& db) {
    if (!db.tableExists(Folder::Data, "Gospodar.dbf")) return true;
    const auto rs = db.query("SELECT COUNT(*) FROM \"Gospodar.dbf\"");
    return whole(rs.rows.at(0).at(0)) == 0;
}

UpgradeResult upgradeSchema(db::Database& db, const UpgradeCallbacks& callbacks) {
    UpgradeResult result;
    // Read before run(), so the flag reflects the table as it was before any step.
    result.householdTableEmpty = householdTableEmpty(db);
    Upgrade(db, callbacks, result).run();
    return result;
}

void schemaUpgradeHook(StartupContext& ctx) {
    UpgradeCallbacks cb;
    cb.action = ctx.report;
    cb.status = ctx.status;
    // The flag is set before the upgrade, so a failing upgrade leaves it right too.
    ctx.state.householdTableEmptyAtUpgrade = householdTableEmpty(ctx.db);
    // The result is not kept here; the steps reach the user through ctx.report.
    upgradeSchema(ctx.db, cb);
}

}  // namespace rarove::app
