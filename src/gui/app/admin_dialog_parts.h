// The pieces the administration's small dialogs share: the coloured title band, the form
// body, the "Memoreaza" / "Renunt" row, item lists, and Enter moving through the fields.
#pragma once

#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QFormLayout;
class QLabel;
class QObject;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace rarove::gui {

// Enter or Return in one of `fields` moves the focus to the next enabled field; in the last
// field it presses `last`.
void moveOnEnter(QObject* parent, std::vector<QWidget*> fields, QPushButton* last);

// The coloured band at the top of the dialog; returns its title label.
QLabel* addHead(QDialog* dialog, QVBoxLayout* root);
QFormLayout* bodyForm(QWidget* body);
// The "Memoreaza" and "Renunt" buttons; "Renunt" rejects the dialog.
void addButtons(QDialog* dialog, QVBoxLayout* root, QPushButton*& save, QPushButton*& cancel);
QComboBox* itemsCombo(QWidget* parent, const char* name, const std::vector<std::string>& items);
// Selects `item`, else the first entry.
void selectItem(QComboBox* combo, const std::string& item);

}  // namespace rarove::gui
