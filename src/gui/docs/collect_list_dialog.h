// "Lista de incasat": what the list to collect includes. Under "Alegeti ce includem in
// lista" it asks for a village (" * indiferent *" first and chosen), the date of the
// amounts ("la data de", today at first), "Include si plusurile" and "Include si
// gospodariile fara debite"; "Arata Lista" refuses a missing village ("Nu ati ales
// satul!") and a date before today ("Data aleasa nu poate fi din trecut!").
#pragma once

#include <QDate>
#include <string>
#include <vector>

#include "docs/roll_lists.h"
#include "gui/widgets/form_widgets.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace rarove::gui {

class CollectListDialog : public FormDialog {
    Q_OBJECT
public:
    // `today`: the first value of the date and the earliest date accepted.
    explicit CollectListDialog(const QDate& today, QWidget* parent = nullptr);

    // Offers " * indiferent *" and `villages` and shows the dialog modally. True only on
    // "Arata Lista": request() then holds the choice.
    bool run(const std::vector<std::string>& villages);

    const docs::CollectListRequest& request() const { return request_; }

    QComboBox* village() const { return Village_; }
    QDateEdit* date() const { return Date_; }
    QCheckBox* withCredits() const { return Plusuri_; }
    QCheckBox* withoutDebts() const { return FaraDebite_; }
    QPushButton* showButton() const { return ArataLista_; }

private:
    void onShowClicked();

    QDate today_;
    docs::CollectListRequest request_;

    QComboBox* Village_;     // "Localitatea"
    QDateEdit* Date_;        // "la data de"
    QCheckBox* Plusuri_;     // "Include si plusurile"
    QCheckBox* FaraDebite_;  // "Include si gospodariile fara debite"
    QPushButton* ArataLista_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
