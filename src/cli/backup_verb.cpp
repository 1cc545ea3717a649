// rarove-cli backup FILE: writes the archive of the data folder.
#include <ostream>

#include "cli/folders.h"
#include "cli/json_output.h"
#include "cli/verbs.h"
#include "db/backup.h"

namespace rarove::cli {
namespace {

int runBackup(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError("expected the archive FILE");
    // Opening the folder once finishes any unit of work a crashed writer left in the
    // commit log, so the tables are complete before they are copied.
    openDatabase(ctx).reset();
    const std::size_t files = db::writeBackup(ctx.home / "Data", ctx.args[0]);
    if (ctx.json) {
        printJson(*ctx.out, Json{{"files", files}});
    } else {
        *ctx.out << "Salvare incheiata cu succes !\n";
        *ctx.out << "Fisiere salvate: " << files << "\n";
    }
    return 0;
}

const Registration backupVerb("backup", "backup FILE   write the archive (.v10) of the data folder",
                              runBackup);

}  // namespace
}  // namespace rarove::cli
