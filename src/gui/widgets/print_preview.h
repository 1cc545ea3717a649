// The print previews of the program: a window as large as the screen of the main strip, the
// page shown at its width, and a "Salveaza PDF" button beside printing.
#pragma once

#include <QString>
#include <functional>

class QPrintPreviewDialog;

namespace rarove::gui {

// The text of the preview's PDF button.
inline const QString kSavePdfText = QStringLiteral("Salveaza PDF");

// Sets `dialog` up as above. `savePdf`, when given, writes the document to the path chosen
// in the file dialog that the PDF button opens (proposed: `proposedName`).
void setUpPreview(QPrintPreviewDialog& dialog, const QString& proposedName,
                  std::function<void(const QString& path)> savePdf);

}  // namespace rarove::gui
