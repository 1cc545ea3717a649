// The message dialog, captioned with each message's title: the program's one message dialog. Every
// error, warning, information and yes/no question goes through it; no form uses the platform's
// stock message boxes.
#pragma once

#include <QDialog>
#include <QStyle>

#include "gui/app/look.h"

class QLabel;

namespace rarove::gui {

class MessageDialog : public QDialog {
    Q_OBJECT
public:
    // The kind chooses caption, icon and colours; any value other than 0, 2 and 3
    // looks like an error.
    enum Kind : int { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };
    // Button set bits.
    enum Button : int { Da = 1, Nu = 2, Ok = 4, Renunt = 8 };
    // Answers (the platform's standard dialog answers).
    enum Result : int { ResultOk = 1, ResultRenunt = 2, ResultDa = 6, ResultNu = 7 };

    struct Look {
        QString caption;
        QStyle::StandardPixmap icon;
        QColor bandFrom;
        QColor bandTo;
        ButtonColors buttons;
    };
    static Look lookOf(int kind);

    // Client width of the dialog; the buttons are spread evenly across it.
    static constexpr int kWidth = 342;
    static constexpr int kButtonWidth = 73;
    static constexpr int kButtonHeight = 25;

    explicit MessageDialog(QWidget* parent = nullptr);

    // Rebuilds the dialog for one message and shows it modally. Returns the answer:
    // 6, 7, 1 or 2 for "DA", "NU", "OK", "RENUNT"; 2 for Escape or closing the window,
    // and 2 at once, without showing anything, when the button set is empty.
    int ask(const QString& title, const QString& text, int buttonSet, int kind);

    // The same on a dialog of its own, placed over `parent` (the active window when null).
    static int message(const QString& title, const QString& text, int buttonSet, int kind,
                       QWidget* parent = nullptr);

    // The combinations the forms use. A question is answered yes only by "DA".
    static void errorMessage(const QString& title, const QString& text, QWidget* parent = nullptr);
    static void informationMessage(const QString& title, const QString& text,
                                   QWidget* parent = nullptr);
    static void warningMessage(const QString& title, const QString& text,
                               QWidget* parent = nullptr);
    static bool confirmationQuestion(const QString& title, const QString& text,
                                     QWidget* parent = nullptr);
    static bool warningQuestion(const QString& title, const QString& text,
                                QWidget* parent = nullptr);

    // The message area's rich text for a message: one centred paragraph per line.
    // Lines end at CR (CR LF and a lone LF count as one break). A line holding the
    // character 1 switches bold on, one holding the character 2 switches it off; both
    // characters are removed and the style carries over to the following lines.
    static QString messageHtml(const QString& text);

private:
    void applyLook(const Look& look);
    int placeButtons(int buttonSet);
    void fitAndCentre();

    int result_ = ResultRenunt;
    GradientBand* top_;
    GradientBand* bottom_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* text_;
    StyledButton* buttons_[4];  // BE1 "DA", BE2 "NU", BE3 "RENUNT", BE4 "OK"
};

}  // namespace rarove::gui
