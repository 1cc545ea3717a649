// The progress window, captioned with the work under way ("Centralizez chitantele..."): the small
// borderless progress window shown over a form during long work. The caller sets the caption, the
// maximum and the position; every change of the position pumps pending events so the program keeps
// repainting and answering.
#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace rarove::gui {

class GradientBand;

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // The program's one progress window.
    static ProgressWindow& instance();

    // Disables `form`, gives it the hourglass cursor and shows the window centred over it
    // (over the screen when `form` is null), then lets everything repaint.
    void showOver(QWidget* form);
    // Hides the window, re-enables `form`, restores its cursor and gives it the focus
    // back when it is visible and enabled.
    void hideFrom(QWidget* form);

    void setCaption(const QString& text);
    QString caption() const;
    // A maximum below 1 shows 0% whatever the position.
    void setMaximum(int maximum);
    int maximum() const { return maximum_; }
    // The position is kept within 0 and the maximum. Both pump pending events.
    void setPosition(int position);
    void step(int by = 1) { setPosition(position_ + by); }
    int position() const { return position_; }
    // The percentage the bar shows.
    int percent() const;

private:
    void refresh();

    QLabel* descr_;      // Descr
    QProgressBar* bar_;  // Bar
    int maximum_ = 100;
    int position_ = 0;
    struct Saved {
        QPointer<QWidget> form;
        QPointer<QWidget> focus;
        bool hadCursor = false;
        QCursor cursor;
    } saved_;
};

// Shows the progress window over a form for one scope; the form is given back even
// when the work inside throws.
class ProgressScope {
public:
    ProgressScope(QWidget* form, const QString& caption, int maximum,
                  ProgressWindow& progress = ProgressWindow::instance());
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    ProgressWindow& progressWindow() { return progress_; }

private:
    ProgressWindow& progress_;
    QPointer<QWidget> form_;
};

}  // namespace rarove::gui
