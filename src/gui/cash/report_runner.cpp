/*
 * Runs a report build under a progress window and saves the result. Each public function picks the
 * progress text, file stem and builder for its report and hands them to make(). make() wraps the
 * build in a throttled Progress, then saves and opens the sheet, all inside guarded, so a failure
 * leaves the returned path empty.
 */
#include "gui/cash/report_runner.h"

#include <QElapsedTimer>
#include <functional>

#include "app/app_state.h"
#include "gui/app/progress_window.h"
#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

namespace {

// The progress window for one report: a new text shows at once; the bar moves (and
// events are pumped) at most every 50 ms.
class Progress {
public:
    Progress(QWidget* form, std::string_view text) : scope_(form, qs(text), 100) { timer_.start(); }
    // Example: with one caption, calls at 20 ms and 60 ms after the last update: the first is
    // dropped, the second moves the bar and restarts the timer; a new caption updates at once
    // whatever the time.
    void operator()(std::string_view text, int percent) {
        auto& window = scope_.progressWindow();
        const QString caption = qs(text);
        if (caption != window.caption()) {
            window.setCaption(caption);
        } else if (timer_.elapsed() < 50) {
            return;
        }
        timer_.restart();
        window.setPosition(percent);
    }

private:
    ProgressScope scope_;
    QElapsedTimer timer_;
};

std::filesystem::path make(
    QWidget* form, const app::AppState& state, std::string_view text, std::string_view stem,
    const std::function<cash::SpreadsheetWriter(const std::function<void(std::string_view, int)>&)>&
        build) {
    std::filesystem::path file;
    guarded(form, [&] {
        cash::SpreadsheetWriter sheet;
        {
            Progress progress(form, text);
            // std::ref makes the std::function call this very Progress rather than a copy, so the
            // caption and timer checks carry across calls.
            sheet = build(std::ref(progress));
        }
        // file is set only after saveAndOpen returns; a throw in the build or the save leaves it
        // empty.
        file = cash::saveAndOpen(sheet, state.outputFolder, stem);
    });
    return file;
}

}  // namespace

std::filesystem::path makeCentralizer(QWidget* form, const app::AppState& state,
                                      const app::Settings& settings, db::Database& db,
                                      const cash::CentralizerRequest& request) {
    const auto& info = cash::centralizerInfo(request.report);
    // The receipt list has its own text; the other reports say creating or preparing according to
    // the info's scoped flag.
    const std::string_view text = request.report == cash::Centralizer::ReceiptList
                                      ? cash::kSearchingReceipts
                                  : info.scoped ? cash::kCreatingCentralizer
                                                : cash::kPreparingCentralizer;
    return make(form, state, text, info.stem, [&](const auto& progress) {
        return cash::buildCentralizer(db, settings, state.user, request, progress);
    });
}

std::filesystem::path makeBordereau(QWidget* form, const app::AppState& state,
                                    const app::Settings& settings, db::Database& db,
                                    const cash::BordereauKey& key) {
    return make(
        form, state, cash::kProcessingData, cash::kBordereauStem,
        [&](const auto& progress) { return cash::buildBordereau(db, settings, key, progress); });
}

std::filesystem::path makeBordereauCentralizer(QWidget* form, const app::AppState& state,
                                               const app::Settings& settings, db::Database& db,
                                               std::chrono::year_month_day from,
                                               std::chrono::year_month_day to) {
    return make(form, state, cash::kProcessingData, cash::kBordereauStem,
                [&](const auto& progress) {
                    return cash::buildBordereauCentralizer(db, settings, from, to, progress);
                });
}

}  // namespace rarove::gui
