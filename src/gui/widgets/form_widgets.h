// Small pieces every form uses: numeric boxes with fixed whole and fractional digit counts,
// the forms' Enter and Escape keys, named buttons, header bands, text conversion and the
// display of refusals and database errors.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace rarove::db {
struct FieldDef;
}

namespace rarove::app {
class Refusal;
}

namespace rarove::gui {

inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string ss(const QString& s) {
    return s.toStdString();
}

// The balloon of a decimal separator typed where amounts are whole lei.
inline const QString kWholeLeiHint =
    QStringLiteral("Sumele se introduc in lei, fara subdiviziuni!");

// Makes `control` (an edit, a grid, a grid's cell editor) take whole lei: a decimal separator
// typed into it is refused at once with the balloon kWholeLeiHint, and so are the digits typed
// right after it (the subdivisions), so "12,50" never becomes 1250. `onRefused` runs at the
// separator (a cell editor closes there, its cell keeping the amount it had).
void takeWholeLeiOnly(QWidget* control, std::function<void()> onRefused = {});

// A numeric box: digits only, at most `wholeDigits` before the point and `fractionDigits`
// after it (none when 0), right-aligned. With decimals, "," and "." both type the point.
class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    NumericEdit(int wholeDigits, int fractionDigits, QWidget* parent = nullptr);

    // A box of whole lei (takeWholeLeiOnly), `digits` long.
    static NumericEdit* wholeLei(int digits, QWidget* parent = nullptr);

    // The box for a numeric field of a table: DECIMAL(p,s) holds p - s - 1 whole digits
    // when s > 0, else p.
    static NumericEdit* forField(const db::FieldDef& field, QWidget* parent = nullptr);

    int wholeDigits() const { return whole_; }
    int fractionDigits() const { return fraction_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int whole_;
    int fraction_;
};

// A modal form: Enter moves the focus to the next control (a focused push
// button is pressed instead, and some controls press a named button), Escape closes.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Enter in `control` presses `button`.
    void setEnterPresses(QWidget* control, QAbstractButton* button);
    // Enter in `control` moves the focus on even though the control takes Enter itself
    // (a remarks box).
    void setEnterMoves(QWidget* control);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleEnter(QWidget* focus);
    std::map<QWidget*, QAbstractButton*> presses_;
    std::map<QWidget*, bool> moves_;
};

// A bold caption.
QLabel* boldLabel(const QString& text, QWidget* parent);

// A push button of the forms, named for key handling and tests, at least `minWidth` wide;
// Enter in another control of the form never presses it by default.
QPushButton* formButton(const QString& text, const char* name, QWidget* parent, int minWidth = 110);

// The header band of the dialogs, with a title in white.
QWidget* headerBand(const QString& title, QWidget* parent, QLabel** titleLabel = nullptr);

// Shows a refusal: a balloon complaint at `control` (the form itself when
// null), or an error message with its title.
void showRefusal(const app::Refusal& refusal, QWidget* control, QWidget* form);

// Runs `work`; a refusal goes to showRefusal (control found by `controlOf`), any other
// failure is shown as an error message with the engine's text. Returns true when `work`
// finished.
bool guarded(QWidget* form, const std::function<void()>& work,
             const std::function<QWidget*(const std::string&)>& controlOf = {});

}  // namespace rarove::gui
