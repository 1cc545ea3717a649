/*
 * Offers two actions on the local data: writing it to an archive file and restoring the data
 * folder from one. Each asks for a path through chooser_, which is the file dialog of
 * askArchivePath by default. The long work then runs inside a ProgressScope whose bar followOn
 * keeps up to date. Any exception is kept as text and shown only after the progress window has
 * closed. backupWithProgress runs a finished callback before its message; the form uses it to
 * close itself, and messageOwner then places the message over the parent. A successful restore
 * ends with programEnd_.
 */
#include "gui/app/backup_window.h"

#include <QDate>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

#include "app/accounts.h"
#include "app/data_backup.h"
#include "db/backup.h"
#include "gui/app/look.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"

namespace rarove::gui {

namespace {

namespace fs = std::filesystem;

// Uses the view's explicit size, so the text needs no terminating null and may contain embedded
// nulls.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Converts through UTF-16 rather than the local 8-bit encoding, so non-ASCII characters in the
// chosen path are kept.
fs::path pathOf(const QString& text) {
    return fs::path(text.toStdU16String());
}

const QString kInformationTitle = QStringLiteral("Informatie");
const QString kStatusText = QStringLiteral("ESC - Iesire");

// Keeps the progress window's bar on the files done so far.
db::BackupProgress followOn(ProgressWindow& progress) {
    // The file name argument is ignored. The total is applied before done, so each position is
    // measured against the current total.
    return [&progress](std::size_t done, std::size_t total, const std::string&) {
        progress.setMaximum(static_cast<int>(total));
        progress.setPosition(static_cast<int>(done));
    };
}

// Where a message goes once `form` may have closed: over the form while it is shown, else
// over the window it belongs to.
QWidget* messageOwner(QWidget* form) {
    // No form means no owner. A hidden form, for example one already accepted, hands the message
    // to its parent, which may itself be null.
    if (!form) return nullptr;
    return form->isVisible() ? form : form->parentWidget();
}

}  // namespace

// Returns true only when backupLocalData threw nothing. The progress scope sits in its own block
// so the progress window is destroyed before finished runs and before either message appears.
bool backupWithProgress(const app::AppState& state, const fs::path& archive, QWidget* owner,
                        const std::function<void()>& finished) {
    QString error;
    {
        ProgressScope progress(owner, QStringLiteral("Salvez datele actuale..."), 0);
        try {
            app::backupLocalData(state, archive, followOn(progress.progressWindow()));
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
    }
    // Runs on both success and failure, always before the message. The form passes accept() here,
    // which hides it, so messageOwner picks the parent.
    if (finished) finished();
    if (!error.isEmpty()) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), error, messageOwner(owner));
        return false;
    }
    MessageDialog::informationMessage(
        kInformationTitle, QStringLiteral("Salvare incheiata cu succes !"), messageOwner(owner));
    return true;
}

BackupWindow::BackupWindow(app::AppState& state, QWidget* parent)
    : QDialog(parent), state_(state), chooser_(&BackupWindow::askArchivePath) {
    setObjectName(QStringLiteral("TForm21"));
    setWindowTitle(QStringLiteral("Salvare - Restaurare"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* head = new GradientBand(this);
    head->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    head->setFixedHeight(38);
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(14, 0, 14, 0);
    auto* headTitle = new QLabel(windowTitle(), head);
    QFont headFont = headTitle->font();
    headFont.setBold(true);
    headFont.setPointSizeF(headFont.pointSizeF() * 1.15);
    headTitle->setFont(headFont);
    QPalette headPalette = headTitle->palette();
    headPalette.setColor(QPalette::WindowText, Qt::white);
    headTitle->setPalette(headPalette);
    headLayout->addWidget(headTitle);
    root->addWidget(head);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 20, 24, 20);
    body->setSpacing(12);
    Button1_ = new QPushButton(QStringLiteral("Salveaza baza de date"), this);
    Button1_->setObjectName(QStringLiteral("Button1"));
    Button2_ = new QPushButton(QStringLiteral("Restaureaza baza de date"), this);
    Button2_->setObjectName(QStringLiteral("Button2"));
    Button1_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Button2_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    for (QPushButton* b : {Button1_, Button2_}) {
        b->setMinimumSize(280, 44);
        b->setIconSize(QSize(22, 22));
        b->setAutoDefault(true);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        body->addWidget(b);
    }
    root->addLayout(body);

    Stare_ = new QLabel(kStatusText, this);
    Stare_->setObjectName(QStringLiteral("Stare"));
    Stare_->setFixedHeight(22);
    Stare_->setContentsMargins(10, 0, 10, 0);
    Stare_->setAutoFillBackground(true);
    QPalette statusPalette = Stare_->palette();
    statusPalette.setColor(QPalette::Window, QColor(0xe4, 0xe8, 0xee));
    statusPalette.setColor(QPalette::WindowText, QColor(0x33, 0x3d, 0x4a));
    Stare_->setPalette(statusPalette);
    root->addWidget(Stare_);
    // Taken after every widget is added, so the fixed size covers the finished layout; the form
    // cannot be resized.
    setFixedSize(sizeHint());

    connect(Button1_, &QPushButton::clicked, this, &BackupWindow::onBackupClicked);
    connect(Button2_, &QPushButton::clicked, this, &BackupWindow::onRestoreClicked);
}

// Returns an empty string when the dialog is cancelled, and callers treat that as no choice. Save
// mode proposes a file name, open mode does not.
QString BackupWindow::askArchivePath(QWidget* parent, PathDialog dialog) {
    const bool save = dialog == PathDialog::Save;
    QFileDialog d(parent, save ? QStringLiteral("Unde salvam arhiva ?")
                               : QStringLiteral("Indicati salvarea precedenta Taxa si Impozite "
                                                "2010"));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::AnyFile);
    // Replacing an archive is asked by the form itself.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    d.setNameFilter(QStringLiteral("Arhiva taxe si impozite 2010 (*.v10)"));
    // setDefaultSuffix expects the suffix without its leading dot, so the first character of the
    // extension constant is dropped.
    d.setDefaultSuffix(qs(app::kBackupExtension).mid(1));
    if (save) {
        // The name the automatic backup would take today in the folder shown.
        const QDate today = QDate::currentDate();
        // Rebuilds today's QDate as a chrono date, because automaticBackupPath takes a
        // year_month_day.
        const std::chrono::year_month_day day{
            std::chrono::year(today.year()),
            std::chrono::month(static_cast<unsigned>(today.month())),
            std::chrono::day(static_cast<unsigned>(today.day()))};
        // Only the file name of the generated path is preselected, so the user can still move to
        // another folder.
        const fs::path folder = pathOf(d.directory().absolutePath());
        d.selectFile(
            QString::fromStdString(app::automaticBackupPath(folder, day).filename().string()));
    }
    if (d.exec() != QDialog::Accepted) return {};
    // value(0) yields an empty string if the list is empty, which again reads as a cancel.
    return d.selectedFiles().value(0);
}

