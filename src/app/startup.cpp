#include "app/startup.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

#include "app/folder_files.h"
#include "app/registry.h"
#include "app/schema_upgrade.h"
#include "app/table_lookups.h"
#include "app/text.h"
#include "cash/classification_codes.h"
#include "cash/spreadsheet_templates.h"
#include "db/codepage.h"
#include "db/counters.h"
#include "db/errors.h"
#include "db/schema.h"
#include "docs/default_templates.h"

namespace rarove::app {

namespace {

constexpr std::string_view kCounterSection = "Server";

// Largest identifier read by MAX(): a whole number, a real number, or NULL (empty table).
std::int64_t nextIdentifier(const db::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i + 1;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d) + 1;
    if (const auto* s = std::get_if<std::string>(&v)) {
        const std::int64_t n = parseSettingNumber(*s) / kSettingScale;
        return s->empty() ? 1 : n + 1;
    }
    return 1;
}

// The tables packed at start-up in local mode, with their share of the progress bar. The
// index of Datorii.dbf is added after Pag8.dbf.
struct PackStep {
    std::string_view table;
    int amount;
};
constexpr std::array<PackStep, 9> kPackBeforeIndex = {{{"DefZone.dbf", 2},
                                                       {"Gospodar.dbf", 5},
                                                       {"Pag1.dbf", 5},
                                                       {"Pag2.dbf", 5},
                                                       {"Pag4.dbf", 5},
                                                       {"Pag5.dbf", 5},
                                                       {"Pag6.dbf", 5},
                                                       {"Pag7.dbf", 5},
                                                       {"Pag8.dbf", 5}}};
constexpr std::array<PackStep, 7> kPackAfterIndex = {{{"SoldCalc.dbf", 5},
                                                      {"Chitante.dbf", 5},
                                                      {"UndelDat.dbf", 3},
                                                      {"UndelSold.dbf", 2},
                                                      {"CodCL.dbf", 3},
                                                      {"ChitAnul.dbf", 2},
                                                      {"Confirm.dbf", 3}}};
// Where the progress bar stands when packing begins; the packing adds 65.
constexpr int kPercentBeforePacking = 30;

// The tables whose rows outside the village list are deleted, in this order.
constexpr std::array<std::string_view, 3> kOrphanTables = {"Chitante.dbf", "Datorii.dbf",
                                                           "SoldCalc.dbf"};

class Reporter {
public:
    Reporter(const StartupProgressFn& fn) : fn_(fn) {}
    void step(int step, int percent) {
        step_ = step;
        percent_ = std::max(percent_, percent);
        emit({});
    }
    void action(std::string_view text) { emit(std::string(text)); }
    void advance(int amount) { percent_ = std::min(100, percent_ + amount); }
    void status(std::string_view s) { status_ = std::string(s); }

private:
    void emit(std::string action) {
        if (fn_) fn_(StartupProgress{step_, std::move(action), status_, percent_});
    }
    const StartupProgressFn& fn_;
    int step_ = 0;
    int percent_ = 0;
    std::string status_{kStatusLoadingData};
};

// The report of one pack: a table whose file held rows its header did not count lost them
// in the pack, and the report says where the original file was kept.
void reportPack(const std::function<void(std::string_view)>& report, std::string_view table,
                const db::PackResult& pack) {
    report("Impachetat " + std::string(table));
    if (pack.original)
        report("ATENTIE: " + std::string(table) + " avea " + std::to_string(pack.uncounted) +
               " inregistrari nenumarate in antet, care nu au fost pastrate la impachetare; "
               "fisierul original a ramas in " +
               pack.original->filename().string());
}

}  // namespace

const std::vector<std::string_view>& requiredServerFiles() {
    static const std::vector<std::string_view> files = {
        "Gospodar.dbf", "Pag1.dbf", "Pag2.dbf", "Pag4.dbf",    "Pag5.dbf",
        "Pag6.dbf",     "Pag7.dbf", "Pag8.dbf", "Datorii.dbf", "SoldCalc.dbf"};
    return files;
}

