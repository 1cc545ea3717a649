/*
 * Builds the parts that the administration dialogs share, plus an event filter that turns Enter
 * into field-to-field movement. A dialog calls addHead and bodyForm for its top band and body,
 * addButtons for its save and cancel row, and itemsCombo and selectItem for fixed lists. It calls
 * moveOnEnter once all its fields exist. Every widget, layout and filter created here is handed to
 * a Qt parent or layout that owns it.
 */
#include "gui/app/admin_dialog_parts.h"

#include <QComboBox>
#include <QDialog>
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

// Installed as an event filter on each field. Its QObject parent owns it, so nothing needs to
// delete it.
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
        // Only a bare or keypad Enter is taken; Shift+Enter or Ctrl+Enter pass through to the
        // field unchanged.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i] != watched) continue;
            // Enter in the last field presses the button instead of moving focus.
            if (i + 1 == fields_.size()) {
                last_->click();
            } else {
                std::size_t next = i + 1;
                // Skips disabled fields but stops at the last one without checking it. With fields
                // A, B, C and B disabled, Enter in A focuses C.
                while (next + 1 < fields_.size() && !fields_[next]->isEnabled())
                    ++next;
                fields_[next]->setFocus(Qt::TabFocusReason);
            }
            // Consuming the key keeps the dialog from also treating this Enter as a default-button
            // press.
            return true;
        }
        return false;
    }

private:
    std::vector<QWidget*> fields_;
    QPushButton* last_;
};

}  // namespace

// The coloured band at the top of the dialog with its title.
QLabel* addHead(QDialog* dialog, QVBoxLayout* root) {
    auto* head = new GradientBand(dialog);
    // Both band colours are given as Windows-style colour numbers and converted by
    // colorFromWindows.
    head->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    head->setFixedHeight(38);
    auto* layout = new QHBoxLayout(head);
    layout->setContentsMargins(14, 0, 14, 0);
    auto* title = new QLabel(head);
    title->setObjectName(QStringLiteral("Titlu"));
    QFont font = title->font();
    font.setBold(true);
    // The title is bold and 15% larger than the label's inherited font, drawn white through the
    // palette.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    layout->addWidget(title);
    root->addWidget(head);
    // Returned with no text; the caller sets it each time the dialog is used.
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
    // The leading stretch pushes both buttons to the right edge.
    row->addStretch(1);
    save = new QPushButton(QStringLiteral("Memoreaza"), dialog);
    save->setObjectName(QStringLiteral("Memoreaza"));
    cancel = new QPushButton(QStringLiteral("Renunt"), dialog);
    cancel->setObjectName(QStringLiteral("Renunt"));
    for (QPushButton* b : {save, cancel}) {
        b->setMinimumSize(96, 28);
        // Not auto-default, so no button claims Enter and the Enter filter decides what it does.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    root->addLayout(row);
    // Only cancel is wired here; the caller connects save to its own handler.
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
    // findText gives -1 for an item not in the list, which falls back to the first entry.
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

void moveOnEnter(QObject* parent, std::vector<QWidget*> fields, QPushButton* last) {
    // The filter's QObject parent deletes it, so it does not leak.
    new EnterKeys(parent, std::move(fields), last);
}

}  // namespace rarove::gui
