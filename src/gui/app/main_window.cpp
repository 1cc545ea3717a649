/*
 * Builds and drives the main form: a fixed-height strip that holds either the login panel or the
 * menu row, with a status line below it. onStartClicked logs in through app::login, stores the
 * user in the shared AppState and swaps the login panel for the menu row, and onExitClicked swaps
 * them back. Modules register their openers in commands_ through setCommand, and run rechecks
 * login and role before calling one. actions_ maps each menu command to its QAction, so updateMenu
 * can enable items each time a pop-up opens. Closing the form offers an automatic backup and then
 * emits programEnding.
 */
#include "gui/app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

#include "app/accounts.h"
#include "app/data_backup.h"
#include "app/previous_year.h"
#include "app/registry.h"
#include "gui/app/backup_window.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/look.h"
#include "gui/app/message_dialog.h"
#include "gui/app/own_account_dialog.h"

namespace rarove::gui {

namespace {

// Builds the string from pointer and length, so a string_view that is not zero-terminated is read
// correctly.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The strip's colours.
const QColor kStripFrom(0x2f, 0x5f, 0x8f);
const QColor kStripTo(0x14, 0x37, 0x5a);
const QColor kStatusBack(0xe4, 0xe8, 0xee);
const QColor kStatusInk(0x33, 0x3d, 0x4a);

// Fixed pixel sizes; the form's height is strip plus status line, 78 + 22 = 100, set in the
// constructor.
constexpr int kStripHeight = 78;
constexpr int kStatusHeight = 22;
constexpr int kMenuButtonWidth = 136;
constexpr int kMenuButtonHeight = 46;

// Fields in ButtonColors order: face, pressed, hot, light, shadow.
const ButtonColors kMenuButtonColors{QColor(0xee, 0xf3, 0xf9), QColor(0xc4, 0xd5, 0xe8),
                                     QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff),
                                     QColor(0x5d, 0x74, 0x8e)};
const ButtonColors kStartColors{QColor(0x2e, 0x8b, 0x57), QColor(0x1f, 0x6b, 0x41),
                                QColor(0x3c, 0xa5, 0x6a), QColor(0x8f, 0xd4, 0xae),
                                QColor(0x12, 0x40, 0x27)};

// A separator of the pop-up menus: a disabled item made of dashes.
const QString kSeparatorText = QStringLiteral("--------------------------------");

// Changes only the WindowText role of a copy of the widget's palette, so every other role keeps
// its inherited value.
void setInk(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

// A button of the menu row. One whose function is not there, or not for this user, is
// drawn faded into the strip.
class MenuButton : public StyledButton {
public:
    using StyledButton::StyledButton;

protected:
    // Enabled buttons paint normally. Disabled ones get no bevel or hot state: the face is filled
    // at alpha 70 of 255 so the strip's gradient shows through, with a faint white frame and a
    // pale caption.
    void paintEvent(QPaintEvent* event) override {
        if (isEnabled()) {
            StyledButton::paintEvent(event);
            return;
        }
        QPainter p(this);
        QColor face = colors().face;
        face.setAlpha(70);
        p.fillRect(rect(), face);
        p.setPen(QColor(255, 255, 255, 70));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QColor(0xb4, 0xc4, 0xd6));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Bold white caption used for the login fields' labels on the dark strip.
QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    setInk(label, Qt::white);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

// buildLoginPanel and buildMenuRow create loginPanel_ and menuRow_, so they must run before those
// members are added to the strip's layout. The auto-default loop runs after every button has been
// created.
MainWindow::MainWindow(app::AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Taxe si Impozite"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* strip = new GradientBand(this);
    strip->setObjectName(QStringLiteral("Banda"));
    strip->setColors(kStripFrom, kStripTo);
    strip->setFixedHeight(kStripHeight);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(14, 0, 20, 0);
    stripLayout->setSpacing(0);
    buildLoginPanel(strip);
    buildMenuRow(strip);
    stripLayout->addWidget(loginPanel_);
    stripLayout->addWidget(menuRow_);
    stripLayout->addStretch(1);
    dateLabel_ = new QLabel(strip);
    dateLabel_->setObjectName(QStringLiteral("Data"));
    setInk(dateLabel_, Qt::white);
    QFont dateFont = dateLabel_->font();
    // The date is 2.4 times the default point size, so a 9 pt default gives 21.6 pt.
    dateFont.setPointSizeF(dateFont.pointSizeF() * 2.4);
    dateFont.setBold(true);
    dateLabel_->setFont(dateFont);
    dateLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stripLayout->addWidget(dateLabel_);
    root->addWidget(strip);

    auto* status = new QLabel(QStringLiteral("ESC - Iesire din program"), this);
    status->setObjectName(QStringLiteral("Stare"));
    status->setFixedHeight(kStatusHeight);
    status->setContentsMargins(10, 0, 10, 0);
    status->setAutoFillBackground(true);
    QPalette statusPalette = status->palette();
    statusPalette.setColor(QPalette::Window, kStatusBack);
    statusPalette.setColor(QPalette::WindowText, kStatusInk);
    status->setPalette(statusPalette);
    root->addWidget(status);

    // Only the height is fixed here; showEvent stretches the width across the screen.
    setFixedHeight(kStripHeight + kStatusHeight);

    buildMenus();
    form5_ = new OwnAccountDialog(this);

    // Enter on a focused button presses it, as Space does.
    for (auto* b : findChildren<QPushButton*>())
        if (b->window() == this) b->setAutoDefault(true);

    // The menu row appears only after a successful login, in showLoggedIn.
    menuRow_->hide();
    EditNume_->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLoginPanel(QWidget* strip) {
    loginPanel_ = new QWidget(strip);
    loginPanel_->setObjectName(QStringLiteral("PanelLogin"));
    auto* layout = new QHBoxLayout(loginPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // The name field starts filled with ADMIN, so only the password has to be typed.
    EditNume_ = new QLineEdit(QStringLiteral("ADMIN"), loginPanel_);
    EditNume_->setObjectName(QStringLiteral("EditNume"));
    EditParola_ = new QLineEdit(loginPanel_);
    EditParola_->setObjectName(QStringLiteral("EditParola"));
    // Both fields are limited to app::kAccountTextChars; the extra true is passed only for the
    // password field.
    setupUpperCaseEdit(EditNume_, static_cast<int>(app::kAccountTextChars));
    setupUpperCaseEdit(EditParola_, static_cast<int>(app::kAccountTextChars), true);
    for (QLineEdit* e : {EditNume_, EditParola_}) {
        e->setFixedWidth(190);
        e->setMinimumHeight(26);
    }

    BStart_ = new StyledButton(QStringLiteral("START"), loginPanel_);
    BStart_->setObjectName(QStringLiteral("BStart"));
    static_cast<StyledButton*>(BStart_)->setColors(kStartColors);
    BStart_->setFixedSize(96, 30);

    layout->addWidget(whiteLabel(QStringLiteral("Numele"), loginPanel_));
    layout->addWidget(EditNume_);
    layout->addSpacing(10);
    layout->addWidget(whiteLabel(QStringLiteral("Parola"), loginPanel_));
    layout->addWidget(EditParola_);
    layout->addSpacing(10);
    layout->addWidget(BStart_);

    // Enter in the name field moves to the password, and Enter in the password presses START, so a
    // login needs no mouse.
    connect(EditNume_, &QLineEdit::returnPressed, this,
            [this] { EditParola_->setFocus(Qt::TabFocusReason); });
    connect(EditParola_, &QLineEdit::returnPressed, BStart_, &QPushButton::click);
    connect(BStart_, &QPushButton::clicked, this, &MainWindow::onStartClicked);
}

// Each button is appended to menuRow_'s layout, so the call order in buildMenuRow is the
// left-to-right order. Qt::TabFocus keeps a mouse click from moving focus onto the button.
StyledButton* MainWindow::addButton(const QString& text, const QString& hint, const char* name) {
    auto* b = new MenuButton(text, menuRow_);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setColors(kMenuButtonColors);
    b->setFixedSize(kMenuButtonWidth, kMenuButtonHeight);
    b->setFocusPolicy(Qt::TabFocus);
    menuRow_->layout()->addWidget(b);
    return b;
}

// Liste and Utilitare open pop-up menus and Iesire logs out. updateMenuRow never touches these
// three, so they keep their default enabled state.
void MainWindow::buildMenuRow(QWidget* strip) {
    menuRow_ = new QWidget(strip);
    menuRow_->setObjectName(QStringLiteral("PanelMeniu"));
    auto* layout = new QHBoxLayout(menuRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    BIncasari_ =
        addButton(QStringLiteral("Incasari"),
                  QStringLiteral("Incasari taxe si impozite. Vizualizare. Adaugare."), "BIncasari");
    BRegistruCasa_ = addButton(QStringLiteral("Registru de Casa"),
                               QStringLiteral("Registrul de casa pe conturi."), "BRegistruCasa");
    BGospodarii_ = addButton(QStringLiteral("Gospodarii"),
                             QStringLiteral("Adaugare numere de ROL."), "BGospodarii");
    BListe_ = addButton(QStringLiteral("Liste si Formulare"), QStringLiteral("Diverse rapoarte."),
                        "BListe");
    BAdministrare_ = addButton(QStringLiteral("Administrare"),
                               QStringLiteral("Administrare program."), "BAdministrare");
    BUtilitare_ =
        addButton(QStringLiteral("Utilitare"), QStringLiteral("Utilitare program."), "BUtilitare");
    BIesire_ = addButton(QStringLiteral("Iesire"), QStringLiteral("Inchide programul."), "BIesire");

    connect(BIncasari_, &QPushButton::clicked, this, &MainWindow::onCollectionsClicked);
    // Incasari, Administrare and Iesire go through member slots; the other buttons either run
    // their command directly or open a pop-up.
    connect(BRegistruCasa_, &QPushButton::clicked, this, [this] { run(Command::RegistruDeCasa); });
    connect(BGospodarii_, &QPushButton::clicked, this, [this] { run(Command::Gospodarii); });
    connect(BListe_, &QPushButton::clicked, this, [this] { popup(PopupListe_, BListe_); });
    connect(BAdministrare_, &QPushButton::clicked, this, &MainWindow::onAdministrationClicked);
    connect(BUtilitare_, &QPushButton::clicked, this,
            [this] { popup(PopupUtilitare_, BUtilitare_); });
    connect(BIesire_, &QPushButton::clicked, this, &MainWindow::onExitClicked);
}

// Records the action under its command. A second item for the same command would replace the
// entry, which is why each command is added once. The lambda captures the command by value.
QAction* MainWindow::addItem(QMenu* menu, const QString& text, Command command) {
    QAction* a = menu->addAction(text);
    actions_[command] = a;
    connect(a, &QAction::triggered, this, [this, command] { run(command); });
    return a;
}

// A disabled text item rather than QMenu::addSeparator. It is not in actions_, so updateMenu never
// enables it. Its text is also matched so it never counts as a usable item.
void MainWindow::addSeparator(QMenu* menu) {
    QAction* a = menu->addAction(kSeparatorText);
    a->setEnabled(false);
}

void MainWindow::buildMenus() {
    PopupUtilitare_ = new QMenu(this);
    PopupUtilitare_->setObjectName(QStringLiteral("PopupUtilitare"));
    addItem(PopupUtilitare_, QStringLiteral("Salvare - Restaurare Baza de date"),
            Command::SalvareRestaurare);
    addItem(PopupUtilitare_, QStringLiteral("Preluare date din Reg.Agricol"),
            Command::PreluareRegAgricol);
    addSeparator(PopupUtilitare_);
    // Sub-menu entries have no command of their own; updateMenu derives their enabled state from
    // their items.
    QMenu* models = PopupUtilitare_->addMenu(QStringLiteral("Modele listare - Retusare"));
    addItem(models, QStringLiteral("Model Instiintare de plata"), Command::ModelInstiintare);
    addItem(models, QStringLiteral("Model Somatii de plata"), Command::ModelSomatie);
    addItem(models, QStringLiteral("Model Titlu executoriu"), Command::ModelTitluExecutoriu);
    addItem(models, QStringLiteral("Model Certificat Fiscal"), Command::ModelCertificatFiscal);
    addItem(models, QStringLiteral("Model Adresa de infiintare poprire"),
            Command::ModelAdresaPoprire);
    addItem(models, QStringLiteral("Model Aferent Adresa de infiintare poprire"),
            Command::ModelAferentPoprire);
    addItem(models, QStringLiteral("Model Confirmarea de primire a debitelor"),
            Command::ModelConfirmareDebite);
    addSeparator(PopupUtilitare_);
    // Added without addItem, so it is in neither actions_ nor commands_. updateMenu leaves it
    // alone, and updateUtilitiesMenu sets it afterwards.
    QAction* own = PopupUtilitare_->addAction(QStringLiteral("Contul meu"));
    own->setObjectName(QStringLiteral("ContulMeu"));
    connect(own, &QAction::triggered, this, &MainWindow::onOwnAccountClicked);
    addSeparator(PopupUtilitare_);
    addItem(PopupUtilitare_, QStringLiteral("Verificare baze"), Command::VerificareBaze);
    // The lists menu has no item of its own, so it calls updateMenu directly on aboutToShow.
    connect(PopupUtilitare_, &QMenu::aboutToShow, this, &MainWindow::updateUtilitiesMenu);

    PopupListe_ = new QMenu(this);
    PopupListe_->setObjectName(QStringLiteral("PopupListe"));
    QMenu* l = PopupListe_;
    addItem(l, QStringLiteral("Instiintari de plata"), Command::InstiintariDePlata);
    addItem(l, QStringLiteral("Somatii de plata"), Command::SomatiiDePlata);
    addItem(l, QStringLiteral("Titluri executorii"), Command::TitluriExecutorii);
    addItem(l, QStringLiteral("Certificat Fiscal"), Command::CertificatFiscal);
    QMenu* garnish = l->addMenu(QStringLiteral("Infiintare Poprire"));
    addItem(garnish, QStringLiteral("Adresa de infiintare poprire"), Command::AdresaPoprire);
    addItem(garnish, QStringLiteral("Aferent adresei de infiintare poprire"),
            Command::AferentPoprire);
    addItem(l, QStringLiteral("Confirmare de primire debite"), Command::ConfirmarePrimireDebite);
    addSeparator(l);
    QMenu* rol = l->addMenu(QStringLiteral("Registrul de ROL"));
    addItem(rol, QStringLiteral("Listare directa"), Command::RegistruRolDirect);
    addItem(rol, QStringLiteral("Export in Excel"), Command::RegistruRolExcel);
    QMenu* matricol = l->addMenu(QStringLiteral("Registrul Matricol"));
    addItem(matricol, QStringLiteral("Terenuri"), Command::MatricolTerenuri);
    addItem(matricol, QStringLiteral("Locuinte - Anexe"), Command::MatricolLocuinte);
    addItem(matricol, QStringLiteral("Mijloace de transport"), Command::MatricolTransport);
    addItem(matricol, QStringLiteral("Cumulat"), Command::MatricolCumulat);
    addSeparator(l);
    QMenu* remainders = l->addMenu(QStringLiteral("Lista cu Ramasite / Plusuri"));
    addItem(remainders, QStringLiteral("Lista cu Ramasite"), Command::ListaRamasite);
    addItem(remainders, QStringLiteral("Lista cu Plusuri"), Command::ListaPlusuri);
    addItem(l, QStringLiteral("Lista de incasat"), Command::ListaDeIncasat);
    addSeparator(l);
    QMenu* bordereaux = l->addMenu(QStringLiteral("Borderouri Debite"));
    addItem(bordereaux, QStringLiteral("Borderou detaliat"), Command::BorderouDetaliat);
    addItem(bordereaux, QStringLiteral("Centralizator Borderouri"),
            Command::CentralizatorBorderouri);
    addItem(l, QStringLiteral("Centralizator compensari"), Command::CentralizatorCompensari);
    addSeparator(l);
    addItem(l, QStringLiteral("Chitante anulate"), Command::ChitanteAnulate);
    connect(PopupListe_, &QMenu::aboutToShow, this, [this] { updateMenu(PopupListe_); });
}

// Returns nullptr for the four menu-row commands (Incasari, RegistruDeCasa, Gospodarii,
// Administrare), which never go through addItem.
QAction* MainWindow::action(Command command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// Replaces any opener already set. Only the menu row is refreshed here; the pop-ups refresh
// themselves when they open.
void MainWindow::setCommand(Command command, std::function<void()> open) {
    commands_[command] = std::move(open);
    updateMenuRow();
}

void MainWindow::setPreviousYearImport(PreviousYearImport import) {
    previousYearImport_ = std::move(import);
}

bool MainWindow::loggedIn() const {
    return state_.user.loggedIn();
}

// Only Administrare, PreluareRegAgricol and VerificareBaze depend on the role; every other command
// needs only a logged-in user.
bool MainWindow::roleAllows(Command command) const {
    switch (command) {
        case Command::Administrare:
            return app::canAdminister(state_.user.role);
        case Command::PreluareRegAgricol:
            return app::canImportAgriculturalRegister(state_.user.role);
        case Command::VerificareBaze:
            return app::canVerifyDatabase(state_.user.role);
        default:
            return loggedIn();
    }
}

// Enabled only when a module has provided the command. For example, with no Gospodarii opener set,
// that button is drawn faded and ignores clicks.
void MainWindow::updateMenuRow() {
    auto provided = [this](Command c) { return commands_.count(c) > 0; };
    BIncasari_->setEnabled(provided(Command::Incasari));
    BRegistruCasa_->setEnabled(provided(Command::RegistruDeCasa));
    BGospodarii_->setEnabled(provided(Command::Gospodarii));
    // Any other role is told off on the button, so it stays enabled for them.
    BAdministrare_->setEnabled(provided(Command::Administrare) ||
                               !roleAllows(Command::Administrare));
}

// Works recursively. For a plain item it searches actions_ linearly for the matching command, and
// items not found there keep their current state. For example, if neither RegistruRolDirect nor
// RegistruRolExcel is provided, both items are disabled, the recursive call returns false, and the
// "Registrul de ROL" entry is disabled too.
bool MainWindow::updateMenu(QMenu* menu) {
    bool any = false;
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            // A sub-menu opens only when one of its items can be used.
            a->setEnabled(updateMenu(sub));
        } else {
            for (const auto& [command, action] : actions_) {
                if (action == a) a->setEnabled(commands_.count(command) > 0 && roleAllows(command));
            }
        }
        // Separators and dash items never make a menu count as usable, even when enabled.
        if (a->isEnabled() && !a->isSeparator() && a->text() != kSeparatorText) any = true;
    }
    return any;
}

void MainWindow::updateUtilitiesMenu() {
    // The ADMIN-only items are decided each time the menu opens.
    updateMenu(PopupUtilitare_);
    // The own account is there for everybody logged in.
    for (QAction* a : PopupUtilitare_->actions())
        if (a->objectName() == QLatin1String("ContulMeu")) a->setEnabled(loggedIn());
}

// Login and role are checked again here because menu items and keyboard shortcuts reach this
// without the button checks. A command that is missing or has an empty function does nothing.
void MainWindow::run(Command command) {
    if (!loggedIn() || !roleAllows(command)) return;
    const auto it = commands_.find(command);
    if (it != commands_.end() && it->second) it->second();
}

// Opens just below the button's bottom-left corner, in screen coordinates.
void MainWindow::popup(QMenu* menu, QWidget* under) {
    menu->popup(under->mapToGlobal(QPoint(0, under->height())));
}

// Spans the available width of the form's screen at its top edge and keeps the fixed height. The
// date is refreshed on every show, as two-digit day and month and a four-digit year.
void MainWindow::showEvent(QShowEvent* event) {
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        setGeometry(area.left(), area.top(), area.width(), height());
    }
    dateLabel_->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    QWidget::showEvent(event);
}

// Escape and F12 go through close(), so closeEvent still offers the backup. QAbstractButton::click
// does nothing on a disabled button, so F1 is ignored when Incasari is not provided, while F2
// opens the lists menu through BListe_'s handler.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_F12:
            close();
            return;
        case Qt::Key_F1:
            // Only the menu row opens functions: nothing while nobody is logged in.
            if (menuRow_->isVisible()) BIncasari_->click();
            return;
        case Qt::Key_F2:
            if (menuRow_->isVisible()) BListe_->click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// The close is always accepted; declining or completing the backup does not cancel the program's
// end.
void MainWindow::closeEvent(QCloseEvent* event) {
    offerAutomaticBackup();
    event->accept();
    emit programEnding();
}

void MainWindow::offerAutomaticBackup() {
    // Only in local mode, into the automatic-backup folder when it is set and writable;
    // otherwise the program ends without a word.
    const auto folder = app::automaticBackupFolder(state_, *app::openRegistry());
    if (!folder) return;
    if (!MessageDialog::confirmationQuestion(
            QStringLiteral("Salvare Automata"),
            QStringLiteral("Doriti sa facem o copie la datele de azi?"), this))
        return;
    // Today's QDate is converted to a std::chrono::year_month_day, the form
    // app::automaticBackupPath takes; the date is read after the user says yes.
    const QDate today = QDate::currentDate();
    const std::chrono::year_month_day day{std::chrono::year{today.year()},
                                          std::chrono::month{static_cast<unsigned>(today.month())},
                                          std::chrono::day{static_cast<unsigned>(today.day())}};
    backupWithProgress(state_, app::automaticBackupPath(*folder, day), this);
}

// The first-run password is read from the registry before login, because login needs it and the
// first-run message shows it. If either call throws, the user is reset, the error is shown and the
// login panel stays up.
void MainWindow::onStartClicked() {
    app::LoginResult result;
    std::string firstPassword;
    try {
        firstPassword = app::firstRunPassword(*app::openRegistry());
        result = app::login(state_.dataFolder, EditNume_->text().toStdString(),
                            EditParola_->text().toStdString(), firstPassword);
    } catch (const std::exception& e) {
        state_.user = {};
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromStdString(e.what()),
                                    this);
        return;
    }
    // The name field is rewritten with the tidied name even when the login fails.
    EditNume_->setText(QString::fromStdString(result.tidiedName));
    state_.user = result.user;
    // The first-run notice and any upgrade error are shown before the result is checked, so both
    // appear even when the login fails.
    if (result.firstRun)
        MessageDialog::informationMessage(
            qs(app::kFirstRunTitle), QString::fromStdString(app::firstRunMessage(firstPassword)),
            this);
    if (!result.upgradeError.empty())
        MessageDialog::errorMessage(qs(app::kApplicationTitle),
                                    QString::fromStdString(result.upgradeError), this);
    if (!result.ok) return;  // a wrong name or password is not told
    // A completed previous-year import ends the program instead of showing the menu row.
    if (offerPreviousYearImport()) return;
    showLoggedIn();
}

// Returns true only when the import actually ran. Then the form is hidden rather than closed, so
// closeEvent and its backup offer are skipped before programEnding is emitted.
bool MainWindow::offerPreviousYearImport() {
    if (!previousYearImport_) return false;
    const auto previous = app::openPreviousEditionRegistry();
    const auto folder = app::previousYearImportOffer(state_, *previous);
    if (!folder) return false;
    const QString title = QString::fromStdString(app::previousYearImportTitle());
    if (!MessageDialog::confirmationQuestion(
            title, QString::fromStdString(app::previousYearImportQuestion()), this))
        return false;
    if (!previousYearImport_(*folder)) return false;
    MessageDialog::informationMessage(title, qs(app::kPreviousYearImportDone), this);
    // The program starts again on the imported data.
    hide();
    emit programEnding();
    return true;
}

// A disabled widget cannot take focus. When Incasari is not provided, the form itself takes focus
// so that Escape and the F keys still reach keyPressEvent.
void MainWindow::showLoggedIn() {
    loginPanel_->hide();
    menuRow_->show();
    updateMenuRow();
    setWindowTitle(qs(app::kVersionTitle) + QStringLiteral("  >> ") +
                   QString::fromStdString(state_.user.name));
    BIncasari_->setFocus(Qt::OtherFocusReason);
    if (!BIncasari_->hasFocus()) setFocus(Qt::OtherFocusReason);
}

void MainWindow::onCollectionsClicked() {
    run(Command::Incasari);
}

// Roles without administration see a complaint anchored to the button, which is why updateMenuRow
// leaves it enabled for them. run checks the role once more.
void MainWindow::onAdministrationClicked() {
    if (!app::canAdminister(state_.user.role)) {
        complain(qs(app::kNoAdministrationComplaint), BAdministrare_);
        return;
    }
    run(Command::Administrare);
}

// Logs out by resetting only the role; the name stays in its field. The password is cleared and
// focused so the next login needs only the password.
void MainWindow::onExitClicked() {
    setWindowTitle(qs(app::kVersionTitle));
    menuRow_->hide();
    loginPanel_->show();
    EditParola_->clear();
    state_.user.role = app::Role::Necunoscut;
    EditParola_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::onOwnAccountClicked() {
    if (!loggedIn()) return;
    // form5_ is created once in the constructor and reused for each edit.
    form5_->editAccount(state_.dataFolder, state_.user);
}

}  // namespace rarove::gui
