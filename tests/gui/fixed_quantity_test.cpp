// The bulk quantity of page 7 driven by the keyboard: "Adauga la Alte taxe o cantitate
// fixa" sets the chosen fee's quantity on every household of the village that has a page 7
// row, and nothing changes when the user backs out at any step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/register/declaration_page.h"
#include "gui/register/fixed_quantity_dialog.h"
#include "gui/register/household_register_window.h"
#include "gui_events.h"
#include "register/households.h"
#include "register/pages.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

using namespace rarove;
using gui::HouseholdRegisterWindow;
using gui::MessageDialog;
using test::clearByKeys;
using test::clickMouse;
using test::MessageAnswerer;
using test::pressKey;
using test::typeText;

constexpr int kPage7Entry = 8;

QString focusName(QDialog& d) {
    return d.focusWidget() ? d.focusWidget()->objectName() : QString();
}

class FixedQuantityTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    std::unique_ptr<reg::HouseholdRegister> reg;
    std::unique_ptr<HouseholdRegisterWindow> form;
    // Two households of RAROVE with page 7 rows (the first with quantities of its own),
    // one of RAROVE without a page 7 row, and one of another village.
    std::int64_t withFees = 0, plain = 0, withoutRow = 0, elsewhere = 0;

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        reg = std::make_unique<reg::HouseholdRegister>(*database, *counters, settings,
                                                       state.villages);
        withFees = add("RAROVE", "1", "ALBU ION");
        plain = add("RAROVE", "2", "BRAN ANA");
        withoutRow = add("RAROVE", "3", "CRISAN DAN");
        elsewhere = add("VALEA MARE", "1", "DOBRE ILIE");
        reg::savePage(*database, settings, withFees, 7, {{"LIN1", "4"}, {"LIN4", "7"}});
        reg::savePage(*database, settings, elsewhere, 7, {{"LIN4", "3"}});
        database->execute("DELETE FROM \"PAG7.dbf\" WHERE IDGOS = ?", {withoutRow});
    }
    void TearDown() override {
        gui::BalloonHint::instance().hide();
        if (form) {
            form->hide();
            form.reset();
        }
    }

    std::int64_t add(const std::string& village, const std::string& rol, const std::string& name) {
        reg::HouseholdInput in;
        in.village = village;
        in.rol = rol;
        in.name = name;
        in.type = "FIZICA";
        return reg->add(in);
    }

    // Opens the register, filters on `village` with the keyboard (none when empty) and shows
    // page 7 of the first household in view.
    void openOnPage7(const char* village) {
        form = std::make_unique<HouseholdRegisterWindow>(state, settings, *database, *counters);
        form->prepare();
        form->show();
        QApplication::processEvents();
        if (*village) {
            auto* combo = form->findChild<QComboBox*>("SatCombo");
            combo->setFocus();
            typeText(combo, village);
            ASSERT_EQ(combo->currentText(), village);
        }
        auto* list = form->findChild<QListWidget*>("ListView1");
        list->setFocus();
        while (list->currentRow() < kPage7Entry)
            pressKey(form.get(), Qt::Key_Down);
        ASSERT_EQ(form->shownPage(), 7);
    }

    QPushButton* button() { return form->findChild<QPushButton*>("BTaxaFixa"); }

    // Clicks the button and runs `act` on the fixed-fee dialog once it is up (the register
    // may ask about unsaved edits first). Without `act` the dialog must not come up; when
    // it does, it is closed and the test fails.
    void clickButton(const std::function<void(QDialog&)>& act) {
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<gui::FixedQuantityDialog*>(QApplication::activeModalWidget());
            if (!d || shown) return;
            shown = true;
            if (act) {
                act(*d);
            } else {
                d->reject();
            }
        });
        poll.start(10);
        clickMouse(button());
        EXPECT_EQ(shown, static_cast<bool>(act)) << "the fixed-fee dialog came up or not";
        if (auto* d = qobject_cast<gui::FixedQuantityDialog*>(QApplication::activeModalWidget()))
            d->reject();
    }

    std::string stored(const std::string& field, std::int64_t id) {
        const auto rs =
            database->query("SELECT " + field + " FROM \"PAG7.dbf\" WHERE IDGOS = ?", {id});
        return rs.empty() ? "<no row>" : db::toText(rs.rows.front().front());
    }

    // Page 7 as stored for the four households, fee by fee.
    std::vector<std::string> snapshot() {
        std::vector<std::string> all;
        for (auto id : {withFees, plain, withoutRow, elsewhere})
            for (int k = 1; k <= 6; ++k)
                all.push_back(stored("LIN" + std::to_string(k), id));
        return all;
    }
};

