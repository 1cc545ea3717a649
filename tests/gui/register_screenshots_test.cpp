// Pictures of the household register for looking at them: set RAROVE_SCREENSHOT_DIR to a
// folder and the identification page and pages 1, 2 (natural and legal person), 5, 8 and
// 11 are saved there as PNG files over a small data folder. Skipped without it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <memory>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/register/household_register_window.h"
#include "register/households.h"
#include "register/pages.h"
#include "register/vehicles.h"
#include "support/temp_dir.h"

namespace {

using namespace rarove;

// Saves the household register's pages as PNG files, but only when RAROVE_SCREENSHOT_DIR is set;
// the pictures are for looking at, and only the window size is checked.
TEST(RegisterScreenshots, IdentificationAndPages) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    // qEnvironmentVariable gives an empty string both when the variable is unset and when it is
    // set to nothing, so either case skips the test.
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    // mkpath(".") creates the folder together with any missing parents, so a path that does not
    // exist yet is accepted.
    ASSERT_TRUE(out.mkpath("."));

    rarove::test::TempDir dir;
    // Each run starts from a fresh temporary program folder, so a first-launch startup creates the
    // data folder and tables that the pictures are drawn over.
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    auto result = app::runStartup(state, settings, registry);
    // Every later call dereferences result.database, so anything other than Ready stops the test
    // here and prints the startup error.
    ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
    db::CounterFile counters(state.dataFolder);
    reg::HouseholdRegister households(*result.database, counters, settings, state.villages);
    struct Row {
        const char *village, *rol, *name, *type, *address, *remarks;
    };
    // Five households in two villages; the third row is the only legal person (JURIDICA) and the
    // first is the only one with remarks.
    const Row rows[] = {
        {"RAROVE", "101", "POPESCU ION", "FIZICA", "STR. MORII NR. 4", "Declaratie depusa 12.02"},
        {"RAROVE", "102", "IONESCU MARIA", "FIZICA", "STR. PRINCIPALA NR. 17", ""},
        {"RAROVE", "103", "SC AGROSERV SRL", "JURIDICA", "STR. GARII NR. 2", ""},
        {"VALEA MARE", "7", "DUMITRU GHEORGHE", "FIZICA", "NR. 45", ""},
        {"VALEA MARE", "8", "STAN ELENA", "FIZICA", "NR. 46", ""},
    };
    std::vector<std::int64_t> ids;
    for (const Row& r : rows) {
        reg::HouseholdInput in;
        in.village = r.village;
        in.rol = r.rol;
        in.name = r.name;
        in.type = r.type;
        in.address = r.address;
        in.remarks = r.remarks;
        // Natural persons get an empty code, and the legal person gets a fixed one.
        in.cnp = std::string(r.type) == "FIZICA" ? "" : "18547290";
        in.exemptExtravilan = "0";
        // The ids follow the order of the rows, so ids[0] is the first natural person and ids[2]
        // is the legal person that the last picture uses.
        ids.push_back(households.add(in));
    }
    // The pages are filled in mainly for the first household, so its pictures show values; page 2
    // of the legal person is filled in separately for its own picture.
    reg::savePage(*result.database, settings, ids[0], 1,
                  {{"L1A", "1.25"}, {"L2B", "0.5"}, {"L7C", "2.1"}});
    reg::savePage(*result.database, settings, ids[0], 2,
                  {{"C1S", "96.5"}, {"C1A", "1978"}, {"C2S", "24"}, {"C2A", "2004"}});
    reg::savePage(*result.database, settings, ids[2], 2, {{"V1", "254000"}, {"AM1", "DA"}});
    reg::savePage(*result.database, settings, ids[0], 4, {{"CCA", "2840"}, {"AL1A", "0.2"}});
    reg::savePage(*result.database, settings, ids[0], 5, {{"AUTO3", "1"}, {"REM1", "1"}});
    reg::savePage(*result.database, settings, ids[0], 11, {{"LIN2", "35"}, {"PEN2", "4"}});
    reg::VehicleDetails vehicles(*result.database, counters);
    reg::VehicleInput car;
    car.make = "DACIA";
    car.capacity = "1390";
    car.serial = "UU1LSDAAH12345678";
    car.engineSerial = "K7JA710R123456";
    // The vehicle is attached to the first household, next to its page 5 values.
    vehicles.add(ids[0], car);

    gui::HouseholdRegisterWindow form(state, settings, *result.database, counters);
    form.prepare();
    form.show();
    // Lets the shown window lay itself out before the list is looked up and the window is grabbed.
    QApplication::processEvents();
    auto* list = form.findChild<QListWidget*>("ListView1");
    // Selects list entry `entry`, lets the page switch repaint, then renders the whole window into
    // a pixmap and saves it under `name`; the .png extension picks the format.
    auto shoot = [&](int entry, const QString& name) {
        list->setCurrentRow(entry);
        QApplication::processEvents();
        const QString path = out.filePath(name + ".png");
        EXPECT_TRUE(form.grab().save(path)) << path.toStdString();
    };
    // The pictures only mean something over the filled-in household, so failing to position on it
    // ends the test.
    ASSERT_TRUE(form.positionOn(ids[0]));
    shoot(0, "register_identificare");
    shoot(2, "register_pagina1");
    shoot(3, "register_pagina2_fizica");
    shoot(5, "register_pagina4");
    shoot(6, "register_pagina5");
    shoot(9, "register_pagina8");
    shoot(12, "register_pagina11");
    shoot(0, "register_identificare");
    ASSERT_TRUE(form.positionOn(ids[2]));
    shoot(3, "register_pagina2_juridica");
    // The register window must fit within 1280x1024.
    EXPECT_LE(form.width(), 1280);
    EXPECT_LE(form.height(), 1024);
}

}  // namespace
