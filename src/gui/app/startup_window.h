// "Initializare": the initialisation window. A borderless panel centred on the screen that runs
// the start-up sequence once, shows its progress, and then hands over to the main form.
// It stays alive, hidden, for the whole run and owns the program's shared state.
#pragma once

#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"

class QLabel;
class QProgressBar;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

class StartupWindow : public QWidget {
    Q_OBJECT
public:
    // Runs the start-up sequence; the default runs app::runStartup with the program's hooks.
    using StartupRunner = std::function<app::StartupResult(
        app::AppState&, app::Settings&, app::Registry&, const app::StartupProgressFn&)>;

    StartupWindow(const std::filesystem::path& programFolder,
                  std::unique_ptr<app::Registry> registry, StartupRunner runner = {},
                  QWidget* parent = nullptr);
    ~StartupWindow() override;

    // The form shown once the sequence is done.
    void setMainForm(QWidget* form) { mainForm_ = form; }

    app::AppState& state() { return state_; }
    app::Settings& settings() { return settings_; }
    app::Registry& registry() { return *registry_; }
    // The open data folder; null until the sequence has opened it.
    db::Database* database() { return database_.get(); }
    // The sequence has run (whatever its outcome).
    bool finished() const { return finished_; }

signals:
    // The window was closed after the sequence stopped: the program ends.
    void programEnding();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onTimer();
    void showProgress(const app::StartupProgress& progress);

    app::AppState state_;
    app::Settings settings_;
    std::unique_ptr<app::Registry> registry_;
    std::unique_ptr<db::Database> database_;
    StartupRunner runner_;
    QWidget* mainForm_ = nullptr;
    bool finished_ = false;

    QTimer Timer1_;
    QLabel* Label1_;  // title, shadow
    QLabel* Label2_;  // title
    QLabel* Label3_;  // "Evidenta taxelor si impozitelor locale."
    QLabel* Stare_;   // status
    QProgressBar* Bar_;
};

}  // namespace rarove::gui
