#include "cli/folders.h"

#include "db/errors.h"

namespace rarove::cli {

std::unique_ptr<db::Database> openDatabase(const Context& ctx) {
    const auto data = ctx.home / "Data";
    if (!std::filesystem::is_directory(data))
        throw db::IoError("Dosarul de date " + data.string() + " nu exista");
    return std::make_unique<db::Database>(data, ctx.home);
}

}  // namespace rarove::cli
