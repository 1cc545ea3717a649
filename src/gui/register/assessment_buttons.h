// The two assessment buttons of the household register: "A&dauga Gospodaria la plata"
// assesses the current household, "Adauga toata &Localitatea la plata" every household in
// view. They check what the user chose, ask, show the progress window and report; the
// work itself is the assessment's (register/assessment.h), one household per unit of work.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "register/households.h"

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace rarove::app {
class Settings;
}

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

class AssessmentButtons : public QObject {
    Q_OBJECT
public:
    // What the buttons read from the register they sit on.
    struct Register {
        QWidget* form = nullptr;
        QComboBox* village = nullptr;  // the village selector
        QWidget* nameBox = nullptr;    // where "no household" points
        QWidget* rolBox = nullptr;     // where "no roll number" points
        std::function<const reg::Household*()> current;
        std::function<const std::vector<reg::Household>&()> inView;
    };

    // Adds both buttons to `area`; the object lives as long as the form.
    AssessmentButtons(Register form, QHBoxLayout* area, app::Settings& settings, db::Database& db,
                      db::CounterFile& counters);

    QPushButton* householdButton() const { return household_; }
    QPushButton* villageButton() const { return village_; }

    void assessCurrent();
    void assessInView();

private:
    Register form_;
    app::Settings& settings_;
    db::Database& db_;
    db::CounterFile& counters_;
    QPushButton* household_;
    QPushButton* village_;
};

}  // namespace rarove::gui
