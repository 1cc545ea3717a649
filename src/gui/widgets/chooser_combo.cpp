/*
 * Implements an editable combo box whose typing picks an existing entry and never adds one. A
 * completer over listed_, a copy of the entries optionally sorted by setEntries, offers
 * case-insensitive prefix matches. When editing finishes, chooseTyped takes an exact match, else
 * the first sorted prefix match, maps it to the combo's own index and rewrites the edit line to
 * that entry's full text.
 */
#include "gui/widgets/chooser_combo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>
#include <algorithm>

namespace rarove::gui {

ChooserCombo::ChooserCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text is never inserted as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    listed_ = new QStringListModel(this);
    completer_ = new QCompleter(listed_, this);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setFilterMode(Qt::MatchStartsWith);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setModelSorting(QCompleter::UnsortedModel);
    completer_->setMaxVisibleItems(15);
    setCompleter(completer_);
    // Enter and leaving the box choose after the box's own exact match.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { chooseTyped(); });
}

void ChooserCombo::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Focusing selects the text so typing replaces it.
    lineEdit()->selectAll();
}

bool ChooserCombo::numericLess(const QString& a, const QString& b) {
    bool na = false, nb = false;
    const qlonglong x = a.trimmed().toLongLong(&na);
    const qlonglong y = b.trimmed().toLongLong(&nb);
    // Numbers order by value, ties by plain text: "07" and "7" are both 7, so "07" < "7". Numbers
    // precede non-numbers.
    if (na && nb) return x != y ? x < y : a < b;
    if (na != nb) return na;
    return QString::localeAwareCompare(a, b) < 0;
}

void ChooserCombo::setEntries(const QStringList& entries, int current,
                              const std::function<bool(const QString&, const QString&)>& lessThan) {
    QStringList ordered = entries;
    // listed_ alone is sorted; combo items keep the given order, so `current` indexes the given
    // list.
    if (lessThan) std::stable_sort(ordered.begin(), ordered.end(), lessThan);
    listed_->setStringList(ordered);
    clear();
    addItems(entries);
    setCurrentIndex(current);
    // Index -1 empties the edit line too.
    if (current < 0) setEditText(QString());
}

int ChooserCombo::chooseTyped() {
    const QString typed = currentText();
    if (completer_->popup() && completer_->popup()->isVisible()) completer_->popup()->hide();
    // MatchFixedString is case-insensitive. With "12","3","Abc" sorted by numericLess to
    // "3","12","Abc", typing "1" has no exact match and picks "12".
    int chosen = findText(typed, Qt::MatchFixedString);
    if (chosen < 0 && !typed.trimmed().isEmpty()) {
        const QStringList list = listed_->stringList();
        const auto first = std::find_if(list.begin(), list.end(), [&](const QString& s) {
            return s.startsWith(typed, Qt::CaseInsensitive);
        });
        if (first != list.end()) chosen = findText(*first, Qt::MatchFixedString);
    }
    if (chosen >= 0 && chosen != currentIndex()) setCurrentIndex(chosen);
    // The box shows the entry chosen, the one chosen before when nothing matched.
    const int shown = currentIndex();
    const QString text = shown >= 0 ? itemText(shown) : QString();
    // With no match the previous entry is shown again, or an empty line; -1 is returned.
    if (lineEdit()->text() != text) lineEdit()->setText(text);
    return chosen;
}

}  // namespace rarove::gui
