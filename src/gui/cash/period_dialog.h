// "Alegeti perioada": the period of a listing, from "Incepand cu data" to "terminand cu
// data". "Am ales" checks the period (a start after the end is complained about at the
// start date) and closes the dialog; the box "Inclusiv platile prin virament" is there for
// the listings that offer transfers and hidden otherwise.
#pragma once

#include <QDate>
#include <utility>

#include "cash/cash_register.h"
#include "gui/widgets/form_widgets.h"

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace rarove::gui {

class PeriodDialog : public FormDialog {
    Q_OBJECT
public:
    explicit PeriodDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with both dates on `day`; the transfers box is shown when
    // `withTransfers`. Returns true on "Am ales" with a valid period.
    bool run(cash::Date day, bool withTransfers = false);

    cash::Date from() const;
    cash::Date to() const;
    bool includeTransfers() const;

    QDateEdit* fromEdit() const { return IncepandCu_; }
    QDateEdit* toEdit() const { return TerminandCu_; }
    QCheckBox* transfersBox() const { return Virament_; }
    QPushButton* chooseButton() const { return AmAles_; }

private:
    void onChooseClicked();

    QDateEdit* IncepandCu_;   // "Incepand cu data"
    QDateEdit* TerminandCu_;  // "terminand cu data"
    QCheckBox* Virament_;     // "Inclusiv platile prin virament"
    QPushButton* AmAles_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
