/*
 * Runs a long job on a worker thread while a modal, frameless window shows its step and
 * percentage. run() starts the thread and spins the dialog's event loop; the worker's progress
 * callback posts queued calls to showStep. The thread's end closes the dialog, after which run()
 * waits for the thread, deletes it and rethrows any exception from the work. running_ stays set
 * for the whole run, so Escape, reject and close requests are refused.
 */
#include "gui/app/import_progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "gui/app/look.h"
#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

ImportProgressWindow::ImportProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TImportExec"));
    setWindowTitle(qs(collect::kRolloverTitle));
    setModal(true);
    setCursor(Qt::WaitCursor);
    setFixedSize(420, 118);

    auto* band = new GradientBand(this);
    band->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    band->setBorder(QColor(0x1c, 0x33, 0x5a));
    // The band is placed by geometry to cover the whole fixed-size window; the labels and bar live
    // in its layout.
    band->setGeometry(rect());

    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(18, 12, 18, 14);
    layout->setSpacing(6);

    auto whiteLabel = [band](const QString& text, const char* name, bool bold) {
        auto* l = new QLabel(text, band);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        return l;
    };
    Descr_ = whiteLabel(qs(collect::kRolloverRunning), "Descr", true);
    layout->addWidget(Descr_);
    Pas_ = whiteLabel(QString(), "Pas", false);
    layout->addWidget(Pas_);

    Bar_ = percentBar(band, 22);
    layout->addWidget(Bar_);
}

void ImportProgressWindow::showStep(const QString& caption, qint64 done, qint64 total) {
    if (Pas_->text() != caption) Pas_->setText(caption);
    const int percent =
        total > 0 ? static_cast<int>(std::min<qint64>(done, total) * 100 / total) : 0;
    Bar_->setValue(percent);
}

QString ImportProgressWindow::step() const {
    return Pas_->text();
}

int ImportProgressWindow::percent() const {
    return Bar_->value();
}

void ImportProgressWindow::run(const Work& work) {
    std::exception_ptr failure;
    // The work reports from its own thread; the window is told only when the step or the
    // percentage changes, so a long step does not flood the program with updates.
    std::string lastCaption;
    int lastPercent = -1;
    const collect::RolloverProgress report = [&, this](std::string_view caption, std::size_t done,
                                                       std::size_t total) {
        const int percent = total > 0 ? static_cast<int>(std::min(done, total) * 100 / total) : 0;
        // This state is touched only on the worker thread, so it needs no lock.
        if (caption == lastCaption && percent == lastPercent) return;
        lastCaption = caption;
        lastPercent = percent;
        const QString text = qs(caption);
        QMetaObject::invokeMethod(
            this, [this, text, percent] { showStep(text, percent, 100); }, Qt::QueuedConnection);
    };
    QThread* thread = QThread::create([&] {
        try {
            work(report);
        } catch (...) {
            // The exception is kept so it can be rethrown on the caller's thread after the window
            // closes.
            failure = std::current_exception();
        }
    });
    // Queued: the thread's end reaches the window through its own event loop.
    connect(thread, &QThread::finished, this, [this] {
        running_ = false;
        done(QDialog::Accepted);
    });
    showStep(QString(), 0, 0);
    running_ = true;
    thread->start();
    exec();
    // Waiting before deleting makes sure the thread has fully stopped; the locals it captured by
    // reference live until here.
    thread->wait();
    delete thread;
    running_ = false;
    if (failure) std::rethrow_exception(failure);
}

void ImportProgressWindow::reject() {
    // Escape or the window manager: not while the work runs.
    if (!running_) QDialog::reject();
}

void ImportProgressWindow::keyPressEvent(QKeyEvent* event) {
    if (running_ && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ImportProgressWindow::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace rarove::gui
