// The receipt history forms: TFIstoricChit ("Istoric chitante"), the documents of one
// household or the documents issued without debit, with reprint, correction and
// cancellation; TFModiChit ("Modificare"), the date, series and number of one document;
// TFChitAnul ("Chitante anulate"), every cancelled document with its summary.
//
// The forms only show and ask: the rules, the checks and the writing are the receipt
// history service's (collect/receipt_history.h).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/accounts.h"
#include "collect/receipt_history.h"
#include "gui/register/register_widgets.h"

class QDateEdit;
class QLabel;
class QPainter;
class QPushButton;
class QTableWidget;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

// Prints the receipt of one document (IDCHIT).
using ReceiptPrinter = std::function<void(std::int64_t idchit)>;

class TFModiChit : public RegisterDialog {
    Q_OBJECT
public:
    // Stores the corrected header; a refusal thrown by it is shown and the dialog stays.
    using Store = std::function<void(const collect::DocumentHeader&)>;

    explicit TFModiChit(QWidget* parent = nullptr);

    // Opens with the document's date, series and number. True when "Modifica" stored them.
    bool edit(const collect::DocumentHeader& start, const Store& store);

    QDateEdit* date() const { return Data_; }
    QLineEdit* series() const { return Seria_; }
    QLineEdit* number() const { return Numarul_; }

private:
    void ModificaClick();

    QDateEdit* Data_;     // "Din data de"
    QLineEdit* Seria_;    // "Seria"
    QLineEdit* Numarul_;  // "Numarul"
    QPushButton* Modifica_;
    QPushButton* Inchide_;
    Store store_;
};

class TFIstoricChit : public RegisterDialog {
    Q_OBJECT
public:
    TFIstoricChit(db::Database& db, app::Role role, collect::HistoryScope scope,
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
    void ListeazaClick();
    void ModificaClick();
    void AnuleazaClick();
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

class TFChitAnul : public RegisterDialog {
    Q_OBJECT
public:
    // `municipality` is the setting PrimariaLab, for the summary's header.
    TFChitAnul(db::Database& db, const QString& municipality, QWidget* parent = nullptr);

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
    void ListeazaClick();

    db::Database& db_;
    QString municipality_;
    std::vector<collect::CancelledDocument> list_;
    QTableWidget* Grid_;       // "  Chitante anulate"
    QTableWidget* GridLinii_;  // "  Continut chitanta"
    QPushButton* Listeaza_;
    QPushButton* Inchide_;
};

}  // namespace rarove::gui
