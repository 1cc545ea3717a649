/*
 * Lists a receipt on paper or in a preview. The first printReceipt loads the receipt by document
 * number, reports a receipt with no rows, and passes the data to the second. The second picks the
 * printer. It then either runs a preview dialog that paints the page on request and can save it as
 * a PDF, or paints straight on the printer. Any failed paint ends in the same printer error
 * message and a false result.
 */
#include "gui/collect/receipt_printer.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "app/settings.h"
#include "gui/app/message_dialog.h"
#include "gui/collect/receipt_page.h"
#include "gui/widgets/form_widgets.h"
#include "gui/widgets/print_preview.h"

namespace rarove::gui {

bool printReceipt(db::Database& db, db::CounterFile& counters, const app::Settings& settings,
                  std::int64_t idchit, QWidget* parent, QPrinter* printer) {
    collect::ReceiptData data;
    try {
        data = collect::loadReceipt(db, counters, settings, idchit);
    } catch (const collect::EmptyReceiptError& e) {
        MessageDialog::errorMessage(QString::fromLatin1(collect::kReceiptTitle),
                                    QString::fromLatin1(e.what()), parent);
        return false;
    }
    return printReceipt(data, settings.previewReceipts(), parent, printer);
}

bool printReceipt(const collect::ReceiptData& data, bool preview, QWidget* parent,
                  QPrinter* printer) {
    // Holds a printer made here when the caller gave none; a printer the caller passed in is never
    // owned or deleted.
    std::unique_ptr<QPrinter> defaultPrinter;
    const bool given = printer != nullptr;
    if (!given) {
        defaultPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = defaultPrinter.get();
    }
    // Full-page mode puts the painter's origin at the paper's corner rather than at the printable
    // area's.
    printer->setFullPage(true);

    // In the preview this stays true unless a paint fails, so closing the preview without printing
    // still counts as listed.
    bool printed = true;
    if (preview) {
        // The preview prints on the same printer when asked to.
        QPrintPreviewDialog dialog(printer, parent);
        dialog.setWindowTitle(QString::fromLatin1(collect::kReceiptTitle));
        setUpPreview(dialog,
                     QStringLiteral("chitanta_%1_%2.pdf").arg(qs(data.series), qs(data.number)),
                     [&](const QString& path) {
                         guarded(&dialog, [&] { saveReceiptPdf(data, path.toStdString()); });
                     });
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&](QPrinter* target) {
                             if (!paintReceipt(*target, data)) printed = false;
                         });
        dialog.exec();
    } else {
        // A printer made here is used only when the system has a default printer; a printer the
        // caller gave needs only to be valid.
        const bool ready =
            (given || !QPrinterInfo::defaultPrinter().isNull()) && printer->isValid();
        printed =
            ready && paintReceipt(*printer, data) && printer->printerState() != QPrinter::Error;
    }
    // The message tells the cashier to list again from the history.
    if (!printed)
        MessageDialog::errorMessage(QString::fromLatin1(collect::kReceiptTitle),
                                    QString::fromLatin1(kPrinterNotReady), parent);
    return printed;
}

}  // namespace rarove::gui
