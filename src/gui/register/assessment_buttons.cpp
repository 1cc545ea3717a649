/*
 * Runs the household register's two assessment commands. assessCurrent checks that a household is
 * chosen, that it has a roll number and that a village is picked, then assesses it under a
 * progress window and reports success or refusal. assessInView asks for confirmation, then
 * assesses each household in view in turn, warns about each refusal and ends with a summary of the
 * counts. Each click builds a fresh reg::Assessment over the shared database, counter file and
 * settings. Any std::exception from it ends the command with an error dialog.
 */
#include "gui/register/assessment_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "gui/app/balloon.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/widgets/form_widgets.h"
#include "register/assessment.h"

namespace rarove::gui {

namespace {

const QString kNoHousehold = QStringLiteral("Nu ati ales nici o persoana!");
const QString kNoRol = QStringLiteral(" nu are Numar de ROL! Apasa Modifica si pune-i!");
const QString kNoVillage = QStringLiteral("Nu ati ales Localitatea!");
const QString kAssessed = QStringLiteral(" a fost adaugat la plata.");
const QString kNothingToAssess = QStringLiteral("Nu aveti ce adauga la plata!");
const QString kVillageQuestion = QStringLiteral("Doriti sa adaugati toate pozitiile din loc.");
const QString kVillageQuestionEnd = QStringLiteral(" la plata?");
// The assessment of one household: one step per category group and the fee arrears.
constexpr int kHouseholdSteps = 8;

// Shows an engine exception's text under the application title, over the form.
void showEngineError(const std::string& what, QWidget* form) {
    MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromStdString(what), form);
}

}  // namespace

// Parented to the register's form, so Qt deletes this object with it; the settings, database and
// counters it refers to must outlive the form.
AssessmentButtons::AssessmentButtons(Register form, QHBoxLayout* area, app::Settings& settings,
                                     db::Database& db, db::CounterFile& counters)
    : QObject(form.form),
      form_(std::move(form)),
      settings_(settings),
      db_(db),
      counters_(counters) {
    // Falls back to the form when the layout is not yet installed on a widget, so the buttons
    // always get a parent.
    QWidget* parent = area->parentWidget() ? area->parentWidget() : form_.form;
    // Two of these span the row of the three household buttons above them.
    household_ =
        formButton(QStringLiteral("A&dauga Gospodaria la plata"), "BPlataGospodarie", parent, 260);
    village_ = formButton(QStringLiteral("Adauga toata &Localitatea la plata"), "BPlataLocalitate",
                          parent, 260);
    area->addWidget(household_);
    area->addWidget(village_);
    // The stretch after the two buttons keeps them packed at the left of the row.
    area->addStretch(1);
    connect(household_, &QPushButton::clicked, this, &AssessmentButtons::assessCurrent);
    connect(village_, &QPushButton::clicked, this, &AssessmentButtons::assessInView);
}

void AssessmentButtons::assessCurrent() {
    const reg::Household* current = form_.current();
    if (!current) {
        // The checks run in this order and stop at the first failure, each pointing at the box the
        // user has to fix.
        complain(kNoHousehold, form_.nameBox);
        return;
    }
    // A copy, so the name and roll number used in the messages after the assessment don't depend
    // on the pointer from current() staying valid.
    const reg::Household household = *current;
    if (household.rol.empty()) {
        complain(qs(household.name) + kNoRol, form_.rolBox);
        return;
    }
    if (form_.village->currentText().trimmed().isEmpty()) {
        complain(kNoVillage, form_.village);
        return;
    }

    bool assessed = false;
    try {
        reg::Assessment assessment(db_, counters_, settings_);
        // The window counts kHouseholdSteps steps and is set to the last one once the assessment
        // returns.
        ProgressScope progress(form_.form, qs(reg::kProgressText), kHouseholdSteps);
        assessed = assessment.assessHousehold(household.id);
        progress.progressWindow().setPosition(kHouseholdSteps);
    } catch (const std::exception& e) {
        // Any exception from building or running the assessment is reported here, and nothing else
        // is shown.
        showEngineError(e.what(), form_.form);
        return;
    }
    if (!assessed) {
        // The roll number was taken away since the list was read.
        MessageDialog::warningMessage(qs(reg::kAssessTitle),
                                      qs(reg::refusalMessage(household.name)), form_.form);
        return;
    }
    // The success message names the roll number, not the household's name.
    MessageDialog::informationMessage(qs(reg::kAssessTitle), qs(household.rol) + kAssessed,
                                      form_.form);
}

void AssessmentButtons::assessInView() {
    const std::vector<reg::Household> households = form_.inView();
    // An empty view is an error, shown before any question is asked.
    if (households.empty()) {
        MessageDialog::errorMessage(qs(reg::kVillageAssessTitle), kNothingToAssess, form_.form);
        return;
    }
    const QString village = form_.village->currentText().trimmed();
    if (!MessageDialog::confirmationQuestion(qs(reg::kVillageAssessTitle),
                                             kVillageQuestion + village + kVillageQuestionEnd,
                                             form_.form))
        return;

    // Refusals are counted and warned about one by one without stopping the run; only an exception
    // stops it.
    int assessed = 0, refused = 0;
    // The error text is kept and shown after the try block, once the progress scope has ended.
    std::optional<std::string> failure;
    try {
        reg::Assessment assessment(db_, counters_, settings_);
        ProgressScope scope(form_.form, qs(reg::kProgressText),
                            static_cast<int>(households.size()));
        ProgressWindow& progress = scope.progressWindow();
        // The position is set to i + 1 after each household, so with 3 households the window
        // reaches 3 of 3 at the end.
        for (size_t i = 0; i < households.size(); ++i) {
            const reg::Household& h = households[i];
            if (assessment.assessHousehold(h.id)) {
                ++assessed;
            } else {
                ++refused;
                MessageDialog::warningMessage(qs(reg::kAssessTitle),
                                              qs(reg::refusalMessage(h.name)), form_.form);
            }
            progress.setPosition(static_cast<int>(i) + 1);  // lets the program repaint
        }
    } catch (const std::exception& e) {
        // The run stops at the failing household; every household is its own unit of
        // work, so those before it stay assessed.
        failure = e.what();
    }
    // After a failure only the error is shown; the counts gathered so far are not reported.
    if (failure) {
        showEngineError(*failure, form_.form);
        return;
    }
    MessageDialog::informationMessage(qs(reg::kVillageAssessTitle),
                                      qs(reg::summaryMessage(assessed, refused)), form_.form);
}

}  // namespace rarove::gui
