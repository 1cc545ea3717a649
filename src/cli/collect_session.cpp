/*
 * Turns the collection rows that the account and pay verbs print into (field name, value) pairs,
 * and renders them as tab-separated text or as JSON objects. fieldsOf fixes the field order for
 * each row type and shows dates as dd.MM.yyyy text. printRowsText prints those values by position
 * under a header supplied by the caller, while rowsJson keys them by name. CollectSession::open
 * consumes --village, --rol and --date, opens the register session, finds the household and
 * computes its account for that date. Refusals of the collection are printed to standard error by
 * printCollectRefusal.
 */
#include "cli/collect_session.h"

#include "app/app_state.h"
#include "db/errors.h"
#include "register/households.h"

namespace rarove::cli {

namespace {

// An absent date becomes an empty string, so text and JSON both show "" here, never null.
FieldValue dateField(const std::optional<collect::Date>& d) {
    return d ? collect::displayDate(*d) : std::string();
}

}  // namespace

// The order of the pairs is the output order. printRowsText ignores the names and prints by
// position, so a caller's header must list the fields in this same order.
Fields fieldsOf(const collect::TaxRow& r) {
    return {{"IDRES", r.IDRES},     {"GRUPA", r.GRUPA},    {"SUMA", r.SUMA},
            {"REST", r.REST},       {"REDUC", r.REDUC},    {"SCUTIRE", r.SCUTIRE},
            {"DATOR", r.DATOR},     {"DEPOZ", r.DEPOZ},    {"MAJOR", r.MAJOR},
            {"TIP", r.TIP},         {"CUR1", r.CUR1},      {"RAM1", r.RAM1},
            {"MAJOR1", r.MAJOR1},   {"RED1", r.RED1},      {"SCUT1", r.SCUT1},
            {"DEPLATA", r.DEPLATA}, {"ACHITAT", r.ACHITAT}};
}

Fields fieldsOf(const collect::FeeRow& r) {
    return {{"IDDAT", r.IDDAT},     {"GRUPA", r.GRUPA},
            {"DENUM", r.DENUM},     {"DOCJUS", r.DOCJUS},
            {"NR", r.NR},           {"TIP", r.TIP},
            {"SUMA", r.SUMA},       {"DINDATA", dateField(r.DINDATA)},
            {"SUMA2", r.SUMA2},     {"RESTINI", r.RESTINI},
            {"REST", r.REST},       {"REDUC", r.REDUC},
            {"CUR1", r.CUR1},       {"REST1", r.REST1},
            {"DEPLATA", r.DEPLATA}, {"ACHITAT", r.ACHITAT}};
}

Fields fieldsOf(const collect::DebitRow& r) {
    return {{"IDDEB", r.IDDEB},
            {"GRUPA", r.GRUPA},
            {"DOCJUS", r.DOCJUS},
            {"NR", r.NR},
            {"CATEG", r.CATEG},
            {"DENUM", r.DENUM},
            {"DINDATA", dateField(r.DINDATA)},
            {"PENDATA", dateField(r.PENDATA)},
            {"SUMAINI", r.SUMAINI},
            {"SUMAC", r.SUMAC},
            {"MAJOR", r.MAJOR},
            {"DEPLATA", r.DEPLATA},
            {"ACHITAT", r.ACHITAT}};
}

Fields fieldsOf(const collect::ReceiptRow& r) {
    return {{"IDCHIT", r.IDCHIT},
            {"IDGOS", r.IDGOS},
            {"IDANUL", r.IDANUL},
            {"SERIA", r.SERIA},
            {"NR", r.NR},
            {"DATAI", collect::displayDate(r.DATAI)},
            {"SATUL", r.SATUL},
            {"ROL", r.ROL},
            {"GRUPA", r.GRUPA},
            {"DENUM", r.DENUM},
            {"CODCLAS", r.CODCLAS},
            {"NUMEP", r.NUMEP},
            {"CNP", r.CNP},
            {"ADRESA", r.ADRESA},
            {"TIPF", r.TIPF},
            {"PLATNUME", r.PLATNUME},
            {"INCANUME", r.INCANUME},
            {"LEGITIMA", r.LEGITIMA},
            {"RESTANTA", r.RESTANTA},
            {"MAJOREST", r.MAJOREST},
            {"DEPOZIT", r.DEPOZIT},
            {"CURENT", r.CURENT},
            {"MAJOR", r.MAJOR},
            {"REDUCERE", r.REDUCERE},
            {"TOTAL", r.TOTAL},
            {"TIP", r.TIP}};
}

// The header is printed even when `rows` is empty. Each value is written as it is held, whether
// int64 or string, with a tab before every cell but the first.
void printRowsText(std::ostream& out, const std::vector<Fields>& rows,
                   const std::vector<std::string>& header) {
    for (size_t i = 0; i < header.size(); ++i)
        out << (i ? "\t" : "") << header[i];
    out << "\n";
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            out << (i ? "\t" : "");
            std::visit([&](const auto& v) { out << v; }, row[i].second);
        }
        out << "\n";
    }
}

// Each row becomes one object keyed by field name, and an empty `rows` gives an empty array. A
// name repeated within one row keeps only its last value.
Json rowsJson(const std::vector<Fields>& rows) {
    Json list = Json::array();
    for (const auto& row : rows) {
        Json object = Json::object();
        for (const auto& [name, value] : row)
            std::visit([&](const auto& v) { object[name] = v; }, value);
        list.push_back(std::move(object));
    }
    return list;
}

// All three options are taken and the date is parsed before any data is opened, so a usage error
// leaves the data folder untouched. An unknown village/ROL pair throws db::Error rather than
// UsageError. The date range check has to wait until the session is open, because the rules come
// from the data folder's settings.
CollectSession CollectSession::open(Context& ctx) {
    std::string village, rol, dateText;
    if (!takeOption(ctx.args, "--village", village)) throw UsageError("--village is required");
    if (!takeOption(ctx.args, "--rol", rol)) throw UsageError("--rol is required");
    if (!takeOption(ctx.args, "--date", dateText)) throw UsageError("--date is required");
    const auto date = collect::parseDisplayDate(dateText);
    if (!date) throw UsageError("--date takes dd.MM.yyyy");
    CollectSession s;
    s.session = RegisterSession::open(ctx);
    reg::HouseholdRegister households(*s.session.db, *s.session.counters, s.session.settings,
                                      s.session.villages);
    auto h = households.find(village, rol);
    if (!h) throw db::Error("Nu exista gospodaria cu ROL " + rol + " in " + village);
    s.household = *h;
    const auto rules = collect::AccountRules::from(s.session.settings);
    // The screen's date control takes only dates of the working year.
    if (!rules.acceptsDate(*date))
        throw UsageError("--date must lie between " + collect::displayDate(rules.firstDate()) +
                         " and " + collect::displayDate(rules.lastDate()));
    s.account = collect::HouseholdAccount::compute(*s.session.db, s.household, *date, rules);
    return s;
}

// Only an Error refusal prints its title. Both "\r\n" and a lone "\r" become "\n", and a bare "\n"
// is kept; for example, "a\r\nb\rc" prints as "a\nb\nc". The result is always 1.
int printCollectRefusal(const Context& ctx, const app::Refusal& refusal) {
    auto& err = *ctx.err;
    if (refusal.kind() == app::RefusalKind::Error) err << refusal.title() << "\n";
    std::string text = refusal.what();
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            lines += text[i];
        }
    }
    err << lines << "\n";
    return 1;
}

}  // namespace rarove::cli
