/*
 * Produces the notices, summonses and enforcement titles as one RTF merge. The selection is
 * checked first, then the kind's template is looked up in the data folder, and the households of
 * one village within the roll range are selected and sorted by ROL. Each household's amounts come
 * from householdAmounts. A household with a positive total gets a list of placeholder pairs and
 * one merged body, numbered consecutively from the first number, with a page break before every
 * body after the first. The merge is driven in a fixed order: source, destination, start, the
 * bodies, then finish and an optional open.
 */
#include "docs/notices.h"

#include <algorithm>
#include <charconv>

#include "app/app_state.h"
#include "app/folder_files.h"
#include "app/refusal.h"
#include "app/settings.h"
#include "app/table_lookups.h"
#include "app/text.h"
#include "db/database.h"

namespace rarove::docs {

namespace {

// The table is indexed by the enum's numeric value. noticeKindNamed upper-cases only its input and
// compares it with the table's name field as it stands, so a match needs that field in upper case.
const NoticeKindInfo kKinds[] = {
    {NoticeKind::Notice, "Instiintari de plata", "Instiintare.rtf", "Instiintare", "INSTIINTARE"},
    {NoticeKind::Summons, "Somatie de plata", "Somatie.rtf", "Somatie", "SOMATIE"},
    {NoticeKind::Title, "Titlu executoriu", "Executoriu.rtf", "Executoriu", "TITLU"},
};

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Tax rows of the default notice layout: one per main tax kind.
constexpr std::size_t kTaxRows = 4;

std::string lei(std::int64_t v) {
    return std::to_string(v);
}

}  // namespace

const NoticeKindInfo& noticeKindInfo(NoticeKind kind) {
    return kKinds[static_cast<int>(kind)];
}

std::optional<NoticeKind> noticeKindNamed(std::string_view name) {
    const auto wanted = app::toUpperAscii(name);
    for (const auto& k : kKinds)
        if (k.name == wanted) return k.kind;
    return std::nullopt;
}

Identity Identity::from(const app::Settings& settings) {
    return {settings.text("JudetulLab"), settings.text("PrimariaLab"), settings.text("CUILab"),
            settings.text("PrimarLab")};
}

// A blank text gives 0. Non-digits, or more than 15 digits, give no value. Fifteen digits always
// fit in an int64, so the parse cannot overflow. For example, " 0042 " gives 42.
std::optional<std::int64_t> rollNumber(std::string_view text) {
    const auto t = app::trim(text);
    if (t.empty()) return 0;
    if (!allDigits(t) || t.size() > 15) return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// The checks run in this order, each naming the control to correct. For example, a from-roll of 5
// with a to-roll of 0 is reported as a wrong interval before the zero check is reached.
void checkSelection(const NoticeSelection& s) {
    if (app::trim(s.village).empty())
        throw app::Refusal::hint(std::string(kNoVillage), std::string(kVillageControl));
    if (s.toRol < s.fromRol)
        throw app::Refusal::hint(std::string(kWrongInterval), std::string(kFromRolControl));
    if (s.toRol == 0)
        throw app::Refusal::hint(std::string(kNoInterval), std::string(kToRolControl));
}

std::vector<std::string> noticeVillages(db::Database& db) {
    // The village file is used when it can be read; otherwise the distinct SATUL values of
    // SoldCalc are used.
    if (auto listed = reg::readVillageFile(db.dataFolder())) return *listed;
    return app::distinctValues(db, db::Folder::Data, "SoldCalc.dbf", "SATUL");
}

bool rollInRange(std::string_view rol, std::int64_t fromRol, std::int64_t toRol) {
    // Bounds adding up to 1 or less, such as 0 and 0 or 0 and 1, mean no range was given, and
    // every roll is accepted.
    if (fromRol + toRol <= 1) return true;
    const auto t = app::trim(rol);
    if (allDigits(t)) {
        // Nine digits at most (CHAR(9)); longer texts cannot be in a six-digit range.
        if (t.size() > 15) return false;
        std::int64_t n = 0;
        std::from_chars(t.data(), t.data() + t.size(), n);
        return n >= fromRol && n <= toRol;
    }
    // A roll that is not all digits is compared as text against the lower bound only.
    return std::string(rol) >= std::to_string(fromRol);
}

std::vector<reg::Household> selectHouseholds(db::Database& db, const NoticeSelection& s) {
    std::vector<reg::Household> list;
    db.forEach(
        "SELECT IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX FROM Gospodar WHERE SATUL = ?",
        {s.village}, [&](const db::Row& r) {
            reg::Household h;
            h.id = collect::leiFromValue(r.value(0));
            h.village = collect::textFromValue(r.value(1));
            h.rol = collect::textFromValue(r.value(2));
            // The range filter runs before the remaining columns are read, so rejected rows cost
            // nothing more.
            if (!rollInRange(h.rol, s.fromRol, s.toRol)) return;
            h.name = collect::textFromValue(r.value(3));
            h.cnp = collect::textFromValue(r.value(4));
            h.address = collect::textFromValue(r.value(5));
            h.type = collect::textFromValue(r.value(6));
            h.noIncreases = app::trim(collect::textFromValue(r.value(7))) == "DA";
            list.push_back(std::move(h));
        });
    // The order is text order, so "10" comes before "9". Equal ROL values keep their query order
    // because the sort is stable.
    std::stable_sort(
        list.begin(), list.end(),
        [](const reg::Household& a, const reg::Household& b) { return a.rol < b.rol; });
    return list;
}

std::string quantityText(std::int64_t scaled) {
    const bool negative = scaled < 0;
    // The magnitude is taken in unsigned arithmetic, which also covers the most negative int64.
    const std::uint64_t v =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    // For example, 12500 gives "1.25", 30000 gives "3", and -5 gives "-0.0005".
    std::string s = std::to_string(v / 10000);
    std::string frac = std::to_string(v % 10000);
    frac.insert(0, 4 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (!frac.empty()) s += "." + frac;
    return negative ? "-" + s : s;
}

std::string documentDate(const std::optional<Date>& date) {
    return date ? collect::displayDate(*date) : std::string();
}

Pairs noticePairs(const Identity& identity, const reg::Household& household,
                  std::string_view village, const HouseholdAmounts& amounts, std::int64_t number,
                  Date registrationDate) {
    Pairs p;
    // Pairs keep the order in which they are added, and repeated keys are allowed: [Judet] is
    // added twice, and [Detalii n] once per matching quantity.
    auto add = [&](std::string key, MergeValue value) {
        p.emplace_back(std::move(key), std::move(value));
    };
    add("[Judet]", identity.county);
    add("[PRIMARIA]", identity.municipality);
    add("[Nr]", lei(number));
    add("[Data]", collect::displayDate(registrationDate));
    add("[CUI]", identity.fiscalCode);
    add("[NumeP]", household.name);
    add("[CNP]", household.cnp);
    add("[TIPCNP]", household.type == reg::kPersonNatural ? "C.N.P." : "C.F.");
    add("[ROL]", household.rol);
    add("[Localitate]", std::string(village));
    add("[Judet]", identity.county);
    add("[Total]", lei(amounts.total));
    for (std::size_t i = 0; i < amounts.taxes.size(); ++i) {
        const auto& t = amounts.taxes[i];
        const auto n = std::to_string(i + 1);
        add("[GRUPA" + n + "]", t.GRUPA);
        // When RAM1 plus CUR1 is negative, the balance is shown as its magnitude and the current
        // and remaining amounts as 0. For example, RAM1 -20 and CUR1 5 give SOLD 15, CURENT 0 and
        // REST 0.
        const auto due = t.RAM1 + t.CUR1;
        add("[SOLD" + n + "]", due < 0 ? lei(-due) : "0");
        add("[CURENT" + n + "]", due < 0 ? "0" : lei(t.CUR1));
        add("[REST" + n + "]", due < 0 ? "0" : lei(t.RAM1));
        // A household with NOTAX shows no penalty here, whatever MAJOR1 holds.
        add("[PENAL" + n + "]", household.noIncreases ? "0" : lei(t.MAJOR1));
        add("[TOTAL" + n + "]", lei(t.DEPLATA));
        bool any = false;
        for (const auto& d : amounts.quantities) {
            // Quantities must match both the tax group and the exact village text passed in.
            if (d.GRUPA != t.GRUPA || d.SATUL != village) continue;
            add("[Detalii" + n + "]", d.DENUM + "   : " + quantityText(d.CANT) + d.UM + ";");
            any = true;
        }
        if (!any) add("[Detalii" + n + "]", "- - -");
    }
    // The default layout has a row for each of the four main tax kinds: a household with
    // fewer lines gets empty rows rather than placeholders printed as text.
    for (std::size_t i = amounts.taxes.size(); i < kTaxRows; ++i) {
        const auto n = std::to_string(i + 1);
        add("[GRUPA" + n + "]", " - ");
        for (const char* key : {"[SOLD", "[CURENT", "[REST", "[PENAL", "[TOTAL"})
            add(key + n + "]", "0");
        add("[Detalii" + n + "]", "- - -");
    }
    bool anyFee = false;
    for (const auto& f : amounts.fees) {
        // Fees with nothing to pay are left out. Each value's tab() parts follow its leading text.
        if (f.DEPLATA == 0) continue;
        MergeValue v(f.DENUM + " " + f.DOCJUS + " din " + documentDate(f.DINDATA) + "  : ");
        v.tab().append(lei(f.DEPLATA) + " lei.");
        add("[Taxe]", std::move(v));
        anyFee = true;
    }
    if (!anyFee) add("[Taxe]", " - ");
    bool anyDebit = false;
    for (const auto& d : amounts.debits) {
        if (d.DEPLATA == 0) continue;
        MergeValue v(d.DENUM + " " + d.DOCJUS + " / " + documentDate(d.DINDATA) + "  : ");
        v.tab().append("restanta : " + lei(d.SUMAC));
        v.tab().append("majorari : " + lei(d.MAJOR));
        v.tab().append("total :" + lei(d.DEPLATA) + " lei.");
        add("[DEBITE]", std::move(v));
        anyDebit = true;
    }
    if (!anyDebit) add("[Debite]", " - ");
    return p;
}

NoticeRun generateNotices(db::Database& db, const app::Settings& settings,
                          const NoticeRequest& request, const NoticeProgress& progress, bool open) {
    const auto& kind = noticeKindInfo(request.kind);
    const auto& sel = request.selection;
    checkSelection(sel);

    const auto templateFile = app::findInFolder(db.dataFolder(), kind.templateFile);
    if (!templateFile)
        throw app::Refusal(app::RefusalKind::Error, std::string(kMissingTemplateTitle),
                           "Va lipseste fisierul " +
                               (db.dataFolder() / std::string(kind.templateFile)).string() + " !" +
                               std::string(app::kLineBreak) + std::string(kUpdateProgram),
                           "");

    const auto households = selectHouseholds(db, sel);
    if (households.empty())
        throw app::Refusal(app::RefusalKind::Error, std::string(kNoHouseholdTitle),
                           std::string(kNoHousehold), "");
    const auto identity = Identity::from(settings);

    RtfMerge merge;
    merge.setSource(*templateFile);
    if (request.file)
        merge.setDestination(*request.file);
    else
        merge.chooseDestination(request.outputFolder, kind.stem);
    merge.start();

    NoticeRun run;
    run.file = merge.destination();
    // Numbers start at the selection's first number and advance only for the households that get a
    // document.
    std::int64_t number = sel.firstNumber;
    bool first = true;
    for (std::size_t i = 0; i < households.size(); ++i) {
        if (progress) progress(i, households.size());
        NoticeEntry e;
        e.household = households[i];
        const auto amounts = householdAmounts(db, e.household, sel.date);
        e.total = amounts.total;
        // A household with a total of 0 or less still gets an entry, but with no pairs and no
        // number.
        if (amounts.total > 0) {
            e.pairs = noticePairs(identity, e.household, sel.village, amounts, number,
                                  sel.registrationDate);
            e.number = number++;
            // A page break goes before every body except the first.
            if (!first) merge.pageBreak();
            first = false;
            for (const auto& [key, value] : e.pairs)
                merge.addPair(key, value);
            merge.writeBody(1);
        }
        run.entries.push_back(std::move(e));
    }
    // A final call with the count equal to the total signals that the loop has finished, before
    // the merge is closed.
    if (progress) progress(households.size(), households.size());
    merge.finish();
    if (open) merge.open();
    return run;
}

}  // namespace rarove::docs
