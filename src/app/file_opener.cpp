/*
 * Keeps one process-wide file opener behind a mutex. setFileOpener and fileOpener replace and copy
 * the shared pointer under that lock. openFile works on its own copy, so the opener stays alive
 * while open() runs even if another one is set meanwhile.
 */
#include "app/file_opener.h"

#include <mutex>

namespace rarove::app {

namespace {

std::mutex& openerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<FileOpener>& currentOpener() {
    static std::shared_ptr<FileOpener> opener;
    return opener;
}

}  // namespace

std::string cannotOpenMessage(const std::filesystem::path& file) {
    return "Nu am cu ce deschide fisierul " + file.string() + " !";
}

Refusal cannotOpenRefusal(const std::filesystem::path& file) {
    return Refusal(RefusalKind::Error, std::string(kOpenFileTitle), cannotOpenMessage(file), "");
}

void setFileOpener(std::shared_ptr<FileOpener> opener) {
    std::lock_guard lock(openerMutex());
    currentOpener() = std::move(opener);
}

std::shared_ptr<FileOpener> fileOpener() {
    std::lock_guard lock(openerMutex());
    return currentOpener();
}

bool openFile(const std::filesystem::path& file) {
    if (file.empty()) return false;
    auto opener = fileOpener();
    if (!opener) return false;
    // open() runs after the lock has been released, so an opener that itself reads or sets the
    // process's opener does not block.
    opener->open(file);
    return true;
}

}  // namespace rarove::app