void BackupWindow::showEvent(QShowEvent* event) {
    // Restoring is for ADMIN, decided each time the form opens.
    Button2_->setEnabled(app::canRestoreBackup(state_.user.role));
    Button1_->setFocus(Qt::OtherFocusReason);
    // Centred on the screen: the main form is only a strip at its top.
    QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (s) move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void BackupWindow::onBackupClicked() {
    const QString chosen = chooser_(this, PathDialog::Save);
    // An empty choice means the dialog was cancelled.
    if (chosen.isEmpty()) return;
    const fs::path archive = pathOf(chosen);
    // With the error_code overload, exists does not throw. A failed check reads as "not there", so
    // no replacement question is asked.
    std::error_code ec;
    // The archive is written beside and replaces the old one only once complete, so an
    // old archive survives a failed backup.
    if (fs::exists(archive, ec) &&
        !MessageDialog::warningQuestion(
            QStringLiteral("Atentionare"),
            QStringLiteral("Vreti sa inlocuiti salvarea %1?").arg(chosen), this))
        return;
    // The result is ignored: accept() closes the form whether or not the backup succeeded.
    backupWithProgress(state_, archive, this, [this] { accept(); });
}

void BackupWindow::onRestoreClicked() {
    // Checks the role in the slot itself, not only through the button's enabled state set in
    // showEvent.
    if (!app::canRestoreBackup(state_.user.role)) return;
    const QString question =
        QString(QChar(1)) + QStringLiteral("ATENTIE!") + qs(app::kLineBreak) + QChar(2) +
        QStringLiteral("Prin restaurare se pierd datele existente! Continuam?");
    // The loss warning comes before the file choice, so refusing it opens no dialog.
    if (!MessageDialog::warningQuestion(QStringLiteral("Restaurare date"), question, this)) return;
    const QString chosen = chooser_(this, PathDialog::Open);
    if (chosen.isEmpty()) return;
    const fs::path archive = pathOf(chosen);
    std::error_code ec;
    // A path that cannot be checked counts as missing, and so does a folder.
    if (!fs::is_regular_file(archive, ec)) {
        MessageDialog::errorMessage(QStringLiteral("Eroare"),
                                    QStringLiteral("Salvarea %1 nu exista !").arg(chosen), this);
        return;
    }

    // The archive is checked whole before the data folder is touched; on any failure the
    // folder keeps its files and the program goes on.
    QString error;
    {
        ProgressScope progress(this, QStringLiteral("Restaurez baza de date..."), 0);
        try {
            db::restoreBackup(archive, state_.localDataFolder(),
                              followOn(progress.progressWindow()));
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
    }
    // The form closes on failure as well. The following message therefore goes over its parent.
    accept();
    if (!error.isEmpty()) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), error, messageOwner(this));
        return;
    }
    MessageDialog::informationMessage(kInformationTitle,
                                      QStringLiteral("Restaurare incheiata cu succes !") +
                                          qs(app::kLineBreak) +
                                          QStringLiteral("Va rog sa porniti programul din nou !"),
                                      messageOwner(this));
    // The next start packs, upgrades and counts the restored tables again.
    if (programEnd_) programEnd_();
}

}  // namespace rarove::gui
