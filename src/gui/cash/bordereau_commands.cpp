/*
 * Registers the three accounting-output commands on the main window as lambdas that run each time
 * a command is picked. Each one first asks start-up for the open database and does nothing when
 * there is none. It then asks the user for a bordereau or a period and hands the answer to the
 * report runner. The lambdas keep references to main, startup and choice, so all three must
 * outlive the commands.
 */
#include "gui/cash/bordereau_commands.h"

#include "gui/app/main_window.h"
#include "gui/app/startup_window.h"
#include "gui/cash/bordereau_select_dialog.h"
#include "gui/cash/period_dialog.h"
#include "gui/cash/report_runner.h"

namespace rarove::gui {

void installBordereauCommands(MainWindow& main, StartupWindow& startup,
                              const cash::RegisterChoice& choice) {
    using Command = MainWindow::Command;
    main.setCommand(Command::BorderouDetaliat, [&main, &startup] {
        db::Database* db = startup.database();
        if (!db) return;
        BordereauSelectDialog dialog(*db, &main);
        if (dialog.select())
            makeBordereau(&main, startup.state(), startup.settings(), *db, dialog.choice());
    });
    // choice is captured by reference, so the period offered starts from the day held in the
    // choice when the command runs, not when it was installed.
    main.setCommand(Command::CentralizatorBorderouri, [&main, &startup, &choice] {
        db::Database* db = startup.database();
        if (!db) return;
        PeriodDialog period(&main);
        if (period.run(choice.day))
            makeBordereauCentralizer(&main, startup.state(), startup.settings(), *db, period.from(),
                                     period.to());
    });
    main.setCommand(Command::CentralizatorCompensari, [&main, &startup, &choice] {
        db::Database* db = startup.database();
        if (!db) return;
        PeriodDialog period(&main);
        // Cancelling the period dialog ends the command without a report.
        if (!period.run(choice.day)) return;
        cash::CentralizerRequest request;
        request.report = cash::Centralizer::Compensations;
        request.from = period.from();
        request.to = period.to();
        request.operatorName = choice.operatorName;
        makeCentralizer(&main, startup.state(), startup.settings(), *db, request);
    });
}

}  // namespace rarove::gui
