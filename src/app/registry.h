// The installation's registry: a few named text values that outlive the data folder
// (the shared data folder, the program folder, the version, the backup folder), and the
// previous edition's key that says where last year's installation lives.
//
// Behind the interface sits an INI file per key in the per-user configuration location:
// $XDG_CONFIG_HOME/rarove (or ~/.config/rarove), file "Software_Norvalt_41.ini" for this
// edition's key and "Software_Norvalt_36.ini" for the previous edition's, each holding its
// values in the section named after the key ([Software\Norvalt\41]). The environment
// variable RAROVE_REGISTRY names another folder for these files (tests, portable
// installs).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace rarove::app {

// Values of this edition's key.
inline constexpr std::string_view kRegServer = "SERVER";             // shared data folder
inline constexpr std::string_view kRegProgramFolder = "CALE";        // program folder
inline constexpr std::string_view kRegVersion = "VER";               // version that wrote CALE
inline constexpr std::string_view kRegBackupFolder = "CALESALVARI";  // automatic backups
// Value of the previous edition's key: its program folder.
inline constexpr std::string_view kRegPreviousProgramFolder = "Cale";

inline constexpr std::string_view kRegistryKey = "Software\\Norvalt\\41";
inline constexpr std::string_view kPreviousEditionKey = "Software\\Norvalt\\36";

class Registry {
public:
    virtual ~Registry() = default;
    // The value, "" when absent (as the registry reads a missing value).
    virtual std::string get(std::string_view name) const = 0;
    // Writes the value, creating the key when needed. Throws db::IoError.
    virtual void set(std::string_view name, std::string_view value) = 0;
};

// The password of the first ADMIN account created on a data folder with no accounts file:
// the value PAROLAINITIALA of the program's key, or the built-in default when it is unset.
std::string firstRunPassword(const Registry& registry);

// One key kept as a section of an INI file; every set() rewrites the file atomically.
class IniRegistry : public Registry {
public:
    IniRegistry(std::filesystem::path file, std::string key);
    std::string get(std::string_view name) const override;
    void set(std::string_view name, std::string_view value) override;
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::string key_;
};

// Values held in memory only.
class MemoryRegistry : public Registry {
public:
    std::string get(std::string_view name) const override;
    void set(std::string_view name, std::string_view value) override;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// The folder of the key files: $RAROVE_REGISTRY, else $XDG_CONFIG_HOME/rarove, else
// ~/.config/rarove.
std::filesystem::path registryFolder();
// The file that stands for a key: "Software\Norvalt\41" -> <folder>/Software_Norvalt_41.ini.
std::filesystem::path registryFile(std::string_view key,
                                   const std::filesystem::path& folder = registryFolder());

// This edition's key and the previous edition's key.
std::unique_ptr<Registry> openRegistry();
std::unique_ptr<Registry> openPreviousEditionRegistry();

}  // namespace rarove::app
