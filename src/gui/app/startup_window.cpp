/*
 * A frameless, always-on-top startup window that runs the program's startup sequence once it is
 * first shown. A 50 ms single-shot timer started from showEvent calls onTimer, which runs the
 * runner, passes its progress to the status label and the bar, and keeps the database it returns.
 * Server and general errors are then shown, and the window either hands over to the main form or
 * stays on screen. Until the sequence ends, closing is refused; afterwards Escape or a close emits
 * programEnding.
 */
#include "gui/app/startup_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "db/database.h"
#include "gui/app/look.h"
#include "gui/app/message_dialog.h"

namespace rarove::gui {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

constexpr int kWidth = 440;
constexpr int kHeight = 210;
constexpr int kTitleTop = 22;
constexpr int kTitleHeight = 40;

// The lines are joined with the program's line break, so the message dialog shows them as separate
// lines.
QString joinLines(const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& line : lines)
        out << QString::fromStdString(line);
    return out.join(qs(app::kLineBreak));
}

}  // namespace

StartupWindow::StartupWindow(const std::filesystem::path& programFolder,
                             std::unique_ptr<app::Registry> registry, StartupRunner runner,
                             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      state_(app::AppState::forProgramFolder(programFolder)),
      registry_(std::move(registry)),
      runner_(std::move(runner)) {
    setObjectName(QStringLiteral("TForm1"));
    // Without a given runner, the standard startup, with its standard hooks, is run.
    if (!runner_) {
        runner_ = [](app::AppState& state, app::Settings& settings, app::Registry& reg,
                     const app::StartupProgressFn& progress) {
            return app::runStartup(state, settings, reg, app::standardStartupHooks(), progress);
        };
    }
    setWindowTitle(QStringLiteral("Rarove 2009 - Initializare"));
    setCursor(Qt::WaitCursor);
    setFixedSize(kWidth, kHeight);

    auto* band = new GradientBand(this);
    band->setColors(QColor(0x2f, 0x5f, 0x8f), QColor(0x14, 0x37, 0x5a));
    band->setBorder(QColor(0x0c, 0x22, 0x3a));
    band->setGeometry(rect());

    // The title: a dark copy one step down and right under the white one.
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.9);
    // Label1_ is created first, so Label2_, a later sibling, is drawn over it; the dark copy sits
    // 2 px right and down and shows as a shadow.
    Label1_ = new QLabel(qs(app::kVersionTitle), band);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label2_ = new QLabel(qs(app::kVersionTitle), band);
    Label2_->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {Label1_, Label2_}) {
        l->setFont(titleFont);
        l->setAlignment(Qt::AlignCenter);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, l == Label1_ ? QColor(0x06, 0x14, 0x24) : Qt::white);
        l->setPalette(pal);
    }
    Label1_->setGeometry(2, kTitleTop + 2, kWidth, kTitleHeight);
    Label2_->setGeometry(0, kTitleTop, kWidth, kTitleHeight);

    auto* lower = new QWidget(band);
    // With these constants the area starts at y = 22 + 40 + 4 = 66 and is 440 − 48 = 392 wide and
    // 210 − 22 − 40 − 20 = 128 high.
    lower->setGeometry(24, kTitleTop + kTitleHeight + 4, kWidth - 48,
                       kHeight - kTitleTop - kTitleHeight - 20);
    auto* layout = new QVBoxLayout(lower);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    Label3_ = new QLabel(QStringLiteral("Evidenta taxelor si impozitelor locale."), lower);
    Label3_->setObjectName(QStringLiteral("Label3"));
    Label3_->setAlignment(Qt::AlignCenter);
    QFont subFont = font();
    subFont.setItalic(true);
    subFont.setPointSizeF(subFont.pointSizeF() * 1.1);
    Label3_->setFont(subFont);
    QPalette subPalette = Label3_->palette();
    subPalette.setColor(QPalette::WindowText, QColor(0xdc, 0xe8, 0xf5));
    Label3_->setPalette(subPalette);
    layout->addWidget(Label3_);
    layout->addStretch(1);

    Stare_ = new QLabel(qs(app::kStatusLoadingData), lower);
    Stare_->setObjectName(QStringLiteral("Stare"));
    QPalette statusPalette = Stare_->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::white);
    Stare_->setPalette(statusPalette);
    layout->addWidget(Stare_);

    Bar_ = percentBar(lower, 20);
    layout->addWidget(Bar_);

    Timer1_.setSingleShot(true);
    // The sequence starts from the timer rather than in showEvent, so the event loop can paint the
    // window before the work begins.
    Timer1_.setInterval(50);
    connect(&Timer1_, &QTimer::timeout, this, &StartupWindow::onTimer);

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

StartupWindow::~StartupWindow() = default;

void StartupWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A second show, after a hide, neither restarts the sequence nor starts it twice.
    if (!finished_ && !Timer1_.isActive()) Timer1_.start();
}

void StartupWindow::showProgress(const app::StartupProgress& progress) {
    if (!progress.status.empty()) Stare_->setText(QString::fromStdString(progress.status));
    Bar_->setValue(progress.percent);
    // Keep the window painting while the sequence works.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void StartupWindow::onTimer() {
    if (finished_) return;
    Timer1_.stop();
    // The main form gets its title before the sequence runs.
    if (mainForm_) mainForm_->setWindowTitle(qs(app::kVersionTitle));
    app::StartupResult result =
        runner_(state_, settings_, *registry_,
                [this](const app::StartupProgress& progress) { showProgress(progress); });
    // Set only once the runner has returned; from then on Escape and closing are accepted.
    finished_ = true;
    // The window takes over the database the sequence opened.
    database_ = std::move(result.database);

    // Both errors can appear; the server error comes first, with its own title.
    if (result.serverError)
        MessageDialog::errorMessage(QString::fromStdString(result.serverError->title),
                                    joinLines(result.serverError->lines), this);
    if (!result.error.empty())
        MessageDialog::errorMessage(qs(app::kApplicationTitle),
                                    QString::fromStdString(result.error), this);
    unsetCursor();
    // When the main form is not to be shown, the window stays with the normal cursor as the only
    // way out.
    if (!result.showMainForm()) return;  // stays on screen; closing it ends the program
    hide();
    if (mainForm_) {
        mainForm_->show();
        mainForm_->raise();
        mainForm_->activateWindow();
    }
}

void StartupWindow::keyPressEvent(QKeyEvent* event) {
    // Once the sequence has stopped, Escape closes the window (and ends the program).
    if (event->key() == Qt::Key_Escape && finished_ && isVisible()) {
        // Closing goes through closeEvent, which emits programEnding now that the sequence has
        // finished.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StartupWindow::closeEvent(QCloseEvent* event) {
    if (!finished_) {
        // A close that arrives during the sequence is refused, since the sequence keeps pumping
        // events.
        event->ignore();  // the sequence runs to its end
        return;
    }
    event->accept();
    emit programEnding();
}

}  // namespace rarove::gui
