// "Taxe si Impozite": the main form, a strip across the top of the screen. Until
// somebody logs in it shows the login panel; after login, the row of menu buttons and
// the two pop-up menus from which every other function is opened. Closing it ends the
// program.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>

#include "app/app_state.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace rarove::gui {

class StyledButton;
class OwnAccountDialog;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Everything the menu row and the two menus open. "Contul meu", "Iesire" and the two
    // menu buttons are the form's own; the others are provided by the modules that
    // implement them (setCommand) and stay disabled until then.
    enum class Command {
        // Menu row
        Incasari,
        RegistruDeCasa,
        Gospodarii,
        Administrare,
        // "Utilitare"
        SalvareRestaurare,
        PreluareRegAgricol,
        ModelInstiintare,
        ModelSomatie,
        ModelTitluExecutoriu,
        ModelCertificatFiscal,
        ModelAdresaPoprire,
        ModelAferentPoprire,
        ModelConfirmareDebite,
        VerificareBaze,
        // "Liste si Formulare"
        InstiintariDePlata,
        SomatiiDePlata,
        TitluriExecutorii,
        CertificatFiscal,
        AdresaPoprire,
        AferentPoprire,
        ConfirmarePrimireDebite,
        RegistruRolDirect,
        RegistruRolExcel,
        MatricolTerenuri,
        MatricolLocuinte,
        MatricolTransport,
        MatricolCumulat,
        ListaRamasite,
        ListaPlusuri,
        ListaDeIncasat,
        BorderouDetaliat,
        CentralizatorBorderouri,
        CentralizatorCompensari,
        ChitanteAnulate,
    };

    // The import of the previous year: opens the selection form for that data folder and,
    // when the user confirms there, runs the import. Returns true when it ran.
    using PreviousYearImport = std::function<bool(const std::filesystem::path& dataFolder)>;

    explicit MainWindow(app::AppState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Makes a command usable: its button or menu item opens `open`. Role checks of the
    // menu row and the menus still apply.
    void setCommand(Command command, std::function<void()> open);
    // Offers the import of the previous year at login when the conditions hold; not
    // offered while none is set.
    void setPreviousYearImport(PreviousYearImport import);

    bool loggedIn() const;
    QMenu* utilitiesMenu() const { return PopupUtilitare_; }
    QMenu* listsMenu() const { return PopupListe_; }
    QAction* action(Command command) const;

signals:
    // The main form was closed: the program ends.
    void programEnding();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLoginPanel(QWidget* strip);
    void buildMenuRow(QWidget* strip);
    void buildMenus();
    QAction* addItem(QMenu* menu, const QString& text, Command command);
    void addSeparator(QMenu* menu);
    StyledButton* addButton(const QString& text, const QString& hint, const char* name);
    void updateMenuRow();
    void updateUtilitiesMenu();
    // Enables the items of `menu` and its sub-menus; true when any item is enabled.
    bool updateMenu(QMenu* menu);
    bool roleAllows(Command command) const;
    void run(Command command);
    void popup(QMenu* menu, QWidget* under);
    bool offerPreviousYearImport();
    void showLoggedIn();

    void onStartClicked();
    void onCollectionsClicked();
    void onAdministrationClicked();
    void onExitClicked();
    void onOwnAccountClicked();
    // The automatic backup offered when the program ends.
    void offerAutomaticBackup();

    app::AppState& state_;
    std::map<Command, std::function<void()>> commands_;
    std::map<Command, QAction*> actions_;
    PreviousYearImport previousYearImport_;

    QLabel* dateLabel_;
    QWidget* loginPanel_;
    QLineEdit* EditNume_;
    QLineEdit* EditParola_;
    QPushButton* BStart_;
    QWidget* menuRow_;
    StyledButton* BIncasari_;
    StyledButton* BRegistruCasa_;
    StyledButton* BGospodarii_;
    StyledButton* BListe_;
    StyledButton* BAdministrare_;
    StyledButton* BUtilitare_;
    StyledButton* BIesire_;
    QMenu* PopupUtilitare_;
    QMenu* PopupListe_;
    OwnAccountDialog* form5_;
};

}  // namespace rarove::gui
