// Helpers of the main-program tests: typing into a control, reading the message dialog,
// and answering every message dialog that comes up while a piece of work runs.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "gui/app/message_dialog.h"

namespace rarove::test {

// Types `text` into `w` key by key, as the keyboard would.
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        const QChar u = c.toUpper();
        int key = Qt::Key_unknown;
        if (u >= QLatin1Char('A') && u <= QLatin1Char('Z'))
            key = Qt::Key_A + (u.unicode() - 'A');
        else if (u >= QLatin1Char('0') && u <= QLatin1Char('9'))
            key = Qt::Key_0 + (u.unicode() - '0');
        else if (u == QLatin1Char(' '))
            key = Qt::Key_Space;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Empties an edit with the keyboard: select all, then Backspace.
inline void clearByKeys(QWidget* w) {
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(w, &all);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(w, &back);
}

// What a message dialog showed.
struct Shown {
    QString title;
    QString text;  // the lines, joined with "\n"
    QString caption;
};

inline Shown readMessage(QDialog& d) {
    Shown s;
    if (auto* t = d.findChild<QLabel*>(QStringLiteral("Titlu"))) s.title = t->text();
    if (auto* m = d.findChild<QLabel*>(QStringLiteral("Mesaj"))) {
        QTextDocument doc;
        doc.setHtml(m->text());
        s.text = doc.toPlainText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    s.caption = d.windowTitle();
    return s;
}

// Records every message dialog shown while it lives and answers it with `answer`
// (a MessageDialog result: 1 "OK", 6 "DA", 7 "NU", 2 "RENUNT").
class MessageAnswerer {
public:
    explicit MessageAnswerer(int answer = gui::MessageDialog::ResultOk) : answer_(answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<gui::MessageDialog*>(QApplication::activeModalWidget());
            if (!d || d->property("answered").toBool()) return;
            d->setProperty("answered", true);
            shown.push_back(readMessage(*d));
            const char* name = answer_ == gui::MessageDialog::ResultDa   ? "BE1"
                               : answer_ == gui::MessageDialog::ResultNu ? "BE2"
                               : answer_ == gui::MessageDialog::ResultOk ? "BE4"
                                                                         : "BE3";
            auto* b = d->findChild<QPushButton*>(QString::fromLatin1(name));
            if (b && b->isVisible())
                b->click();
            else
                d->reject();
        });
        timer_.start(10);
    }
    void setAnswer(int answer) { answer_ = answer; }

    std::vector<Shown> shown;

private:
    int answer_;
    QTimer timer_;
};

// Processes events until `done` holds or `ms` pass; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace rarove::test
