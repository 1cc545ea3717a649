// The PDF writer of rarove-cli rol-page --pdf and rol-register --pdf: installed at start-up
// in builds with the GUI, whose printing library draws the pages. Needs no display.
#include <QGuiApplication>
#include <memory>

#include "cli/rol_page_pdf.h"
#include "gui/widgets/rol_page_printout.h"

namespace rarove::cli {
namespace {

void writeRolPagesPdf(const std::vector<collect::RolPage>& pages, const std::string& file) {
    // Fonts need a GUI application; without a display the offscreen platform serves.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "rarove-cli";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    gui::saveRolPagesPdf(pages, file);
}

const bool installed = [] {
    rolPagePdfWriter() = writeRolPagesPdf;
    return true;
}();

}  // namespace
}  // namespace rarove::cli
