// "Initializare...": the window that shows the new year being built from the previous one.
// Borderless and above every other window, it holds the caption line, the step under way
// ("Preiau setarile...", "Calculez ramasitele...") and a bar. The work runs on a thread of its
// own, so the window keeps repainting and the program keeps answering; it cannot be closed
// before the work ends.
#pragma once

#include <QDialog>
#include <functional>

#include "collect/year_rollover.h"

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;

namespace rarove::gui {

class ImportProgressWindow : public QDialog {
    Q_OBJECT
public:
    using Work = std::function<void(const collect::RolloverProgress& progress)>;

    explicit ImportProgressWindow(QWidget* parent = nullptr);

    // Shows the window modally and runs `work` on another thread, the window following its
    // progress; returns when the work has ended, passing on its failure.
    void run(const Work& work);

    // Shows a step and its position (done of total).
    void showStep(const QString& caption, qint64 done, qint64 total);
    QString step() const;
    int percent() const;
    bool running() const { return running_; }

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* Descr_;
    QLabel* Pas_;
    QProgressBar* Bar_;
    bool running_ = false;
};

}  // namespace rarove::gui
