/*
 * Sizes a print preview to the available area of the screen chosen by screenFor and switches it to
 * fit-width. When a save function is given, it adds a toolbar action that asks for a PDF path,
 * proposed in the home folder, and passes the path on.
 */
#include "gui/widgets/print_preview.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QToolBar>

#include "gui/widgets/fit_to_screen.h"

namespace rarove::gui {

void setUpPreview(QPrintPreviewDialog& dialog, const QString& proposedName,
                  std::function<void(const QString& path)> savePdf) {
    if (QScreen* screen = screenFor(&dialog)) dialog.resize(screen->availableGeometry().size());
    // This uses the preview's own action found by this name; if none is found, the zoom stays as
    // it was.
    if (auto* fitWidth = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    if (!savePdf) return;
    if (auto* tools = dialog.findChild<QToolBar*>()) {
        tools->addSeparator();
        QAction* save = tools->addAction(kSavePdfText);
        save->setObjectName(QStringLiteral("SavePdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [&dialog, proposedName, savePdf] {
            const QString path = QFileDialog::getSaveFileName(&dialog, kSavePdfText,
                                                              QDir::home().filePath(proposedName),
                                                              QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty()) savePdf(path);
        });
    }
}

}  // namespace rarove::gui
