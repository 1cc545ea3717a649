/*
 * Implements the registry on INI files, one per key, each keeping its values in a section named
 * after the key, plus an in-memory variant for callers that need no file. Every IniRegistry call
 * loads the file anew, so get() sees values written by other instances. set() saves the whole file
 * back with one value changed.
 */
#include "app/registry.h"

#include "app/accounts.h"

#include <cstdlib>

#include "db/errors.h"
#include "db/ini_file.h"

namespace rarove::app {

IniRegistry::IniRegistry(std::filesystem::path file, std::string key)
    : file_(std::move(file)), key_(std::move(key)) {}

std::string IniRegistry::get(std::string_view name) const {
    // A value absent from the key's section gives an empty text.
    return db::IniFile::load(file_).get(key_, name).value_or(std::string());
}

void IniRegistry::set(std::string_view name, std::string_view value) {
    std::error_code ec;
    // The folder is created first so a first write into a fresh location works; a failure throws
    // before anything is loaded.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec)
        throw db::IoError("Nu pot crea dosarul " + file_.parent_path().string() + ": " +
                          ec.message());
    auto ini = db::IniFile::load(file_);
    // The other values of the file are kept, since they are loaded and saved along with the one
    // changed.
    ini.set(key_, name, value);
    ini.save(file_);
}

std::string MemoryRegistry::get(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

void MemoryRegistry::set(std::string_view name, std::string_view value) {
    values_.insert_or_assign(std::string(name), std::string(value));
}

std::filesystem::path registryFolder() {
    // An empty variable counts as unset and the next one is tried; the current directory is the
    // last resort.
    if (const char* v = std::getenv("RAROVE_REGISTRY"); v && *v) return v;
    if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v)
        return std::filesystem::path(v) / "rarove";
    if (const char* v = std::getenv("HOME"); v && *v)
        return std::filesystem::path(v) / ".config" / "rarove";
    return std::filesystem::current_path() / "rarove-config";
}

std::filesystem::path registryFile(std::string_view key, const std::filesystem::path& folder) {
    std::string name(key);
    // Separators become underscores so the key yields a single file name, e.g.
    // "Software\Norvalt\41" gives "Software_Norvalt_41.ini".
    for (auto& c : name)
        if (c == '\\' || c == '/') c = '_';
    return folder / (name + ".ini");
}

std::unique_ptr<Registry> openRegistry() {
    return std::make_unique<IniRegistry>(registryFile(kRegistryKey), std::string(kRegistryKey));
}

std::unique_ptr<Registry> openPreviousEditionRegistry() {
    return std::make_unique<IniRegistry>(registryFile(kPreviousEditionKey),
                                         std::string(kPreviousEditionKey));
}

std::string firstRunPassword(const Registry& registry) {
    std::string value = registry.get("PAROLAINITIALA");
    // A stored empty value counts as unset.
    return value.empty() ? std::string(kDefaultFirstRunPassword) : value;
}

}  // namespace rarove::app
