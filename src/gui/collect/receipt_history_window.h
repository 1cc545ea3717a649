// "Istoric chitante": the documents of one household, or the documents issued without
// debit, with reprint, correction and cancellation. The window only shows and asks: the
// rules, the checks and the writing are the receipt history service's
// (collect/receipt_history.h).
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

class ReceiptHistoryWindow : public FormDialog {
    Q_OBJECT
public:
    ReceiptHistoryWindow(db::Database& db, app::Role role, collect::HistoryScope scope,
                         const QString& title, QWidget* parent = nullptr);

    // "Listeaza" prints through this; the button stays disabled while none is set.
    void setReceiptPrinter(ReceiptPrinter print);

    // Whether a document was cancelled while the window was open: the caller then
    // recalculates the household's account.
    bool cancelledAny() const { return cancelledAny_; }

    // Reads the documents again and keeps the selection on `idchit` when it is still there.
    void reload(std::int64_t idchit = 0);
    // The selected document; 0 when there is none.
    std::int64_t selectedDocument() const;

    QTableWidget* documents() const { return Grid_; }
    QTableWidget* lines() const { return GridLinii_; }

private:
    void showLines();
    void onListClicked();
    void onModifyClicked();
    void onCancelClicked();
    QWidget* controlOf(const std::string& name) const;

    db::Database& db_;
    app::Role role_;
    collect::HistoryScope scope_;
    collect::ReceiptHistory history_;
    ReceiptPrinter print_;
    bool cancelledAny_ = false;

    QTableWidget* Grid_;       // "  Chitante taiate"
    QTableWidget* GridLinii_;  // "  Continut chitanta"
    QPushButton* Modifica_;
    QPushButton* Listeaza_;
    QPushButton* Anuleaza_;
    QPushButton* Inchide_;
};

// Opens the history of a household (or, without one, of the documents issued without
// debit) for the logged-in user. Returns whether a document was cancelled.
bool openReceiptHistory(db::Database& db, const app::CurrentUser& user,
                        const collect::HistoryScope& scope, const ReceiptPrinter& print = {},
                        QWidget* parent = nullptr,
                        const QString& title = qs(collect::kHistoryTitle));

}  // namespace rarove::gui
