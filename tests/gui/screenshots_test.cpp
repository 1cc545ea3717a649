// Pictures of the shared windows for looking at them: set RAROVE_SCREENSHOT_DIR to a
// folder and each window is saved there as a PNG. Without it the test is skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

#include "gui/app/balloon.h"
#include "gui/app/import_progress_window.h"
#include "gui/app/import_selection_dialog.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui_events.h"

namespace {

using rarove::gui::MessageDialog;

// Renders the widget with grab() and writes it as PNG. EXPECT rather than ASSERT lets the
// remaining pictures still be taken when one save fails, and the path is printed on failure.
void save(QWidget& w, const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name + ".png");
    EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
}

TEST(Screenshots, SharedWindows) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir dir(folder);
    ASSERT_TRUE(dir.mkpath("."));

    // `set` and `kind` are passed to MessageDialog::ask exactly as written, so each entry pictures
    // one combination of buttons and dialog kind.
    struct Shot {
        const char* name;
        const char* title;
        QString text;
        int set;
        int kind;
    };
    const Shot shots[] = {
        {"message_atentie", "Salvare - Restaurare",
         QString(QChar(1)) + "ATENTIE!\r" + QChar(2) +
             "Prin restaurare se pierd datele existente! Continuam?",
         3, MessageDialog::Warning},
        {"message_eroare", "Adaugare creanta", "Nu ati trecut nici o suma!", 4,
         MessageDialog::Error},
        {"message_informatie", "Detalii / Modificari",
         "Suma totala incasata trebuie sa fie 120!\r\nAcum aveti suma 100. Mai studiati "
         "problema...",
         4, MessageDialog::Information},
        {"message_confirmare", "Stergere detaliu", "Doriti sa stergeti detaliul din tabel?", 3,
         MessageDialog::Confirmation},
        {"message_patru_butoane", "Iesire din program",
         "Doriti o salvare automata a datelor inainte de iesire?", 15, MessageDialog::Confirmation},
    };
    for (const Shot& s : shots) {
        MessageDialog dialog;
        // ask runs modally and does not return until the dialog closes. The first callback
        // photographs the open dialog and then rejects it, which lets ask return and the loop
        // continue with the next entry.
        rarove::test::whileModal(
            [&](QDialog& d) {
                save(d, dir, s.name);
                d.reject();
            },
            [&] { return dialog.ask(s.title, s.text, s.set, s.kind); });
    }

    // The bar is set to 97 of 240 so the picture shows a part-filled bar with a caption.
    rarove::gui::ProgressWindow progress;
    progress.setCaption("Calculez impozitele pe anul 2010...");
    progress.setMaximum(240);
    progress.setPosition(97);
    progress.show();
    save(progress, dir, "progress");

    // complain needs a shown control to point its balloon at, so a small window with one edit is
    // built and shown first.
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    layout->addWidget(edit);
    form.setGeometry(100, 100, 300, 60);
    form.show();
    rarove::gui::complain("Nu aveti ce modifica!", edit);
    // BalloonHint is reached through instance(), and the same object is hidden right after its
    // picture so it does not stay on screen.
    save(rarove::gui::BalloonHint::instance(), dir, "balon");
    rarove::gui::BalloonHint::instance().hide();
}

TEST(Screenshots, NewYearWindows) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir dir(folder);
    ASSERT_TRUE(dir.mkpath("."));

    // The selection dialog is built for the year 2009.
    rarove::gui::ImportSelectionDialog selection(std::chrono::year{2009});
    selection.show();
    // Events are processed before grab() so the picture shows the laid-out window.
    QApplication::processEvents();
    save(selection, dir, "import_select");

    rarove::gui::ImportProgressWindow progress;
    // Shows step text with 1730 of 5000, so the bar is drawn partly filled.
    progress.showStep("Calculez ramasitele...", 1730, 5000);
    progress.show();
    QApplication::processEvents();
    save(progress, dir, "import_exec");
}

}  // namespace
