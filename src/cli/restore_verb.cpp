// rarove-cli restore FILE: replaces the files of the data folder with an archive's.
#include <ostream>

#include "cli/json_output.h"
#include "cli/verbs.h"
#include "db/backup.h"

namespace rarove::cli {
namespace {

int runRestore(Context& ctx) {
    // Exactly one argument, the archive, is accepted; the target is always the Data folder under
    // the home.
    if (ctx.args.size() != 1) throw UsageError("expected the archive FILE");
    // restoreBackup returns the restored entries, which both outputs below report.
    const auto entries = db::restoreBackup(ctx.args[0], ctx.home / "Data");
    // JSON gives only the number of restored files; the text lists each file's name and size, then
    // the count.
    if (ctx.json) {
        printJson(*ctx.out, Json{{"files", entries.size()}});
    } else {
        *ctx.out << "Restaurare incheiata cu succes !\n";
        for (const auto& e : entries)
            *ctx.out << e.fileName << "\t" << e.size << "\n";
        *ctx.out << "Fisiere restaurate: " << entries.size() << "\n";
    }
    return 0;
}

const Registration restoreVerb("restore",
                               "restore FILE   replace the data folder's files with an archive's",
                               runRestore);

}  // namespace
}  // namespace rarove::cli
