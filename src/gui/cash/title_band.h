// The title band at the top of the classification-code windows, in the colours of the
// program's confirmation look.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace rarove::gui {

class GradientBand;

// A band with `text` in bold white; `label` receives the text's label when given.
GradientBand* titleBand(QWidget* parent, const QString& text, QLabel** label = nullptr);

}  // namespace rarove::gui
