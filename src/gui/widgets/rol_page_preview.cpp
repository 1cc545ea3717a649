/*
 * Connects ROL pages to Qt printing. previewRolPage runs a modal preview whose paint requests and
 * PDF button both draw the single page through the printout code. printRolPages draws a list of
 * pages straight to a printer in one job. Both make a high-resolution printer, owned by a local
 * unique_ptr, when none is passed, and set full-page mode.
 */
#include "gui/widgets/rol_page_preview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "gui/widgets/form_widgets.h"
#include "gui/widgets/print_preview.h"
#include "gui/widgets/rol_page_printout.h"

namespace rarove::gui {

void previewRolPage(const collect::RolPage& page, QWidget* parent, QPrinter* printer) {
    std::unique_ptr<QPrinter> defaultPrinter;
    if (!printer) {
        defaultPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = defaultPrinter.get();
    }
    printer->setFullPage(true);
    QPrintPreviewDialog dialog(printer, parent);
    dialog.setObjectName(QStringLiteral("RolPagePreview"));
    dialog.setWindowTitle(QString::fromLatin1(kRolPageTitle));
    setUpPreview(dialog, QStringLiteral("rol_%1_%2.pdf").arg(qs(page.SATUL), qs(page.ROL)),
                 [&](const QString& path) {
                     // A failure to write the PDF is shown by guarded as an error over the
                     // preview, instead of leaving the dialog as an exception.
                     guarded(&dialog, [&] { saveRolPagesPdf({page}, path.toStdString()); });
                 });
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* target) { paintRolPages(*target, {page}); });
    dialog.exec();
}

bool printRolPages(const std::vector<collect::RolPage>& pages, QPrinter* printer) {
    std::unique_ptr<QPrinter> defaultPrinter;
    const bool given = printer != nullptr;
    if (!given) {
        // Without a system default printer, it returns false before making a printer.
        if (QPrinterInfo::defaultPrinter().isNull()) return false;
        defaultPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = defaultPrinter.get();
    }
    printer->setFullPage(true);
    return printer->isValid() && paintRolPages(*printer, pages) &&
           printer->printerState() != QPrinter::Error;
}

}  // namespace rarove::gui