StartupHooks standardStartupHooks() {
    // The template files and the schema upgrade add themselves here.
    StartupHooks hooks;
    hooks.createFiles.push_back([](StartupContext& ctx) {
        for (const auto& name : docs::writeMissingTemplates(ctx.db.dataFolder()))
            ctx.report("Creat " + name);
    });
    hooks.createFiles.push_back(cash::createMissingTemplatesHook);
    hooks.upgrade.push_back(schemaUpgradeHook);
    return hooks;
}

std::optional<StartupMessage> chooseDataFolder(AppState& state, const Registry& registry) {
    const auto local = state.localDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(local, ec);
    if (ec || !std::filesystem::is_directory(local))
        throw db::IoError("Nu pot crea dosarul de date " + local.string() + ": " + ec.message());
    state.dataFolder = local;

    auto check = checkServerFolder(registry);
    if (check.folder) state.dataFolder = *check.folder;
    return std::move(check.error);
}

ServerCheck checkServerFolder(const Registry& registry) {
    ServerCheck check;
    std::string server = registry.get(kRegServer);
    if (trim(server).empty()) return check;
    // A folder written with a trailing separator names the same folder.
    while (server.size() > 1 && (server.back() == '/' || server.back() == '\\'))
        server.pop_back();
    const std::filesystem::path folder(server);
    std::error_code ec;
    const bool complete =
        std::filesystem::is_directory(folder, ec) &&
        std::all_of(requiredServerFiles().begin(), requiredServerFiles().end(),
                    [&](std::string_view file) { return findInFolder(folder, file).has_value(); });
    if (complete) {
        check.folder = std::filesystem::absolute(folder).lexically_normal();
    } else {
        check.error =
            StartupMessage{std::string(kServerErrorTitle),
                           {"Baza de date " + server, "NU este accesibila sau este incompleta!",
                            "Verificati conexiunea si baza si reporniti programul!"}};
    }
    return check;
}

void createMissingTables(StartupContext& ctx, const StartupHooks& hooks) {
    for (const auto& schema : db::permanentTables()) {
        const bool exists = ctx.db.tableExists(db::Folder::Data, schema.file);
        const std::string upper = toUpperAscii(schema.file);
        if (upper == "INI.DBF") {
            if (!exists) {
                ctx.settings.createTable(ctx.db);
                ctx.report("Creat " + schema.file + " (" +
                           std::to_string(ctx.settings.all().size()) + " randuri)");
            }
        } else if (upper == "CODCL.DBF") {
            if (!exists) {
                const std::size_t rows = cash::ensureClassificationTable(ctx.db, ctx.counters);
                ctx.report("Creat " + schema.file + " (" + std::to_string(rows) + " randuri)");
            }
            for (const auto& hook : hooks.createFiles)
                hook(ctx);
        } else if (!exists) {
            ctx.db.createTable(db::Folder::Data, schema.file, schema.fields);
            ctx.report("Creat " + schema.file);
        }
    }
}

std::vector<std::string> buildVillageList(db::Database& db) {
    std::vector<std::string> villages;
    db.forEach("SELECT DISTINCT SATUL FROM \"Gospodar.dbf\" ORDER BY SATUL", {},
               [&](const db::Row& row) {
                   if (row.isNull(0)) return;
                   std::string v = row.text(0);
                   if (!trim(v).empty()) villages.push_back(std::move(v));
               });
    std::vector<std::string> seen;
    seen.reserve(villages.size());
    for (const auto& v : villages)
        seen.push_back(toUpperAscii(v));
    db.forEach("SELECT LOCALIT FROM \"DefZone.dbf\" ORDER BY LOCALIT", {}, [&](const db::Row& row) {
        if (row.isNull(0)) return;
        std::string v = row.text(0);
        std::string key = toUpperAscii(v);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
        seen.push_back(std::move(key));
        villages.push_back(std::move(v));
    });
    return villages;
}

