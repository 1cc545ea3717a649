/*
 * Finds folder entries by name without regard to case, picks numbered file names that no office
 * program holds open, and removes files or folders only when they lie strictly inside one of the
 * state's three folders. findInFolder serves removeFromFolder, and freeNumberedName relies on
 * heldOpenByOfficeProgram. removePath resolves the parent folder but not the entry, so a link is
 * removed itself rather than followed.
 */
#include "app/folder_files.h"

#include <stdexcept>
#include <string>

#include "app/text.h"
#include "db/errors.h"

namespace rarove::app {

std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder,
                                                  std::string_view name) {
    std::error_code ec;
    const auto exact = folder / std::string(name);
    // The exact name is tried first with symlink_status, so a dangling link of that name still
    // counts as present; an error counts as absent.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
    const std::string wanted = toUpperAscii(name);
    // The folder is scanned only when the exact name misses. The first entry in directory order
    // whose upper-cased name matches wins, so with two case variants the one chosen is not fixed.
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
    // A path that vanished in between is not an error for remove, so only a real failure throws.
    std::filesystem::remove(*path, ec);
    if (ec) throw db::IoError("Nu pot sterge " + path->string() + ": " + ec.message());
}

std::filesystem::path officeLockFile(const std::filesystem::path& file) {
    return file.parent_path() / (".~lock." + file.filename().string() + "#");
}

std::filesystem::path freeNumberedName(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view extension, int last) {
    const std::filesystem::path stemPath{std::string(stem)};
    // Refuses stems that would place the file outside `folder` or name a folder, such as "../x",
    // "a/b", "." or "".
    if (stem.empty() || stemPath.has_parent_path() || stem == "." || stem == ".." ||
        stem.find_first_of("/\\") != std::string_view::npos)
        throw std::invalid_argument("Nume de fisier nepermis: " + std::string(stem));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int n = 0; n <= last; ++n) {
        const auto candidate =
            folder / (std::string(stem) + std::to_string(n) + std::string(extension));
        // Example with stem "Raport" and ".xlsx": Raport0.xlsx is passed over while
        // ".~lock.Raport0.xlsx#" exists. Raport1.xlsx, if present and not locked, is removed and
        // returned. A failed removal moves on to the next number.
        if (heldOpenByOfficeProgram(candidate)) continue;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)))
            return candidate;
        if (std::filesystem::remove(candidate, ec) && !ec) return candidate;
    }
    // An empty path means all last + 1 candidates were taken; callers must check for it.
    return {};
}

std::filesystem::path temporarySpreadsheetName(const std::filesystem::path& folder,
                                               std::string_view stem, std::string_view extension) {
    return freeNumberedName(folder, stem, extension, 100);
}

bool heldOpenByOfficeProgram(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (name.empty()) return false;
    const auto folder = file.parent_path();
    std::error_code ec;
    // Both lock-file names are checked beside the file; an error while checking counts as no lock.
    for (const std::string& lock : {".~lock." + name + "#", "~$" + name})
        if (std::filesystem::exists(std::filesystem::symlink_status(folder / lock, ec)))
            return true;
    return false;
}

namespace {

// The path with every existing part resolved (links, "..").
std::filesystem::path resolved(const std::filesystem::path& p) {
    std::error_code ec;
    // weakly_canonical resolves the existing prefix and keeps the rest as written; on failure the
    // normalized absolute path is used.
    auto r = std::filesystem::weakly_canonical(std::filesystem::absolute(p), ec);
    return ec ? std::filesystem::absolute(p).lexically_normal() : r;
}

bool strictlyInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    const auto rel = path.lexically_relative(folder);
    // An equal path gives "." and a path on another root gives an empty result, so neither counts
    // as inside; a result starting with ".." is outside.
    if (rel.empty() || rel == ".") return false;
    return *rel.begin() != "..";
}

}  // namespace

bool removePath(const AppState& state, const std::filesystem::path& path) {
    if (path.empty()) return false;
    // The entry itself is removed, not what a link points to: resolve its folder only.
    const auto absolute = std::filesystem::absolute(path).lexically_normal();
    // A path ending in a separator or in ".." has no usable last name and is refused, so a parent
    // cannot be reached by name.
    if (absolute.filename().empty() || absolute.filename() == "..") return false;
    const auto target = resolved(absolute.parent_path()) / absolute.filename();
    const bool allowed = strictlyInside(target, resolved(state.programFolder)) ||
                         strictlyInside(target, resolved(state.dataFolder)) ||
                         strictlyInside(target, resolved(state.outputFolder));
    if (!allowed) return false;
    // The three folders themselves are never removed, even when one of them lies inside another.
    for (const auto* folder : {&state.programFolder, &state.dataFolder, &state.outputFolder})
        if (!folder->empty() && target == resolved(*folder)) return false;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return false;
    // Removes recursively; success is reported only when no error was set.
    std::filesystem::remove_all(target, ec);
    return !ec;
}

}  // namespace rarove::app
