// rarove-cli receipt IDCHIT --pdf FILE: writes the printed page of a receipt (both copies,
// every page) as a PDF file, as the cashier would print it. Needs no display and no
// printer. Built only together with the GUI, whose printing library draws the page.
#include <QGuiApplication>
#include <memory>
#include <ostream>
#include <string>

#include "app/settings.h"
#include "cli/folders.h"
#include "cli/verbs.h"
#include "collect/receipt.h"
#include "db/counters.h"
#include "gui/collect/receipt_page.h"

namespace rarove::cli {
namespace {

std::int64_t parseDocument(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("IDCHIT is a document number");
    return std::stoll(text);
}

int runReceipt(Context& ctx) {
    std::string pdf;
    takeOption(ctx.args, "--pdf", pdf);
    if (ctx.args.size() != 1 || pdf.empty()) throw UsageError("expected IDCHIT --pdf FILE");
    const std::int64_t idchit = parseDocument(ctx.args[0]);

    auto db = openDatabase(ctx);
    db::CounterFile counters(db->dataFolder());
    app::Settings settings;
    if (db->tableExists(db::Folder::Data, app::kSettingsTable)) settings.loadTable(*db);
    const collect::ReceiptData data = collect::loadReceipt(*db, counters, settings, idchit);

    // Fonts need a GUI application; without a display the offscreen platform serves.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "rarove-cli";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    gui::saveReceiptPdf(data, pdf);
    *ctx.out << pdf << "\n";
    return 0;
}

const Registration registration("receipt",
                                "receipt IDCHIT --pdf FILE  (the printed receipt as a PDF file)",
                                runReceipt);

}  // namespace
}  // namespace rarove::cli
