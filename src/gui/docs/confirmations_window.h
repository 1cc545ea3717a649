// "Confirmare Debite": the register of debit confirmations. A banded grid of Confirm.dbf,
// positioned on the last row; the search "Cautare dupa" by roll number and name; adding a
// confirmation through the household chooser in confirmation mode ("Adaugare Confirmare de
// primire debit", with its panel of fields and the number dialog "Stabileste numarul
// Confirmarii"), deleting the last one and printing the current one. Every check and write
// is the core's (docs/confirmations.h).
#pragma once

#include <QDate>
#include <filesystem>
#include <vector>

#include "docs/confirmations.h"
#include "gui/widgets/form_widgets.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace rarove::app {
class Settings;
}
namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

class HouseholdChooserDialog;

// "Stabileste numarul Confirmarii": the next confirmation number, set by hand.
class ConfirmationNumberDialog : public FormDialog {
    Q_OBJECT
public:
    explicit ConfirmationNumberDialog(db::CounterFile& counters, QWidget* parent = nullptr);
    // Preset to the counter; true when "&Memoreaza" set it.
    bool run();
    QLineEdit* number() const { return Numar_; }

private:
    void onSaveClicked();
    db::CounterFile& counters_;
    NumericEdit* Numar_;
    QPushButton* Memoreaza_;
};

// The chooser's panel in confirmation mode. Its dates and bordereau number stay as last
// used within a run.
class ConfirmationPanel : public QWidget {
    Q_OBJECT
public:
    ConfirmationPanel(db::CounterFile& counters, QWidget* parent = nullptr);
    // Before each use: the number from the counter, the address number and the amount "0",
    // the sender texts empty, the code items (the first chosen).
    void prepare(const std::vector<std::string>& codeItems);
    // The fields with the chooser's village and holder.
    docs::ConfirmationInput input(const std::string& village, const std::string& holder) const;
    QLineEdit* amount() const { return Suma_; }

private:
    db::CounterFile& counters_;
    QLabel* Numar_;
    QDateEdit* Data_;
    NumericEdit* Borderou_;
    QDateEdit* BorderouData_;
    NumericEdit* Adresa_;
    QDateEdit* AdresaData_;
    QComboBox* Cod_;
    QLineEdit* Nume_;
    QLineEdit* Localitate_;
    QLineEdit* AdresaDest_;
    NumericEdit* Suma_;
    ConfirmationNumberDialog* ConFRSet_;
};

class ConfirmationsWindow : public FormDialog {
    Q_OBJECT
public:
    ConfirmationsWindow(const app::Settings& settings, db::Database& db, db::CounterFile& counters,
                        std::filesystem::path outputFolder, QWidget* parent = nullptr);

    // The search cleared, the grid on the last row; then shown modally.
    int exec() override;
    // Everything exec() does before showing the window.
    void prepare();

    QTableWidget* grid() const { return Grid_; }
    const std::vector<docs::ConfirmationRow>& rows() const { return rows_; }
    HouseholdChooserDialog* chooser() const { return AlegeROLF_; }

private:
    void reload(std::optional<std::int64_t> positionOn);
    void onSearchChanged();
    void onAddClicked();
    void onDeleteClicked();
    void onPrintClicked();

    const app::Settings& settings_;
    db::Database& db_;
    db::CounterFile& counters_;
    std::filesystem::path outputFolder_;
    std::vector<docs::ConfirmationRow> rows_;
    // A search change arriving while the grid is filtered is run once more afterwards.
    bool filtering_ = false;
    bool pendingSearch_ = false;

    QTableWidget* Grid_;
    QLineEdit* ROL_;
    QLineEdit* Nume_;
    QPushButton* Adauga_;
    QPushButton* Sterge_;
    QPushButton* Listeaza_;
    QPushButton* Inchide_;
    HouseholdChooserDialog* AlegeROLF_;
    ConfirmationPanel* Panel_;
};

}  // namespace rarove::gui
