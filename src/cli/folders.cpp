#include "cli/folders.h"

#include "app/app_state.h"
#include "app/registry.h"
#include "app/startup.h"
#include "db/errors.h"

namespace rarove::cli {

std::unique_ptr<db::Database> openDatabase(const Context& ctx) {
    // The same data folder the program works on: the shared folder of SERVER when it is
    // usable, else the local one. Nothing is created here.
    const auto state = app::AppState::forProgramFolder(ctx.home);
    auto registry = app::openRegistry();
    const auto server = app::checkServerFolder(*registry);
    const auto data = server.folder ? *server.folder : state.localDataFolder();
    if (!std::filesystem::is_directory(data))
        throw db::IoError("Dosarul de date " + data.string() + " nu exista");
    return std::make_unique<db::Database>(data, state.programFolder);
}

}  // namespace rarove::cli
