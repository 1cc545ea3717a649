/*
 * The entry dialog for one claim group, with three edits for the name, the natural-person code and
 * the legal-person code. The caller first calls clear() or fill(), then run(). run() keeps a
 * pointer to the codes object only while exec() is running. "Memoreaza", or Enter in the last
 * edit, calls onSaveClicked. It has the codes object check the typed entry, writes the tidied
 * texts back, and then either points a balloon at the faulty edit or accepts. Nothing is stored
 * here: after run() returns true, the caller reads entry() and stores it.
 */
#include "gui/cash/classification_code_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>
#include <functional>

#include "app/app_state.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/look.h"
#include "gui/app/message_dialog.h"
#include "gui/cash/title_band.h"

namespace rarove::gui {

namespace {

// The size is passed explicitly, so the view does not need to be null-terminated.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Enter or Return in an edit runs `action` instead of moving on.
class EnterRuns : public QObject {
public:
    EnterRuns(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action)) {}

protected:
    // Only a bare Enter or Return is consumed, and the action runs. Every other event, including
    // other keys, goes on to the edit unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Enter on the keypad carries KeypadModifier, so that modifier is masked out. Shift, Ctrl
        // or Alt with Enter is not consumed.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

}  // namespace

ClassificationCodeDialog::ClassificationCodeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFAddCODCL"));
    setWindowTitle(qs(cash::kEntryCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(titleBand(this, qs(cash::kAddTitle), &title_));

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(18, 16, 18, 10);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Edit1_ = new QLineEdit(body);
    Edit1_->setObjectName(QStringLiteral("Denumire"));
    Edit1_->setMaxLength(static_cast<int>(cash::kGroupNameChars));
    Edit1_->setMinimumWidth(380);
    // A name that cannot be changed (modifying) looks it.
    Edit1_->setStyleSheet(
        QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));
    Edit2_ = new QLineEdit(body);
    Edit2_->setObjectName(QStringLiteral("ContF"));
    Edit3_ = new QLineEdit(body);
    Edit3_->setObjectName(QStringLiteral("ContJ"));
    for (QLineEdit* code : {Edit2_, Edit3_}) {
        setupUpperCaseEdit(code, static_cast<int>(cash::kClassificationCodeChars));
        // Room for a whole treasury account.
        code->setMinimumWidth(code->fontMetrics().horizontalAdvance(QString(26, QLatin1Char('W'))));
        code->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    enterMovesFocus(Edit1_);
    enterMovesFocus(Edit2_);
    // Enter in the legal-person edit saves, the same as clicking "Memoreaza". The filter has
    // Edit3_ as its parent, so it is deleted together with the edit.
    Edit3_->installEventFilter(new EnterRuns(Edit3_, [this] { onSaveClicked(); }));
    form->addRow(QStringLiteral("Denumirea creantei"), Edit1_);
    form->addRow(QStringLiteral("Cont P.Fizica"), Edit2_);
    form->addRow(QStringLiteral("Cont P.Juridica"), Edit3_);
    root->addWidget(body);

    // The common case is one code for both kinds of person: every change of the
    // natural-person code is copied whole into the legal-person code.
    connect(Edit2_, &QLineEdit::textChanged, Edit3_, &QLineEdit::setText);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 6, 18, 16);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Memoreaza_ = new QPushButton(QStringLiteral("&Memoreaza"), this);
    Memoreaza_->setObjectName(QStringLiteral("Memoreaza"));
    Renunt_ = new QPushButton(QStringLiteral("&Renunt"), this);
    Renunt_->setObjectName(QStringLiteral("Renunt"));
    for (QPushButton* b : {Memoreaza_, Renunt_}) {
        b->setMinimumSize(96, 28);
        // With no auto-default button, QDialog does not turn an Enter typed in an edit into a
        // button click. Enter is handled only by the edits' own key handling.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    // The size is fixed to the layout's hint, so this must come after every row and button has
    // been added. Widgets added later would not grow the dialog.
    setFixedSize(sizeHint());

    connect(Memoreaza_, &QPushButton::clicked, this, &ClassificationCodeDialog::onSaveClicked);
    // Rejecting makes exec() return Rejected, so run() returns false.
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

void ClassificationCodeDialog::setNameReadOnly(bool readOnly) {
    Edit1_->setReadOnly(readOnly);
    // The look follows the property.
    Edit1_->style()->unpolish(Edit1_);
    Edit1_->style()->polish(Edit1_);
}

void ClassificationCodeDialog::clear() {
    Edit1_->clear();
    // Clearing the natural-person code also clears the legal-person code through the copy
    // connection; Edit3_ is still cleared explicitly.
    Edit2_->clear();
    Edit3_->clear();
    setNameReadOnly(false);
}

void ClassificationCodeDialog::fill(const cash::ClassificationCode& row) {
    Edit1_->setText(QString::fromStdString(row.grupa));
    Edit2_->setText(QString::fromStdString(row.codClF));  // copies into Edit3_ ...
    Edit3_->setText(QString::fromStdString(row.codClJ));  // ... so this comes after
    setNameReadOnly(true);
}

bool ClassificationCodeDialog::run(const cash::ClassificationCodes& codes, const QString& title,
                                   std::optional<std::int64_t> idCod) {
    // codes_ is set only for the length of exec(). onSaveClicked does nothing while it is null.
    codes_ = &codes;
    idCod_ = idCod;
    title_->setText(title);
    // After fill() the name is read-only, so focus starts on the natural-person code.
    QLineEdit* first = Edit1_->isReadOnly() ? Edit2_ : Edit1_;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
    if (parentWidget()) {
        const QWidget* over = parentWidget()->window();
        // Centres the dialog over the parent's top-level window. For example, a window centre of
        // (600,400) and a dialog centre of (200,80) put the dialog's top-left corner at (400,320).
        move(over->geometry().center() - rect().center());
    }
    const bool stored = exec() == QDialog::Accepted;
    codes_ = nullptr;
    return stored;
}

cash::ClassificationEntry ClassificationCodeDialog::entry() const {
    return {Edit1_->text().toStdString(), Edit2_->text().toStdString(),
            Edit3_->text().toStdString()};
}

// Grupa, and any field not listed, maps to the name edit.
QLineEdit* ClassificationCodeDialog::editOf(cash::EntryField field) const {
    switch (field) {
        case cash::EntryField::CodClF:
            return Edit2_;
        case cash::EntryField::CodClJ:
            return Edit3_;
        case cash::EntryField::Grupa:
            break;
    }
    return Edit1_;
}

void ClassificationCodeDialog::onSaveClicked() {
    if (!codes_) return;
    cash::ClassificationEntry e = entry();
    std::optional<cash::EntryProblem> problem;
    try {
        problem = codes_->check(e, idCod_);
    } catch (const std::exception& ex) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromStdString(ex.what()),
                                    this);
        return;
    }
    // The tidied texts go back into the edits. Setting the natural-person code copies it
    // into the legal-person code, so that one is set last.
    Edit1_->setText(QString::fromStdString(e.grupa));
    Edit2_->setText(QString::fromStdString(e.codClF));
    Edit3_->setText(QString::fromStdString(e.codClJ));
    // When there is a problem, the dialog stays open. Focus moves to the edit named by the problem
    // and a balloon shows the message there.
    if (problem) {
        QLineEdit* at = editOf(problem->field);
        at->setFocus(Qt::OtherFocusReason);
        complain(QString::fromStdString(problem->message), at);
        return;
    }
    accept();
}

}  // namespace rarove::gui
