// Opening generated files on the desktop: the program's file opener (app/file_opener.h)
// hands a document, a spreadsheet or a template to the desktop's default application for
// its type. When nothing can open it, an error message names the file.
#pragma once

#include <QUrl>
#include <filesystem>
#include <functional>

#include "app/file_opener.h"

namespace rarove::gui {

class DesktopFileOpener : public app::FileOpener {
public:
    // Asks the desktop to open a URL; true when an application took it. The default is
    // the desktop's own service.
    using Launcher = std::function<bool(const QUrl&)>;

    explicit DesktopFileOpener(Launcher launcher = {});

    void open(const std::filesystem::path& file) override;

private:
    Launcher launcher_;
};

// The error message shown when nothing could open `file`.
QString cannotOpenText(const std::filesystem::path& file);

}  // namespace rarove::gui
