// "Rapoarte": the selection of payment notices, summonses and enforcement titles. Under
// the kind's heading it asks for a village, a roll-number range, the calculation date and
// the first registration number with its date; "Raporteaza" checks the selection
// (docs/notices.h) and accepts it. The dialog is kept between runs: the fields keep the
// values last used, both dates start at the day the program started.
#pragma once

#include <QDate>
#include <string>
#include <vector>

#include "docs/notices.h"
#include "gui/widgets/form_widgets.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace rarove::gui {

class NoticeSelectionDialog : public FormDialog {
    Q_OBJECT
public:
    // `today`: the day the program started, the dates' first value.
    explicit NoticeSelectionDialog(const QDate& today, QWidget* parent = nullptr);

    // Offers `villages` in "Localitatea" (the village chosen last when still offered,
    // else the first) and shows the dialog modally under the heading of `kind`. True
    // only on "Raporteaza", selection() then holds the checked choice; "Renunt" and
    // Escape give false.
    bool run(docs::NoticeKind kind, const std::vector<std::string>& villages);

    const docs::NoticeSelection& selection() const { return selection_; }

    QLabel* heading() const { return Titlu_; }
    QComboBox* village() const { return Village_; }
    QLineEdit* fromRol() const { return FromRol_; }
    QLineEdit* toRol() const { return ToRol_; }
    QDateEdit* date() const { return CalcDate_; }
    QLineEdit* firstNumber() const { return FirstNumber_; }
    QDateEdit* registrationDate() const { return RegDate_; }
    QPushButton* reportButton() const { return Raporteaza_; }

private:
    void onReportClicked();

    docs::NoticeSelection selection_;

    QLabel* Titlu_;
    QComboBox* Village_;      // "Localitatea"
    QLineEdit* FromRol_;      // "incepand cu numarul de ROL"
    QLineEdit* ToRol_;        // "pana la numarul de ROL"
    QDateEdit* CalcDate_;     // "Situatia se va calcula la data de"
    QLineEdit* FirstNumber_;  // "incepand cu nr."
    QDateEdit* RegDate_;      // "din data"
    QPushButton* Raporteaza_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