TEST_F(FixedQuantityTest, SetsTheChosenFeeOnEveryPage7RowOfTheVillage) {
    openOnPage7("RAROVE");
    ASSERT_EQ(form->current()->id, withFees);
    auto* page = form->declarationPage(7);
    // An unsaved edit of the page is offered for saving before the bulk change.
    auto* lighting = page->findChild<QLineEdit*>("Alte2");
    ASSERT_NE(lighting, nullptr);
    lighting->setFocus();
    clearByKeys(lighting);
    typeText(lighting, "9");
    ASSERT_TRUE(page->modified());

    MessageAnswerer answerer(MessageDialog::ResultDa);
    QString caption, header, typed;
    QStringList fees;
    clickButton([&](QDialog& d) {
        caption = d.windowTitle();
        header = d.findChild<QLabel*>("Titlu")->text();
        auto* feeList = d.findChild<QComboBox*>("Taxa");
        for (int i = 0; i < feeList->count(); ++i)
            fees << feeList->itemText(i);
        EXPECT_EQ(d.focusWidget(), feeList);
        for (int i = 0; i < 3; ++i)
            pressKey(&d, Qt::Key_Down);  // "PSI"
        pressKey(&d, Qt::Key_Return);
        EXPECT_EQ(focusName(d), "Valoare");
        auto* quantity = d.findChild<QLineEdit*>("Valoare");
        EXPECT_EQ(quantity->text(), "0");
        clearByKeys(quantity);
        typeText(quantity, "1234567");  // six digits at most
        typed = d.findChild<QLineEdit*>("Valoare")->text();
        pressKey(&d, Qt::Key_Return);
        EXPECT_EQ(focusName(d), "Adauga");
        pressKey(&d, Qt::Key_Return);
    });

    EXPECT_EQ(caption, "Alte taxe");
    EXPECT_EQ(header, "Stabilire cantitate");
    EXPECT_EQ(fees, QStringList({"Concesionari", "Iluminat", "Apa potabila", "PSI", "Paza",
                                 "Vehicule lente"}));
    EXPECT_EQ(typed, "123456");
    ASSERT_EQ(answerer.shown.size(), 3u);
    EXPECT_EQ(answerer.shown[0].title, "Date nememorate");
    EXPECT_EQ(answerer.shown[1].title, "Adaugare taxa fixa");
    EXPECT_EQ(answerer.shown[1].text,
              "Punem la toata localitatea RAROVE la taxa PSI\n cantitatea 123456 ?");
    EXPECT_EQ(answerer.shown[1].caption, "Confirmare");
    EXPECT_EQ(answerer.shown[2].text, "Taxa a fost stabilita la toata localitatea.");
    EXPECT_EQ(answerer.shown[2].caption, "Informatie");

    EXPECT_EQ(stored("LIN4", withFees), "123456");
    EXPECT_EQ(stored("LIN4", plain), "123456");
    EXPECT_EQ(stored("LIN1", withFees), "4");  // the other fees keep their quantities
    EXPECT_EQ(stored("LIN2", withFees), "9");  // the edit saved on "DA"
    EXPECT_EQ(stored("LIN4", withoutRow), "<no row>");
    EXPECT_EQ(stored("LIN4", elsewhere), "3");
    // The page shown is read back.
    EXPECT_EQ(page->findChild<QLineEdit*>("Alte4")->text(), "123456");
    EXPECT_FALSE(page->modified());
}

TEST_F(FixedQuantityTest, BackingOutOrBeingRefusedChangesNothing) {
    struct Case {
        const char* name;
        const char* village;
        std::function<void(QDialog&)> act;  // null: the dialog must not come up
        int answer;                         // to every message shown
        std::vector<QString> titles;        // of the messages shown
        const char* balloon;
        bool locked = false;  // the settings lock ADMINBLOCAT
    };
    const auto typeSeven = [](QDialog& d) {
        pressKey(&d, Qt::Key_Return);
        EXPECT_EQ(focusName(d), "Valoare");
        typeText(d.findChild<QLineEdit*>("Valoare"), "7");
    };
    const Case cases[] = {
        {"Escape in the dialog",
         "RAROVE",
         [&](QDialog& d) {
             typeSeven(d);
             pressKey(&d, Qt::Key_Escape);
         },
         MessageDialog::ResultDa,
         {},
         ""},
        {"Renunt",
         "RAROVE",
         [&](QDialog& d) {
             typeSeven(d);
             pressKey(&d, Qt::Key_Tab);
             pressKey(&d, Qt::Key_Tab);
             EXPECT_EQ(focusName(d), "Renunt");
             pressKey(&d, Qt::Key_Return);
         },
         MessageDialog::ResultDa,
         {},
         ""},
        {"NU to the question",
         "RAROVE",
         [&](QDialog& d) {
             typeSeven(d);
             d.findChild<QPushButton*>("Adauga")->click();
         },
         MessageDialog::ResultNu,
         {"Adaugare taxa fixa"},
         ""},
        {"no village chosen",
         "",
         nullptr,
         MessageDialog::ResultDa,
         {},
         "Alegeti mai intai o localitate!"},
        {"locked settings",
         "RAROVE",
         nullptr,
         MessageDialog::ResultOk,
         {"Modificare matricola"},
         "",
         true},
    };
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.locked) {
            counters->set("Server", "ADMINBLOCAT", "DA");
            settings.load(*database, *counters, registry);
        }
        openOnPage7(c.village);
        MessageAnswerer answerer(c.answer);
        clickButton(c.act);
        std::vector<QString> titles;
        for (const auto& s : answerer.shown)
            titles.push_back(s.title);
        EXPECT_EQ(titles, c.titles);
        auto& balloon = gui::BalloonHint::instance();
        EXPECT_EQ(balloon.isVisible() ? balloon.text() : QString(), c.balloon);
        EXPECT_EQ(snapshot(), before);
        gui::BalloonHint::instance().hide();
        form->hide();
        form.reset();
    }
}

// Pictures for looking at them: with RAROVE_SCREENSHOT_DIR set, page 7 with its button and
// the dialog in quantity mode are saved there as PNG files.
TEST_F(FixedQuantityTest, Screenshots) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    ASSERT_TRUE(out.mkpath("."));
    openOnPage7("RAROVE");
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(out.filePath("register_pagina7.png")));
    clickButton([&](QDialog& d) {
        EXPECT_TRUE(d.grab().save(out.filePath("alte_taxe_cantitate.png")));
        d.reject();
    });
}

}  // namespace
