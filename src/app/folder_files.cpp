#include "app/folder_files.h"

#include <string>

#include "app/text.h"
#include "db/errors.h"

namespace rarove::app {

std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder,
                                                  std::string_view name) {
    std::error_code ec;
    const auto exact = folder / std::string(name);
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
    const std::string wanted = toUpperAscii(name);
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (const auto& entry : it) {
        if (toUpperAscii(entry.path().filename().string()) == wanted) return entry.path();
    }
    return std::nullopt;
}

void removeFromFolder(const std::filesystem::path& folder, std::string_view name) {
    auto path = findInFolder(folder, name);
    if (!path) return;
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    if (ec) throw db::IoError("Nu pot sterge " + path->string() + ": " + ec.message());
}

}  // namespace rarove::app