void writeVillageFile(const std::filesystem::path& dataFolder,
                      const std::vector<std::string>& villages) {
    removeFromFolder(dataFolder, kVillageFileName);
    if (villages.empty()) return;
    std::string bytes;
    for (const auto& v : villages) {
        std::string encoded;
        if (!db::utf8ToCp1250(v, encoded)) encoded = v;
        bytes += encoded;
        bytes += "\r\n";
    }
    const auto path = dataFolder / std::string(kVillageFileName);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw db::IoError("Nu pot scrie " + path.string());
}

std::vector<std::int64_t> deleteOrphanRows(db::Database& db,
                                           const std::vector<std::string>& villages) {
    // One "AND SATUL <> ?" per village, each name bound as a value: a village name never
    // becomes part of the statement.
    std::string condition = " WHERE SATUL <> '' AND ROL <> ''";
    std::vector<db::Value> params;
    params.reserve(villages.size());
    for (const auto& v : villages) {
        condition += " AND SATUL <> ?";
        params.emplace_back(v);
    }
    std::vector<std::int64_t> deleted;
    for (auto table : kOrphanTables)
        deleted.push_back(db.execute(
            "DELETE FROM " + tableReference(db::Folder::Data, table) + condition, params));
    return deleted;
}

std::vector<std::pair<std::string, std::int64_t>> resetCounters(db::Database& db,
                                                                db::CounterFile& counters) {
    std::vector<std::pair<std::string, std::int64_t>> values;
    // One unit of work: the tables are read under the folder's writer lock, so no payment
    // of another process is half done meanwhile, and the counters change with the unit.
    db.transaction([&] {
        values.clear();
        for (const auto& reset : db::counterResets()) {
            // File and field come from the schema, never from outside.
            auto rs = db.query("SELECT MAX(" + reset.field + ") AS XX FROM " +
                               tableReference(db::Folder::Data, reset.file));
            std::int64_t next = rs.empty() ? 1 : nextIdentifier(rs.rows[0][0]);
            if (reset.key == "IDANUL") {
                // An undo identifier may have snapshots only of balances or debits, or none
                // at all (a document without debit): every table that carries one counts,
                // or a restart would hand the same identifier to a second document and
                // cancelling one would undo the other.
                for (const char* file : {"UndelSold.dbf", "UndelDebit.dbf", "Chitante.dbf"}) {
                    if (!db.tableExists(db::Folder::Data, file)) continue;
                    auto more = db.query("SELECT MAX(IDANUL) AS XX FROM " +
                                         tableReference(db::Folder::Data, file));
                    if (!more.empty()) next = std::max(next, nextIdentifier(more.rows[0][0]));
                }
            }
            // A counter ahead of the tables stays where it is: its values may already be
            // in the hands of another process, or of a unit rolled back.
            values.emplace_back(reset.key, counters.raise(kCounterSection, reset.key, next));
        }
    });
    return values;
}

