// Pictures of the classification-code windows for looking at them: set
// RAROVE_SCREENSHOT_DIR to a folder and each window is saved there as a PNG, over a data
// folder with the seed rows and a few codes filled in. Without it the test is skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <filesystem>

#include "cash/classification_codes.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/cash/classification_code_dialog.h"
#include "gui/cash/classification_codes_window.h"
#include "gui_events.h"
#include "support/temp_dir.h"

namespace {

void save(QWidget& w, const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name + ".png");
    EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
}

TEST(Screenshots, ClassificationCodeWindows) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir dir(folder);
    ASSERT_TRUE(dir.mkpath("."));

    rarove::test::TempDir temp;
    std::filesystem::create_directories(temp / "Data");
    rarove::db::Database db(temp / "Data", temp / "work");
    rarove::db::CounterFile counters(temp / "Data");
    rarove::cash::ensureClassificationTable(db, counters);
    rarove::cash::ClassificationCodes codes(db, counters);
    codes.modify(1, "07.02.01.01", "07.02.01.02");
    codes.modify(5, "RO49AAAA1B31007593840000", "RO49AAAA1B31007593840000");
    codes.modify(9, "36.02.50", "36.02.50");

    rarove::gui::ClassificationCodesWindow form;
    form.load(codes);
    form.show();
    QApplication::processEvents();
    save(form, dir, "tfclasificare");

    rarove::test::whileModal(
        [&](QDialog& d) {
            QApplication::processEvents();
            save(d, dir, "tfaddcodcl_modificare");
            d.reject();
        },
        [&] { rarove::test::pressKey(&form, Qt::Key_Return); });
    rarove::test::whileModal(
        [&](QDialog& d) {
            QApplication::processEvents();
            save(d, dir, "tfaddcodcl_adaugare");
            d.reject();
        },
        [&] { rarove::test::clickMouse(form.findChild<QPushButton*>("Adauga")); });
}

}  // namespace
