/*
 * Provides two modal edit dialogs for the administration: one for a locality with its zone and
 * rank, and one for a user with role, identity document and receipt numbering. Each constructor
 * lays out a title band, a form and the Memoreaza/Renunt row from local helpers, then wires Enter
 * navigation ending on Memoreaza. edit fills the fields and keeps the caller's store callback only
 * while exec runs. It returns true only when that callback accepted the input. MemoreazaClick
 * gathers the fields and calls the callback, then either closes the dialog or shows the complaint
 * beside the first field and stays open.
 */
#include "gui/app/admin_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/look.h"

namespace rarove::gui {

namespace {

// Uses the view's length rather than a terminator, since a string_view need not end in a null; the
// bytes are read as UTF-8.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Enter or Return in a field moves the focus to the next field; in the last field it
// presses the button.
class EnterKeys : public QObject {
public:
    EnterKeys(QObject* parent, std::vector<QWidget*> fields, QPushButton* last)
        : QObject(parent), fields_(std::move(fields)), last_(last) {
        for (QWidget* f : fields_)
            f->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Any modifier other than the keypad flag lets the key through untouched.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i] != watched) continue;
            // From the last field, the key becomes a click on the button.
            if (i + 1 == fields_.size()) {
                last_->click();
            } else {
                std::size_t next = i + 1;
                // Disabled fields are stepped over, but the loop never goes past the last field,
                // which takes focus even if it is disabled.
                while (next + 1 < fields_.size() && !fields_[next]->isEnabled())
                    ++next;
                fields_[next]->setFocus(Qt::TabFocusReason);
            }
            // Returning true swallows the key, so neither the field nor the dialog sees it.
            return true;
        }
        return false;
    }

private:
    std::vector<QWidget*> fields_;
    QPushButton* last_;
};

// The coloured band at the top of the dialog with its title.
QLabel* addHead(QDialog* dialog, QVBoxLayout* root) {
    auto* head = new GradientBand(dialog);
    // Colour numbers are passed in Windows form and converted by colorFromWindows.
    head->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    head->setFixedHeight(38);
    auto* layout = new QHBoxLayout(head);
    layout->setContentsMargins(14, 0, 14, 0);
    auto* title = new QLabel(head);
    title->setObjectName(QStringLiteral("Titlu"));
    QFont font = title->font();
    font.setBold(true);
    // Bold and 15% larger than the label's inherited font, drawn in white through the palette.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    layout->addWidget(title);
    root->addWidget(head);
    // The text is left empty; edit sets it each time the dialog is shown.
    return title;
}

