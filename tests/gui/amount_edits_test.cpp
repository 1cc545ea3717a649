// The amount boxes every form uses: a whole-lei box refuses a separator and the subdivisions
// typed after it with the balloon; a box with decimals takes "," and "." alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <memory>

#include "gui/app/balloon.h"
#include "gui/widgets/form_widgets.h"

namespace {

using rarove::gui::BalloonHint;
using rarove::gui::NumericEdit;

// Sends one key press per character, with Qt::Key_unknown and the character as its text, and no
// key release, so the edit handles each character as typed input.
void typeInto(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST(AmountEdits, WholeLeiRefusesSeparatorsAndTheSubdivisionsAfterThem) {
    struct Case {
        const char* typed;
        const char* kept;
        bool balloon;
    };
    // A separator keeps the digits typed before it, refuses itself and everything after it, and
    // shows the balloon. A lone "," leaves the box empty.
    const Case cases[] = {
        {"1250", "1250", false}, {"12,50", "12", true}, {"12.5", "12", true}, {",", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        BalloonHint::instance().hide();
        // Each case gets a new box, so text and timing from the previous case cannot carry over.
        auto edit = std::unique_ptr<NumericEdit>(NumericEdit::wholeLei(6));
        edit->show();
        typeInto(edit.get(), QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.kept));
        EXPECT_EQ(BalloonHint::instance().isVisible(), c.balloon);
        if (c.balloon) {
            EXPECT_EQ(BalloonHint::instance().text(),
                      "Sumele se introduc in lei, fara subdiviziuni!");
        }
        BalloonHint::instance().hide();
    }
}

TEST(AmountEdits, DigitsTypedAfterAPauseAreANewEntry) {
    BalloonHint::instance().hide();
    auto edit = std::unique_ptr<NumericEdit>(NumericEdit::wholeLei(6));
    edit->show();
    typeInto(edit.get(), "7,");
    // After a pause of more than a second, the 5 is appended as a new entry, giving 75, instead of
    // being refused as a subdivision of the 7.
    QThread::msleep(1100);
    typeInto(edit.get(), "5");
    EXPECT_EQ(edit->text(), "75");
    BalloonHint::instance().hide();
}

TEST(AmountEdits, DecimalBoxesTakeCommaAndPoint) {
    for (const char* typed : {"12,5", "12.5"}) {
        SCOPED_TRACE(typed);
        // The two-argument box takes either separator and shows it as ".", with no balloon.
        NumericEdit edit(4, 2);
        edit.show();
        typeInto(&edit, QString::fromLatin1(typed));
        EXPECT_EQ(edit.text(), "12.5");
        EXPECT_FALSE(BalloonHint::instance().isVisible());
    }
}

}  // namespace
