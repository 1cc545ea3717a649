// Small helpers of the dialog tests: where the focus is, Enter, retyping a field, the items
// of a combo box, and an opener that also notes whether the progress window was still up.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "app/file_opener.h"
#include "gui/app/progress_window.h"
#include "gui_events.h"
#include "shell_support.h"

namespace rarove::test {

inline QString focusName(QDialog& d) {
    return d.focusWidget() ? d.focusWidget()->objectName() : QString();
}

inline void enter(QDialog& d) {
    pressKey(&d, Qt::Key_Return);
    QApplication::processEvents();
}

// Replaces the text of the focused edit, as typed.
inline void retype(QDialog& d, const QString& text) {
    clearByKeys(d.focusWidget());
    typeText(d.focusWidget(), text);
}

inline QStringList items(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Records the files opened and whether the progress window was still up at the time.
class WatchingOpener : public app::FileOpener {
public:
    void open(const std::filesystem::path& file) override {
        opened.push_back(file);
        progressShown.push_back(gui::ProgressWindow::instance().isVisible());
    }
    std::vector<std::filesystem::path> opened;
    std::vector<bool> progressShown;
};

}  // namespace rarove::test
