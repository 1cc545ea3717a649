// The files of a data folder with their bytes, for checking that work left a folder as it
// was. The engine's transient files (lock files, commit log, temporary files of rewrites)
// come and go as programs open the folder and are left out.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "db/backup.h"
#include "db/file_io.h"

namespace rarove::test {

inline std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const auto name = e.path().filename().string();
        if (e.is_regular_file() && !db::isTransientFile(name))
            files[name] = db::io::readWholeFile(e.path());
    }
    return files;
}

}  // namespace rarove::test
