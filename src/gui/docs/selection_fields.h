// The fields of the forms that choose what a list or a document covers: the village chooser,
// the captions beside the fields, and the grid they stand in.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

namespace rarove::gui {

// A caption for `buddy`, which takes the focus on its mnemonic.
QLabel* captionFor(const QString& text, QWidget* buddy);

// The village chooser, named for key handling and tests.
QComboBox* villageChooser(const QString& name, int minimumWidth, QWidget* parent);

// Fills the chooser with `first` (when not empty: "all villages") and the villages, keeping
// the village chosen before when it is still there, else the first line.
void fillVillages(QComboBox* chooser, const std::vector<std::string>& villages,
                  const QString& first = {});

// The grid of the fields, captions right-aligned in column 0 and fields from column 1.
QGridLayout* fieldGrid();
// Adds a captioned field at `row`; a field spanning columns stretches over them.
void addField(QGridLayout* grid, int row, const QString& caption, QWidget* field, int span = 1);

}  // namespace rarove::gui
