// "Constante de calcul": a locality of the administration with its zone and rank. The
// dialog gathers the fields, hands them to the administration service on "Memoreaza" and
// shows the service's complaint as a balloon; it closes only when the service took them.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/administration.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rarove::gui {

class LocalityDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the fields; returns the complaint, empty when stored.
    using Store = std::function<app::EditOutcome(const std::string& name, const std::string& zone,
                                                 const std::string& rank)>;

    explicit LocalityDialog(QWidget* parent = nullptr);

    // "Adaugare zona" (empty locality) or "Modificare zona" (the row's values). Returns
    // true when "Memoreaza" stored the locality.
    bool edit(const QString& title, const app::Locality& start, const Store& store);

    QLineEdit* locality() const { return Localitate_; }

private:
    void onSaveClicked();

    QLabel* title_;
    QLineEdit* Localitate_;  // "Localitatea"
    QComboBox* Zona_;        // "Zona"
    QComboBox* Rang_;        // "Rangul"
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
    Store store_;
};

}  // namespace rarove::gui