StartupResult runStartup(AppState& state, Settings& settings, Registry& registry,
                         const StartupHooks& hooks, const StartupProgressFn& progress) {
    StartupResult result;
    Reporter report(progress);
    int step = 1;
    std::unique_ptr<db::CounterFile> counters;
    try {
        // 1. Number and date formats are fixed in code ("." decimals, "dd.MM.yyyy").
        report.step(step = 1, 0);

        // 2-3. Folders and the shared folder.
        report.step(step = 2, 2);
        result.serverError = chooseDataFolder(state, registry);
        report.step(step = 3, 4);
        if (result.serverError) {
            for (const auto& line : result.serverError->lines)
                report.action(line);
        }
        report.action(
            (state.networkMode() ? "Mod retea, dosar de date " : "Mod local, dosar de date ") +
            state.dataFolder.string());

        result.database = std::make_unique<db::Database>(state.dataFolder, state.programFolder);
        db::Database& db = *result.database;
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        if (const int removed = counters->removeLeftovers(); removed > 0)
            report.action("Sterse " + std::to_string(removed) +
                          " fisiere temporare ramase de la Rarove.ini");
        StartupContext ctx{state,
                           db,
                           *counters,
                           settings,
                           [&](std::string_view a) { report.action(a); },
                           [&](std::string_view s) {
                               report.status(s);
                               report.action(s);
                           }};

        // 4. The upgrade sets the flag again when Gospodar.dbf is empty.
        report.step(step = 4, 5);
        state.householdTableEmptyAtUpgrade = false;

        // 5. Creation, pack of the dues, upgrade: local mode only.
        report.step(step = 5, 6);
        if (state.localMode()) {
            createMissingTables(ctx, hooks);
            reportPack(ctx.report, "Datorii.dbf", db.packTable(db::Folder::Data, "Datorii.dbf"));
            for (const auto& hook : hooks.upgrade)
                hook(ctx);
        }

        // 6. The installation's folder and version.
        report.step(step = 6, 15);
        if (registry.get(kRegVersion) != kVersionTitle) {
            registry.set(kRegProgramFolder, state.programFolder.string());
            registry.set(kRegVersion, kVersionTitle);
            report.action("Scris in registru CALE si VER");
        }

        // 7. Settings.
        report.step(step = 7, 18);
        settings.load(db, *counters, registry);
        state.withoutIncreases = settings.withoutIncreases();
        report.action("Incarcat setarile din Ini.dbf");

        // 8. Village list.
        report.step(step = 8, 22);
        state.villages = buildVillageList(db);
        report.action("Lista satelor: " + std::to_string(state.villages.size()));

        // 9. Sate.lst and the rows of villages no longer known: local mode only.
        report.step(step = 9, 25);
        if (state.localMode()) {
            writeVillageFile(state.dataFolder, state.villages);
            const auto deleted = deleteOrphanRows(db, state.villages);
            for (size_t i = 0; i < deleted.size(); ++i) {
                if (deleted[i] > 0)
                    report.action("Sterse " + std::to_string(deleted[i]) + " randuri din " +
                                  std::string(kOrphanTables[i]) + " (sat necunoscut)");
            }
        }

        // 10.
        report.status(kStatusLoading);
        report.step(step = 10, kPercentBeforePacking);
    } catch (const std::exception& e) {
        result.outcome = StartupOutcome::Stopped;
        result.error = e.what();
        result.failedStep = step;
        return result;
    }

    db::Database& db = *result.database;
    try {
        if (state.localMode()) {
            // 11. Pack; the index of the dues in between, whose failure is of no consequence.
            report.step(step = 11, kPercentBeforePacking);
            const auto action = [&](std::string_view a) { report.action(a); };
            for (const auto& p : kPackBeforeIndex) {
                const auto pack = db.packTable(db::Folder::Data, p.table);
                report.advance(p.amount);
                reportPack(action, p.table, pack);
            }
            try {
                db.addIndex(db::Folder::Data, "Datorii.dbf", "IDGOS");
            } catch (const std::exception&) {
                // The index only speeds up lookups; the engine builds one when it needs it.
            }
            for (const auto& p : kPackAfterIndex) {
                const auto pack = db.packTable(db::Folder::Data, p.table);
                report.advance(p.amount);
                reportPack(action, p.table, pack);
            }

            // 12. Identifier counters.
            report.step(step = 12, kPercentBeforePacking + 65);
            for (const auto& [key, value] : resetCounters(db, *counters))
                report.action("Contor " + key + " = " + std::to_string(value));
        }
        result.outcome = StartupOutcome::Ready;
    } catch (const std::exception& e) {
        result.outcome = StartupOutcome::ReadyWithError;
        result.error = e.what();
        result.failedStep = step;
    }
    // 13.
    report.step(13, 100);
    return result;
}

}  // namespace rarove::app
