// "Nomenclator Coduri clasificare bugetara": the list of claim groups
// with their budget classification codes, where groups are added, their codes changed
// and the groups an office added deleted. Opened modally from the administration form
// and from the forms that need a code that is missing.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "cash/classification_codes.h"

class QPushButton;
class QTableView;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

class ClassificationModel;
class ClassificationCodeDialog;

class ClassificationCodesWindow : public QDialog {
    Q_OBJECT
public:
    explicit ClassificationCodesWindow(QWidget* parent = nullptr);
    ~ClassificationCodesWindow() override;

    // Shows the nomenclature of `codes` modally, listed by kind then name; returns when
    // the form closes.
    void showNomenclature(cash::ClassificationCodes& codes);

    // The steps of showNomenclature() around the modal run: fill the grid from `codes`
    // in the opening order, and let go of it when the form closes.
    void load(cash::ClassificationCodes& codes);
    void release();

    QTableView* grid() const { return SMDBGrid1_; }
    ClassificationCodeDialog* entryDialog() const { return entry_; }
    // The row under the grid's cursor; none when the grid is empty.
    std::optional<cash::ClassificationCode> currentRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void onAddClicked();
    void onModifyClicked();
    void onDeleteClicked();
    void onColumnTitleClicked(int column);

    // Reads the rows again in the current order and puts the cursor on the row `idCod`,
    // else on the row at `fallbackRow` (or the last one).
    void reopen(std::optional<std::int64_t> idCod, int fallbackRow = 0);
    // Runs `work` with the controls disabled, then reads the rows again and puts the cursor
    // on the row `work` returns (the row that was current when it returns none). Failures
    // are shown, never thrown.
    void change(const std::function<std::optional<std::int64_t>()>& work);

    cash::ClassificationCodes* codes_ = nullptr;
    cash::ClassificationOrder order_ = cash::ClassificationOrder::TipGrupa;
    ClassificationModel* model_;
    QTableView* SMDBGrid1_;
    QPushButton* Adauga_;
    QPushButton* Modifica_;
    QPushButton* Sterge_;
    QPushButton* Inchide_;
    ClassificationCodeDialog* entry_;
};

// Opens the nomenclature over the data folder of `db`, whose identifier counters live in
// `countersFolder` (the data folder), modally over `parent`.
void openClassificationCodes(db::Database& db, const std::filesystem::path& countersFolder,
                             QWidget* parent = nullptr);

}  // namespace rarove::gui
