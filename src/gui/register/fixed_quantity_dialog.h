// "Alte taxe" and the other fixed-fee questions of the household register: the fixed-fee dialog. It
// asks for one fee of a list and a whole number for it; what the caller does with them depends on
// the mode. Quantity mode ("Alte taxe" / "Stabilire cantitate"): one of page 7's fees and the
// quantity every household of a village gets for it.
#pragma once

#include <QString>
#include <QStringList>

#include "gui/widgets/form_widgets.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace rarove::gui {

class FixedQuantityDialog : public FormDialog {
    Q_OBJECT
public:
    explicit FixedQuantityDialog(QWidget* parent = nullptr);

    // Quantity mode: page 7's fees with the first one chosen and the box "cantitatea" at 0.
    // True only when closed through "Adauga".
    bool runQuantity();
    // Tax mode ("Adauga taxa la toti" / "Definire taxa"): the fee "Taxa" of `fees`, the first
    // chosen, and its "Valoare" at 0. True only when closed through "Adauga".
    bool runTax(const QStringList& fees);

    // The chosen fee: its position in the list (0 for the first) and its text.
    int feeIndex() const;
    QString fee() const;
    // The whole number typed, without leading zeros ("0" for an empty box).
    QString amount() const;

private:
    // What a mode shows; the boxes and buttons are the same in every mode.
    struct Mode {
        QString caption;
        QString header;
        QString feeLabel;  // empty: the fee list stands without a caption
        QStringList fees;
        QString amountLabel;
    };
    bool run(const Mode& mode);

    QLabel* Titlu_;
    QLabel* TaxaLabel_;
    QComboBox* Taxa_;
    QLabel* ValoareLabel_;
    NumericEdit* Valoare_;
    QPushButton* Adauga_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
