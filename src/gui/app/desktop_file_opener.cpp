#include "gui/app/desktop_file_opener.h"

#include <QDesktopServices>
#include <QString>

#include "app/app_state.h"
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
    if (launcher_(QUrl::fromLocalFile(nativePath(file)))) return;
    const auto& title = app::kApplicationTitle;
    MessageDialog::errorMessage(
        QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
        cannotOpenText(file));
}

QString cannotOpenText(const std::filesystem::path& file) {
    return QStringLiteral("Nu exista nici o aplicatie care sa deschida fisierul\r\n%1")
        .arg(nativePath(file));
}

}  // namespace rarove::gui
