// "Chitante anulate": every cancelled document with its lines, sortable by column, and
// its printed summary.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/accounts.h"
#include "collect/receipt_history.h"
#include "gui/collect/receipt_grids.h"
#include "gui/widgets/form_widgets.h"

class QDateEdit;
class QLabel;
class QPainter;
class QPushButton;
class QTableWidget;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

class CancelledReceiptsWindow : public FormDialog {
    Q_OBJECT
public:
    // `municipality` is the setting PrimariaLab, for the summary's header.
    CancelledReceiptsWindow(db::Database& db, const QString& municipality,
                            QWidget* parent = nullptr);

    // "Chitante anulate" of the lists menu: tells "Nu exista chitante anulate!" when there
    // is none, else shows the list.
    static void open(db::Database& db, const QString& municipality, QWidget* parent = nullptr);

    // Reads the list again in the order of `sort`, keeping the selected document.
    void reload(collect::CancelledSort sort);
    const std::vector<collect::CancelledDocument>& list() const { return list_; }
    std::int64_t selectedDocument() const;

    QTableWidget* documents() const { return Grid_; }
    QTableWidget* lines() const { return GridLinii_; }

    // Draws the summary on pages of the size of `page` (device pixels), the heading on top
    // of each; `newPage` starts the next page. Without it, what does not fit on one page
    // is left out.
    static void paintSummary(QPainter& painter, const QRect& page,
                             const collect::CancelledSummary& summary,
                             const std::function<void()>& newPage = {});

private:
    void showLines();
    void onListClicked();

    db::Database& db_;
    QString municipality_;
    std::vector<collect::CancelledDocument> list_;
    QTableWidget* Grid_;       // "  Chitante anulate"
    QTableWidget* GridLinii_;  // "  Continut chitanta"
    QPushButton* Listeaza_;
    QPushButton* Inchide_;
};

}  // namespace rarove::gui