QFormLayout* bodyForm(QWidget* body) {
    auto* form = new QFormLayout(body);
    form->setContentsMargins(18, 16, 18, 10);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

void addButtons(QDialog* dialog, QVBoxLayout* root, QPushButton*& save, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(18, 6, 18, 16);
    row->setSpacing(10);
    // The leading stretch keeps the buttons right-aligned.
    row->addStretch(1);
    save = new QPushButton(QStringLiteral("Memoreaza"), dialog);
    save->setObjectName(QStringLiteral("Memoreaza"));
    cancel = new QPushButton(QStringLiteral("Renunt"), dialog);
    cancel->setObjectName(QStringLiteral("Renunt"));
    for (QPushButton* b : {save, cancel}) {
        b->setMinimumSize(96, 28);
        // Auto-default is off so that no button claims Enter; EnterKeys handles it instead.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    root->addLayout(row);
    // Save is left unconnected here; each dialog connects it to its own MemoreazaClick.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QComboBox* itemsCombo(QWidget* parent, const char* name, const std::vector<std::string>& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const auto& item : items)
        combo->addItem(QString::fromStdString(item));
    return combo;
}

void selectItem(QComboBox* combo, const std::string& item) {
    const int i = combo->findText(QString::fromStdString(item));
    // A missing item, for which findText returns -1, selects index 0 instead.
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

}  // namespace

// ---- TAddZonaF ------------------------------------------------------------

TAddZonaF::TAddZonaF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddZonaF"));
    setWindowTitle(QStringLiteral("Constante de calcul"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    title_ = addHead(this, root);

    auto* body = new QWidget(this);
    auto* form = bodyForm(body);
    Localitate_ = new QLineEdit(body);
    Localitate_->setObjectName(QStringLiteral("Localitate"));
    // Upper-case input, limited to the locality's character count.
    setupUpperCaseEdit(Localitate_, static_cast<int>(app::kLocalityChars));
    Localitate_->setMinimumWidth(260);
    // Zone and rank are filled from fixed lists in app, so the user picks rather than types them.
    Zona_ = itemsCombo(body, "Zona", app::zoneItems());
    Rang_ = itemsCombo(body, "Rang", app::rankItems());
    form->addRow(QStringLiteral("Localitatea"), Localitate_);
    form->addRow(QStringLiteral("Zona"), Zona_);
    form->addRow(QStringLiteral("Rangul"), Rang_);
    root->addWidget(body);
    addButtons(this, root, Memoreaza_, Renunt_);
    // Enter walks Localitate, Zona and Rang, then presses Memoreaza.
    new EnterKeys(this, {Localitate_, Zona_, Rang_}, Memoreaza_);
    connect(Memoreaza_, &QPushButton::clicked, this, &TAddZonaF::MemoreazaClick);
    // Fixed to the size the finished layout asks for, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

// Shows the dialog modally and blocks in exec until Memoreaza succeeds or the user cancels.
bool TAddZonaF::edit(const QString& title, const app::Locality& start, const Store& store) {
    setWindowTitle(title);
    title_->setText(title);
    Localitate_->setText(QString::fromStdString(start.name));
    // A zone or rank not in its list shows the first item, so saving without touching it stores
    // that item.
    selectItem(Zona_, start.zone);
    selectItem(Rang_, start.rank);
    // The callback is held only while exec runs and is cleared afterwards, so a click outside edit
    // does nothing.
    store_ = store;
    Localitate_->setFocus(Qt::OtherFocusReason);
    // The name is selected so that typing replaces it.
    Localitate_->selectAll();
    const bool stored = exec() == QDialog::Accepted;
    store_ = nullptr;
    return stored;
}

void TAddZonaF::MemoreazaClick() {
    // With no callback, the dialog was not opened through edit, so the click is ignored.
    if (!store_) return;
    const app::EditOutcome outcome =
        store_(Localitate_->text().toStdString(), Zona_->currentText().toStdString(),
               Rang_->currentText().toStdString());
    if (!outcome.ok()) {
        // Every complaint is shown beside the locality field, whichever value the callback
        // rejected, and the dialog stays open for correction.
        complain(qs(outcome.complaint), Localitate_);
        Localitate_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Accepting only after the callback succeeded is what makes edit return true.
    accept();
}

// ---- TFAddUser ------------------------------------------------------------

TFAddUser::TFAddUser(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAddUser"));
    setWindowTitle(QStringLiteral("Utilizatori"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    title_ = addHead(this, root);

    auto* body = new QWidget(this);
    auto* form = bodyForm(body);
    Nume_ = new QLineEdit(body);
    Nume_->setObjectName(QStringLiteral("Nume"));
    setupUpperCaseEdit(Nume_, static_cast<int>(app::kUserNameChars));
    Nume_->setMinimumWidth(260);
    Rang_ = new QComboBox(body);
    Rang_->setObjectName(QStringLiteral("Rang"));
    // Each role item carries its enum value as data, and only these two roles are offered. edit
    // and MemoreazaClick find and read the role by that data, not by its text.
    Rang_->addItem(qs(app::roleName(app::Role::OperatorDeRol)),
                   static_cast<int>(app::Role::OperatorDeRol));
    Rang_->addItem(qs(app::roleName(app::Role::Casier)), static_cast<int>(app::Role::Casier));
    Legit_ = new QLineEdit(body);
    Legit_->setObjectName(QStringLiteral("Legit"));
    Legit_->setMaxLength(static_cast<int>(app::kIdentityDocumentChars));
    form->addRow(QStringLiteral("Nume utilizator"), Nume_);
    form->addRow(QStringLiteral("Rang"), Rang_);
    form->addRow(QStringLiteral("Legitimatia"), Legit_);

    // The receipt numbering, under its own heading, aligned with the fields above.
    auto* receipts = new QLabel(QStringLiteral("Chitante"), body);
    QFont bold = receipts->font();
    bold.setBold(true);
    receipts->setFont(bold);
    // A single-widget row spans both columns and acts as a heading for the receipt fields.
    form->addRow(receipts);
    Seria_ = new QLineEdit(body);
    Seria_->setObjectName(QStringLiteral("Seria"));
    Seria_->setMaxLength(static_cast<int>(app::kSeriesChars));
    Numar_ = new QLineEdit(body);
    Numar_->setObjectName(QStringLiteral("Numar"));
    // Accepts only digits, at most kReceiptNumberDigits of them; an empty field is also accepted
    // and passed on as an empty string.
    Numar_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(app::kReceiptNumberDigits)), Numar_));
    Numar_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Seria"), Seria_);
    form->addRow(QStringLiteral("De la nr."), Numar_);
    root->addWidget(body);
    addButtons(this, root, Memoreaza_, Renunt_);
    // Enter moves from the name down to the receipt number, then presses Memoreaza.
    new EnterKeys(this, {Nume_, Rang_, Legit_, Seria_, Numar_}, Memoreaza_);
    connect(Memoreaza_, &QPushButton::clicked, this, &TFAddUser::MemoreazaClick);
    setFixedSize(sizeHint());
}

bool TFAddUser::edit(const QString& title, const app::UserInput& start, bool nameReadOnly,
                     const Store& store) {
    setWindowTitle(title);
    title_->setText(title);
    Nume_->setText(QString::fromStdString(start.name));
    Nume_->setReadOnly(nameReadOnly);
    const int role = Rang_->findData(static_cast<int>(start.role));
    // A role outside the two offered falls back to the first item, OperatorDeRol.
    Rang_->setCurrentIndex(role >= 0 ? role : 0);
    Legit_->setText(QString::fromStdString(start.identityDocument));
    Seria_->setText(QString::fromStdString(start.series));
    Numar_->setText(QString::fromStdString(start.nextNumber));
    store_ = store;
    // With the name locked, focus starts on the role, since the name cannot be edited.
    QWidget* first = nameReadOnly ? static_cast<QWidget*>(Rang_) : Nume_;
    first->setFocus(Qt::OtherFocusReason);
    const bool stored = exec() == QDialog::Accepted;
    // Cleared after exec returns, so the callback cannot be called once edit is over.
    store_ = nullptr;
    return stored;
}

void TFAddUser::MemoreazaClick() {
    if (!store_) return;
    app::UserInput input;
    input.name = Nume_->text().toStdString();
    // The role is read back from the item's data, so the enum value round-trips whatever name is
    // shown.
    input.role = static_cast<app::Role>(Rang_->currentData().toInt());
    input.identityDocument = Legit_->text().toStdString();
    input.series = Seria_->text().toStdString();
    // The number is passed on as text and may be empty.
    input.nextNumber = Numar_->text().toStdString();
    const app::EditOutcome outcome = store_(input);
    if (!outcome.ok()) {
        // Every complaint points at the name field, even when it is read-only, and the dialog
        // stays open.
        complain(qs(outcome.complaint), Nume_);
        Nume_->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

}  // namespace rarove::gui
