/*
 * Shows modal message boxes in four looks (error, information, warning, confirmation) with up to
 * four answer buttons. Each static helper goes through message, which builds a dialog owned by the
 * caller's window, calls ask, then deletes the dialog. ask sets the title and text, applies the
 * look from lookOf, lays out the chosen buttons in the bottom band with placeButtons, sizes and
 * centres the dialog with fitAndCentre, and runs it. Control characters in the text switch bold
 * lines on and off; messageHtml turns them into HTML.
 */
#include "gui/app/message_dialog.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace rarove::gui {

namespace {

// Values in the 0x00BBGGRR order read by colorFromWindows, so red sits in the lowest byte.
constexpr quint32 clBlack = 0x000000;
constexpr quint32 clWhite = 0xFFFFFF;
constexpr quint32 clRed = 0x0000FF;
constexpr quint32 clBlue = 0xFF0000;

constexpr int kTopHeight = 52;
constexpr int kBottomHeight = 45;
constexpr int kTextMargin = 14;

ButtonColors buttonColors(quint32 face, quint32 pressed, quint32 hot, quint32 light,
                          quint32 shadow) {
    return {colorFromWindows(face), colorFromWindows(pressed), colorFromWindows(hot),
            colorFromWindows(light), colorFromWindows(shadow)};
}

// Buttons in the order they are shown, with the bit that shows each and its answer.
struct ButtonDef {
    const char* name;
    const char* caption;
    int bit;
    int result;
};
// The array order is both the left-to-right order and the index into buttons_; the first shown
// button becomes the default.
constexpr ButtonDef kButtons[4] = {
    {"BE1", "DA", MessageDialog::Da, MessageDialog::ResultDa},
    {"BE2", "NU", MessageDialog::Nu, MessageDialog::ResultNu},
    {"BE3", "RENUNT", MessageDialog::Renunt, MessageDialog::ResultRenunt},
    {"BE4", "OK", MessageDialog::Ok, MessageDialog::ResultOk},
};

// Prefers the caller's top-level window, then the active modal widget, then the active window; the
// result can still be null.
QWidget* ownerFor(QWidget* parent) {
    if (parent) return parent->window();
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

}  // namespace

// Any kind other than Warning, Information or Confirmation, Error included, gets the error look.
// Both bands use the same pair of gradient colours.
MessageDialog::Look MessageDialog::lookOf(int kind) {
    switch (kind) {
        case Warning:
            return {QStringLiteral("Atentie !"), QStyle::SP_MessageBoxWarning,
                    colorFromWindows(9089463), colorFromWindows(2307640),
                    buttonColors(1780012, 329479, 5470067, 13819870, clBlack)};
        case Information:
            return {QStringLiteral("Informatie"), QStyle::SP_MessageBoxInformation,
                    colorFromWindows(16441057), colorFromWindows(12255232),
                    buttonColors(clBlue, 9633792, 16752029, 16768991, clWhite)};
        case Confirmation:
            return {QStringLiteral("Confirmare"), QStyle::SP_MessageBoxQuestion,
                    colorFromWindows(13869697), colorFromWindows(10247990),
                    buttonColors(11036217, 9633792, 13538929, 16380396, clBlack)};
        default:
            return {QStringLiteral("Eroare"), QStyle::SP_MessageBoxCritical,
                    colorFromWindows(14013951), colorFromWindows(255),
                    buttonColors(clRed, 166, 10198015, 14277119, clWhite)};
    }
}

// All four buttons are built once and shown or hidden on each ask. SetFixedSize makes the dialog
// follow its layout's size hint.
MessageDialog::MessageDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TErori"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    top_ = new GradientBand(this);
    top_->setObjectName(QStringLiteral("Sus"));
    top_->setFixedWidth(kWidth);
    top_->setMinimumHeight(kTopHeight);
    auto* topLayout = new QHBoxLayout(top_);
    topLayout->setContentsMargins(12, 10, 12, 10);
    topLayout->setSpacing(12);
    icon_ = new QLabel(top_);
    icon_->setObjectName(QStringLiteral("Icon"));
    icon_->setFixedSize(32, 32);
    topLayout->addWidget(icon_, 0, Qt::AlignVCenter);
    title_ = new QLabel(top_);
    title_->setObjectName(QStringLiteral("Titlu"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    title_->setFont(titleFont);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(titlePalette);
    auto* shadow = new QGraphicsDropShadowEffect(title_);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(2);
    shadow->setColor(QColor(0, 0, 0, 140));
    title_->setGraphicsEffect(shadow);
    topLayout->addWidget(title_, 1, Qt::AlignVCenter);
    layout->addWidget(top_);

    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("Mijloc"));
    middle->setAutoFillBackground(true);
    QPalette middlePalette = middle->palette();
    middlePalette.setColor(QPalette::Window, Qt::white);
    middle->setPalette(middlePalette);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(kTextMargin, 18, kTextMargin, 18);
    text_ = new QLabel(middle);
    text_->setObjectName(QStringLiteral("Mesaj"));
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    text_->setTextInteractionFlags(Qt::NoTextInteraction);
    // A fixed width gives heightForWidth in fitAndCentre a definite width to wrap against.
    text_->setFixedWidth(kWidth - 2 * kTextMargin);
    QPalette textPalette = text_->palette();
    textPalette.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    text_->setPalette(textPalette);
    middleLayout->addWidget(text_);
    layout->addWidget(middle);

    bottom_ = new GradientBand(this);
    bottom_->setObjectName(QStringLiteral("Jos"));
    // bottom_ has no layout; placeButtons positions its buttons by hand.
    bottom_->setFixedSize(kWidth, kBottomHeight);
    for (int i = 0; i < 4; ++i) {
        const ButtonDef& def = kButtons[i];
        auto* b = new StyledButton(QString::fromLatin1(def.caption), bottom_);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setAutoDefault(true);
        const int result = def.result;
        // Each button stores its answer and accepts. Closing from the title bar leaves the
        // ResultRenunt preset by ask.
        connect(b, &QPushButton::clicked, this, [this, result] {
            result_ = result;
            accept();
        });
        buttons_[i] = b;
    }
    layout->addWidget(bottom_);
}

// CRLF is collapsed first, so it gives one line break, not two. A line with char 1 is bold, and
// bold continues onto later lines. A line with char 2 turns bold off, starting with that line. For
// example, "A\n\1B\nC\2\nD" renders A plain, B bold, C plain and D plain.
QString MessageDialog::messageHtml(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));

    QString html;
    bool bold = false;
    for (QString line : t.split(QLatin1Char('\r'))) {
        if (line.contains(QChar(1))) {
            line.remove(QChar(1));
            bold = true;
        }
        if (line.contains(QChar(2))) {
            line.remove(QChar(2));
            bold = false;
        }
        // An empty line becomes a non-breaking space so the blank paragraph keeps its height.
        // Escaping stops message text from being read as markup, even though the label is rich
        // text.
        QString body = line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped();
        if (bold) body = QStringLiteral("<b>") + body + QStringLiteral("</b>");
        html += QStringLiteral("<p align=\"center\" style=\"margin:0; white-space:pre-wrap\">") +
                body + QStringLiteral("</p>");
    }
    return html;
}

