// "Salvare - Restaurare": saves the local data folder into an archive (.v10) and,
// for ADMIN, replaces it with an archive's content, after which the program ends.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>

#include "app/app_state.h"

class QLabel;
class QPushButton;

namespace rarove::gui {

// Backup(archive, owner): writes the archive of the local data folder with the progress
// window over `owner` (caption "Salvez datele actuale...", the bar counting the files).
// Once the progress window is gone `finished` runs, then the outcome is told: "Salvare
// incheiata cu succes !" or the error. Returns true when the archive was written.
bool backupWithProgress(const app::AppState& state, const std::filesystem::path& archive,
                        QWidget* owner, const std::function<void()>& finished = {});

class BackupWindow : public QDialog {
    Q_OBJECT
public:
    enum class PathDialog { Save, Open };
    // Asks for the archive's path; an empty text when the user cancels.
    using PathChooser = std::function<QString(QWidget* parent, PathDialog dialog)>;

    explicit BackupWindow(app::AppState& state, QWidget* parent = nullptr);

    // The file dialogs; the default shows "Unde salvam arhiva ?" and "Indicati salvarea
    // precedenta Taxa si Impozite 2010" over the form.
    void setPathChooser(PathChooser chooser) { chooser_ = std::move(chooser); }
    // Ends the program after a successful restore.
    void setProgramEnd(std::function<void()> end) { programEnd_ = std::move(end); }

    // The program's file dialogs for the archive.
    static QString askArchivePath(QWidget* parent, PathDialog dialog);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onBackupClicked();   // "Salveaza baza de date"
    void onRestoreClicked();  // "Restaureaza baza de date"

    app::AppState& state_;
    PathChooser chooser_;
    std::function<void()> programEnd_;
    QPushButton* Button1_;
    QPushButton* Button2_;
    QLabel* Stare_;
};

}  // namespace rarove::gui
