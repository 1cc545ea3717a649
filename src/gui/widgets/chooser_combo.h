// A chooser box that the user types into: what is typed is never changed by the box; a list
// under it shows the entries that start with the typed text (without regard to case), in an
// order of its own (rolls as numbers, names alphabetically). Enter or leaving the box chooses
// the entry equal to the text, else the first entry of that list; when nothing matches, the
// entry chosen before comes back. Arrow keys and the list's mouse clicks choose as usual.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>

class QCompleter;
class QStringListModel;

namespace rarove::gui {

class ChooserCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ChooserCombo(QWidget* parent = nullptr);

    // Replaces the entries (the items, in their index order) and chooses `current` (-1: none).
    // The typing list shows them ordered by `lessThan` (the items' order when empty).
    void setEntries(const QStringList& entries, int current,
                    const std::function<bool(const QString&, const QString&)>& lessThan = {});

    // Chooses as Enter does; returns the index chosen (-1 when nothing is).
    int chooseTyped();

    // Orders texts that are numbers as numbers, before any text that is not.
    static bool numericLess(const QString& a, const QString& b);

protected:
    // Entering the box selects its text, so typing replaces it.
    void focusInEvent(QFocusEvent* event) override;

private:
    QCompleter* completer_;
    QStringListModel* listed_;
};

}  // namespace rarove::gui
