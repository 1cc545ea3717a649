// "Administrator program": the administrator's form. A list on the left
// picks a page: general data with the users and the two folders, the zones with the localities,
// then the rate pages generated from the settings catalogue. The form edits the
// program's settings store; "Salveaza si inchide" stores them with the users, and
// closing the form in any way reads the stored settings back, so unsaved edits vanish.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/administration.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace rarove::app {
struct AppState;
class Settings;
class Registry;
struct SettingDef;
}  // namespace rarove::app

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

class LocalityDialog;
class UserDialog;

class AdministrationWindow : public QDialog {
    Q_OBJECT
public:
    // Asks for a folder under the given dialog title; none when the user cancelled.
    using FolderChooser = std::function<std::optional<std::filesystem::path>(const QString& title)>;

    AdministrationWindow(app::AppState& state, app::Settings& settings, app::Registry& registry,
                         QWidget* parent = nullptr);
    ~AdministrationWindow() override;

    // Open administration: the localities and users of the data folder, then the form
    // shown modally (`ADMIN` only). Returns when it closes.
    void open(db::Database& db);
    // The same without waiting: the form is shown and open() work is done; the form is
    // closed by its buttons or Escape. For tests and screenshots.
    void openModeless(db::Database& db);

    // "Coduri clasificare" runs this; the button is disabled while none is set.
    void setClassificationCodesHook(std::function<void()> hook);
    // How a folder is chosen; the default asks with the platform's folder dialog.
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }
    // What ends the program after the shared folder changed; the default quits the
    // application.
    void setProgramEnd(std::function<void()> end) { endProgram_ = std::move(end); }

    // Pages in the order of the list; the heading row has none.
    QListWidget* pageList() const { return Pagini_; }
    QStackedWidget* pages() const { return Pages_; }
    // The edit of a setting (numeric or text); null for a drop-down or an unknown name.
    QLineEdit* settingEdit(std::string_view form, std::string_view name) const;
    QComboBox* settingCombo(std::string_view name) const;
    // "Modele de listare": the templates of the printouts, opened for editing.
    QMenu* templatesMenu() const { return Modele_menu_; }
    QTableView* usersGrid() const { return users_; }
    QTableView* localitiesGrid() const { return localitiesView_; }
    LocalityDialog* localityDialog() const { return AddZona_; }
    UserDialog* userDialog() const { return AddUser_; }
    app::Administration* administration() const { return admin_.get(); }

public slots:
    void done(int result) override;

private:
    struct Field {
        const app::SettingDef* def;
        QLineEdit* edit = nullptr;
        QComboBox* combo = nullptr;
    };

    bool prepare(db::Database& db);
    void buildPages();
    QWidget* generalPage();
    QWidget* zonesPage();
    QWidget* extraUrbanPage();
    QWidget* buildingsPage(const char* page, const char* first, const char* second,
                           std::vector<const char*> extras);
    QWidget* urbanPage();
    QWidget* vehiclesPage();
    QWidget* listPage(const char* page, const QString& heading);
    QWidget* heavyPage(const char* page, const char* form, const char* prefix,
                       const std::vector<const char*>& rows, const QString& heading);
    QWidget* waterPage();
    // Catalogue fields of the page not placed by its layout, in a plain list.
    void addRemaining(const char* page, QGridLayout* grid, int& row);
    QWidget* fieldOf(std::string_view form, std::string_view name);
    QLineEdit* makeEdit(const app::SettingDef& def, QWidget* parent);

    void fillFromSettings();
    void storeIntoSettings();
    void refreshUsers(std::optional<std::size_t> current);
    void refreshLocalities(std::optional<std::size_t> current);
    std::optional<std::size_t> currentRow(QTableView* view) const;
    void showMessage(const app::AdminMessage& message);

    void onPagesClicked();
    void onAddUserClicked();
    void onModifyUserClicked();
    void onDeleteUserClicked();
    void onAddLocalityClicked();
    void onModifyLocalityClicked();
    void onDeleteLocalityClicked();
    void onChooseServerClicked();
    void onClearServerClicked();
    void onChooseBackupFolderClicked();
    void onClearBackupFolderClicked();
    void onExplanationsClicked();
    void onTemplateChosen(std::string_view file);
    void onSaveAndCloseClicked();

    app::AppState& state_;
    app::Settings& settings_;
    app::Registry& registry_;
    db::Database* db_ = nullptr;
    std::unique_ptr<db::CounterFile> counters_;
    std::unique_ptr<app::Administration> admin_;
    std::vector<Field> fields_;
    std::function<void()> classificationCodes_;
    FolderChooser chooseFolder_;
    std::function<void()> endProgram_;

    QListWidget* Pagini_;
    QStackedWidget* Pages_;
    QTableView* users_;
    QStandardItemModel* usersModel_;
    QTableView* localitiesView_;
    QStandardItemModel* localitiesModel_;
    QCheckBox* PreviewL_;  // "Arata chitanta inainte de listare"
    QCheckBox* Bonif50_;   // "Acorda bonificatie pentru sume sub 50 ron"
    QLabel* CaleServer_;
    QLabel* CaleSalvari_;
    QPushButton* Clasificare_;
    QPushButton* Modele_;
    QMenu* Modele_menu_;
    QPushButton* Salveaza_;
    QPushButton* Renunt_;
    LocalityDialog* AddZona_;
    UserDialog* AddUser_;
};

}  // namespace rarove::gui
