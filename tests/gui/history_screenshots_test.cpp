// Pictures of the receipt history forms for looking at them: set RAROVE_SCREENSHOT_DIR to
// a folder and the history of a household, the correction dialog, the cancelled list and a
// page of its summary are saved there as PNG files. Skipped without it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "collect/receipt_fixture.h"
#include "db/database.h"
#include "gui/collect/cancelled_receipts_window.h"
#include "gui/collect/receipt_correction_dialog.h"
#include "gui/collect/receipt_history_window.h"
#include "support/temp_dir.h"

namespace {

using namespace rarove;

// Shows the widget and processes events so it is painted before grab() copies it, then hides it. A
// failed PNG write counts as a test failure.
void save(QWidget& w, const QDir& out, const char* name) {
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(out.filePath(QString::fromLatin1(name))));
    w.hide();
}

TEST(HistoryScreenshots, HistoryCorrectionCancelledListAndSummary) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    ASSERT_TRUE(out.mkpath("."));

    rarove::test::TempDir dir;
    // The data folder is created before the Database is opened on it; "work" is passed alongside
    // it.
    std::filesystem::create_directories(dir / "data");
    db::Database database(dir / "data", dir / "work");
    collect::test::createReceiptTables(database);
    collect::test::writeHousehold(database, 1, "RAROVE", "101", "POPESCU ION");
    // Posts three receipts for household 1. For id 1 the month is 2+1 = 3, giving "2010-03-15",
    // idanul 101 and number 121; id 3 gives "2010-05-15", 103 and 123.
    for (std::int64_t id = 1; id <= 3; ++id) {
        collect::test::Posting p;
        p.idgos = 1;
        p.idanul = 100 + id;
        p.idchit = id;
        p.number = 120 + id;
        p.date = "2010-0" + std::to_string(2 + id) + "-15";
        p.village = "RAROVE";
        p.rol = "101";
        collect::test::post(database, p);
    }
    // 3 is the idchit of the third posting, so the cancelled list has one receipt to show.
    collect::cancelDocument(database, app::Role::Admin, collect::HistoryScope::ofHousehold(1), 3);

    gui::ReceiptHistoryWindow history(database, app::Role::Admin,
                                      collect::HistoryScope::ofHousehold(1), "Istoric chitante");
    // An empty printer callback keeps the history window from printing anything.
    history.setReceiptPrinter([](std::int64_t) {});
    save(history, out, "history_tfistoricchit.png");

    gui::ReceiptCorrectionDialog modify;
    modify.date()->setDate(QDate(2010, 3, 15));
    modify.series()->setText("AB");
    modify.number()->setText("121");
    save(modify, out, "history_tfmodichit.png");

    gui::CancelledReceiptsWindow cancelled(database, "PRIMARIA COMUNEI RAROVE");
    save(cancelled, out, "history_tfchitanul.png");

    QImage page(1123, 794, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        gui::CancelledReceiptsWindow::paintSummary(
            painter, page.rect(), collect::cancelledSummary(cancelled.list(), "RAROVE"));
    }
    EXPECT_TRUE(page.save(out.filePath("history_summary.png")));
}

}  // namespace