void MessageDialog::applyLook(const Look& look) {
    setWindowTitle(look.caption);
    icon_->setPixmap(style()->standardIcon(look.icon, nullptr, this).pixmap(32, 32));
    top_->setColors(look.bandFrom, look.bandTo);
    bottom_->setColors(look.bandFrom, look.bandTo);
    for (StyledButton* b : buttons_)
        b->setColors(look.buttons);
}

// Returns the number of buttons shown. The default flag is cleared on every button first, so none
// is left over from an earlier call.
int MessageDialog::placeButtons(int buttonSet) {
    int visible = 0;
    for (const ButtonDef& def : kButtons)
        if (buttonSet & def.bit) ++visible;
    if (visible == 0) {
        for (StyledButton* b : buttons_)
            b->hide();
        return 0;
    }

    // The buttons share equal gaps. With two buttons, gap = (kWidth − 2·kButtonWidth)/3; the first
    // starts at gap and the second at 2·gap + kButtonWidth. Any remainder from the division widens
    // the right margin.
    const int gap = (kWidth - kButtonWidth * visible) / (visible + 1);
    const int y = (kBottomHeight - kButtonHeight) / 2;
    int i = 0;
    StyledButton* first = nullptr;
    for (int k = 0; k < 4; ++k) {
        StyledButton* b = buttons_[k];
        b->setDefault(false);
        if (!(buttonSet & kButtons[k].bit)) {
            b->hide();
            continue;
        }
        ++i;
        b->move(i * gap + (i - 1) * kButtonWidth, y);
        b->show();
        if (!first) first = b;
    }
    // Enter answers with the first button shown.
    first->setDefault(true);
    first->setFocus(Qt::OtherFocusReason);
    return visible;
}

// Fixing the label to its wrapped height lets adjustSize compute the full dialog height. The
// dialog is centred on the parent's screen, or on the primary screen without a parent, and keeps
// its position when there is no screen.
void MessageDialog::fitAndCentre() {
    text_->setFixedHeight(text_->heightForWidth(text_->width()));
    adjustSize();
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

// ResultRenunt is also the answer when no button bit is set; in that case the dialog is never
// shown.
int MessageDialog::ask(const QString& title, const QString& text, int buttonSet, int kind) {
    result_ = ResultRenunt;
    title_->setText(title);
    text_->setText(messageHtml(text));
    applyLook(lookOf(kind));
    if (placeButtons(buttonSet) == 0) return ResultRenunt;
    fitAndCentre();
    exec();
    return result_;
}

int MessageDialog::message(const QString& title, const QString& text, int buttonSet, int kind,
                           QWidget* parent) {
    // QPointer becomes null if the dialog is destroyed during exec, and deleting a null pointer
    // does nothing.
    QPointer<MessageDialog> dialog = new MessageDialog(ownerFor(parent));
    const int result = dialog->ask(title, text, buttonSet, kind);
    delete dialog.data();
    return result;
}

void MessageDialog::errorMessage(const QString& title, const QString& text, QWidget* parent) {
    message(title, text, Ok, Error, parent);
}

void MessageDialog::informationMessage(const QString& title, const QString& text, QWidget* parent) {
    message(title, text, Ok, Information, parent);
}

void MessageDialog::warningMessage(const QString& title, const QString& text, QWidget* parent) {
    message(title, text, Ok, Warning, parent);
}

// True only for DA; NU or closing the window gives false.
bool MessageDialog::confirmationQuestion(const QString& title, const QString& text,
                                         QWidget* parent) {
    return message(title, text, Da | Nu, Confirmation, parent) == ResultDa;
}

bool MessageDialog::warningQuestion(const QString& title, const QString& text, QWidget* parent) {
    return message(title, text, Da | Nu, Warning, parent) == ResultDa;
}

}  // namespace rarove::gui
