/*
 * Resolves the program and output folders from an option, the environment or the current
 * directory, and builds the run's AppState with the local data folder as its data folder. Every
 * path passes through absoluteOf, so later comparisons set like against like. networkMode()
 * compares the current data folder with the local one, by file identity where both exist.
 */
#include "app/app_state.h"

#include <cstdlib>

namespace rarove::app {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Absolute, normalised, without a trailing separator.
std::filesystem::path absoluteOf(const std::filesystem::path& p) {
    auto r = std::filesystem::absolute(p).lexically_normal();
    // lexically_normal keeps a trailing separator as an empty filename, so "/a/b/" stays "/a/b/"
    // and taking the parent gives "/a/b". The has_relative_path test leaves a bare root such as
    // "/" as it is.
    if (r.has_relative_path() && r.filename().empty()) r = r.parent_path();
    return r;
}

// Two folder paths name the same folder (after resolving links where they exist).
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // equivalent is asked only when both folders exist, since it fails otherwise. Else each path
    // is resolved as far as it exists, falling back to absoluteOf when that fails.
    if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
        return std::filesystem::equivalent(a, b, ec);
    auto na = std::filesystem::weakly_canonical(a, ec);
    if (ec) na = absoluteOf(a);
    auto nb = std::filesystem::weakly_canonical(b, ec);
    if (ec) nb = absoluteOf(b);
    return na == nb;
}

}  // namespace

std::string workingYearText() {
    return std::to_string(static_cast<int>(kWorkingYear));
}

std::filesystem::path resolveProgramFolder(std::optional<std::filesystem::path> homeOption) {
    // An empty --home counts as not given, just as an empty environment variable below does.
    if (homeOption && !homeOption->empty()) return absoluteOf(*homeOption);
    if (auto home = env("RAROVE_HOME"); !home.empty()) return absoluteOf(home);
    if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty())
        return absoluteOf(std::filesystem::path(xdg) / "rarove");
    if (auto home = env("HOME"); !home.empty())
        return absoluteOf(std::filesystem::path(home) / ".local" / "share" / "rarove");
    // With no option and no RAROVE_HOME, XDG_DATA_HOME or HOME, the folder is a "rarove" folder
    // under the current directory.
    return absoluteOf(std::filesystem::current_path() / "rarove");
}

std::filesystem::path resolveOutputFolder(const std::filesystem::path& programFolder) {
    if (auto out = env("RAROVE_OUTPUT"); !out.empty()) return absoluteOf(out);
    return programFolder / "Output";
}

AppState AppState::forProgramFolder(const std::filesystem::path& programFolder) {
    AppState s;
    s.programFolder = absoluteOf(programFolder);
    s.dataFolder = s.localDataFolder();
    s.outputFolder = resolveOutputFolder(s.programFolder);
    return s;
}

bool AppState::networkMode() const {
    return !sameFolder(dataFolder, localDataFolder());
}

}  // namespace rarove::app
