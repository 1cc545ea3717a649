// The two small dialogs of the administration form: TAddZonaF ("Constante de calcul"),
// a locality with its zone and rank, and TFAddUser ("Utilizatori"), a user account with
// its receipt series. Each gathers the fields, hands them to the administration service
// on "Memoreaza" and shows the service's complaint as a balloon; the dialog closes only
// when the service has taken the input.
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

class TAddZonaF : public QDialog {
    Q_OBJECT
public:
    // Takes the fields; returns the complaint, empty when stored.
    using Store = std::function<app::EditOutcome(const std::string& name, const std::string& zone,
                                                 const std::string& rank)>;

    explicit TAddZonaF(QWidget* parent = nullptr);

    // "Adaugare zona" (empty locality) or "Modificare zona" (the row's values). Returns
    // true when "Memoreaza" stored the locality.
    bool edit(const QString& title, const app::Locality& start, const Store& store);

    QLineEdit* locality() const { return Localitate_; }

private:
    void MemoreazaClick();

    QLabel* title_;
    QLineEdit* Localitate_;  // "Localitatea"
    QComboBox* Zona_;        // "Zona"
    QComboBox* Rang_;        // "Rangul"
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
    Store store_;
};

class TFAddUser : public QDialog {
    Q_OBJECT
public:
    using Store = std::function<app::EditOutcome(const app::UserInput&)>;

    explicit TFAddUser(QWidget* parent = nullptr);

    // "Adaugare Utilizator" (new user; name editable) or "Modificare utilizator" (the
    // name read-only). Returns true when "Memoreaza" stored the user.
    bool edit(const QString& title, const app::UserInput& start, bool nameReadOnly,
              const Store& store);

private:
    void MemoreazaClick();

    QLabel* title_;
    QLineEdit* Nume_;   // "Nume utilizator"
    QComboBox* Rang_;   // "Rang"
    QLineEdit* Legit_;  // "Legitimatia"
    QLineEdit* Seria_;  // "Seria"
    QLineEdit* Numar_;  // "De la nr."
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
    Store store_;
};

}  // namespace rarove::gui
