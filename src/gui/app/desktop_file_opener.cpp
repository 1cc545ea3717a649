/*
 * Opens a file through a launcher and, when the launcher refuses it, shows an error message titled
 * kOpenFileTitle that names the file.
 */
#include "gui/app/desktop_file_opener.h"

#include <QDesktopServices>
#include <QString>

#include "gui/app/message_dialog.h"

namespace rarove::gui {

namespace {

QString nativePath(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

}  // namespace

DesktopFileOpener::DesktopFileOpener(Launcher launcher)
    : launcher_(launcher ? std::move(launcher) : Launcher([](const QUrl& url) {
          return QDesktopServices::openUrl(url);
      })) {}

void DesktopFileOpener::open(const std::filesystem::path& file) {
    // The path becomes a file URL; a true result means done, with no message.
    if (launcher_(QUrl::fromLocalFile(nativePath(file)))) return;
    const auto& title = app::kOpenFileTitle;
    MessageDialog::errorMessage(
        QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
        cannotOpenText(file));
}

QString cannotOpenText(const std::filesystem::path& file) {
    return QString::fromStdString(app::cannotOpenMessage(file));
}

}  // namespace rarove::gui
