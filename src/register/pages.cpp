/*
 * Describes each declaration page as an ordered list of typed fields and moves page values between
 * the boxes' text form and the page tables. The layouts are built once and checked against the
 * schema. loadPage reads a household's row, or inserts a default row and returns the cleared page.
 * savePage lays the typed texts over the stored ones, converts every field with storedValue,
 * applies the page-11 rule, then in one transaction creates any missing row and updates only the
 * page's columns. The file also sets a page-7 quantity for a whole village and computes the
 * taxable-value preview from the settings' rates.
 */
#include "register/pages.h"

#include <algorithm>
#include <stdexcept>

#include "app/settings.h"
#include "app/text.h"
#include "db/database.h"
#include "db/schema.h"
#include "register/numbers.h"

namespace rarove::reg {
namespace {

// The land pages have five zone columns, A to E, one more than kZones lists for buildings.
const std::array<std::string_view, 5> kLandZones = {"A", "B", "C", "D", "E"};

// Field order matters: readStored and savePage match columns to parameters by position in this
// list.
void add(PageLayout& p, std::string name, FieldKind kind) {
    p.fields.push_back({std::move(name), kind});
}

// Every name must be a field of the table: the layouts are the only source of field
// names in the statements of this file.
void checkAgainstSchema(const PageLayout& p) {
    // A table or field missing from the schema is a programming error and throws std::logic_error.
    const auto* table = db::findTable(p.table);
    if (!table) throw std::logic_error("no table " + p.table);
    for (const auto& f : p.fields)
        if (!table->findField(f.name))
            throw std::logic_error("no field " + f.name + " in " + p.table);
}

std::vector<PageLayout> buildLayouts() {
    // Indexed by page number; slot 0 stays default-constructed so that pageLayout can index
    // directly.
    std::vector<PageLayout> pages(kLastPage + 1);
    auto page = [&](int n, std::string table, std::string title) -> PageLayout& {
        pages[static_cast<size_t>(n)].page = n;
        pages[static_cast<size_t>(n)].table = std::move(table);
        pages[static_cast<size_t>(n)].title = std::move(title);
        return pages[static_cast<size_t>(n)];
    };
    const auto num = [](int n) { return std::to_string(n); };

    // 11 lines times 5 zones gives 55 fields, L1A to L11E.
    auto& p1 = page(1, "PAG1.dbf", "Teren Extravilan");
    for (int i = 1; i <= 11; ++i)
        for (auto z : kLandZones)
            add(p1, "L" + num(i) + std::string(z), FieldKind::Decimal);

    // Each of the four buildings has nine fields, so 36 in all.
    auto& p2 = page(2, "PAG2.dbf", "Impozit pe cladiri");
    for (int n = 1; n <= 4; ++n) {
        const auto c = "C" + num(n);
        add(p2, c + "S", FieldKind::Decimal);
        add(p2, c + "A", FieldKind::Whole);
        add(p2, c + "C", FieldKind::Material);
        add(p2, c + "Z", FieldKind::Zone);
        add(p2, c + "R", FieldKind::Rank);
        add(p2, "NR" + num(n), FieldKind::Dwelling);
        add(p2, "V" + num(n), FieldKind::Whole);
        add(p2, "AM" + num(n), FieldKind::Check);
        add(p2, "INV" + num(n), FieldKind::Check);
    }

    // Page 3 holds the rest of PAG2.dbf's fields: two annexes, the first with no suffix and the
    // second with "2".
    auto& p3 = page(3, "PAG2.dbf", "Impozit pe cladiri anexe");
    for (std::string suffix : {"", "2"}) {
        add(p3, "CAS" + suffix, FieldKind::Decimal);
        add(p3, "CAA" + suffix, FieldKind::Whole);
        add(p3, "CAC" + suffix, FieldKind::Material);
        add(p3, "CAZ" + suffix, FieldKind::Zone);
        add(p3, "CAR" + suffix, FieldKind::Rank);
    }
    for (int n = 1; n <= 2; ++n) {
        add(p3, "VA" + num(n), FieldKind::Whole);
        add(p3, "AMA" + num(n), FieldKind::Check);
        add(p3, "INVA" + num(n), FieldKind::Check);
    }

    // CCA to CCE, then AL1A to AL8E: 5 + 40 = 45 fields.
    auto& p4 = page(4, "PAG4.dbf", "Teren intravilan");
    for (auto z : kLandZones)
        add(p4, "CC" + std::string(z), FieldKind::Decimal);
    for (int i = 1; i <= 8; ++i)
        for (auto z : kLandZones)
            add(p4, "AL" + num(i) + std::string(z), FieldKind::Decimal);

    // Pages 5, 8, 9 and 10 all keep their fields in PAG5.dbf.
    auto& p5 = page(5, "PAG5.dbf", "Mijloace de transport");
    for (int i = 1; i <= 16; ++i)
        add(p5, "AUTO" + num(i), FieldKind::Whole);
    add(p5, "ALTE", FieldKind::Whole);
    for (int i = 1; i <= 4; ++i)
        add(p5, "REM" + num(i), FieldKind::Whole);
    for (int i = 1; i <= 4; ++i) {
        add(p5, "TRAC" + num(i), FieldKind::Whole);
        add(p5, "TBUC" + num(i), FieldKind::Whole);
    }
    for (std::string f : {"ATB1", "ATB2", "ATBNR1", "ATBNR2"})
        add(p5, f, FieldKind::Whole);

    auto& p6 = page(6, "PAG6.dbf", "Taxa de pasune");
    for (int i = 1; i <= 4; ++i)
        add(p6, "LIN" + num(i), FieldKind::Whole);

    auto& p7 = page(7, "PAG7.dbf", "Alte taxe");
    for (int i = 1; i <= 6; ++i)
        add(p7, "LIN" + num(i), FieldKind::Whole);

    auto& p8 = page(8, "PAG5.dbf", "Autovechicule transport marfa peste 12 tone / bucati");
    for (int r = 1; r <= 15; ++r) {
        add(p8, "G" + num(r) + "A", FieldKind::Whole);
        add(p8, "G" + num(r) + "B", FieldKind::Whole);
    }

    auto& p9 = page(9, "PAG5.dbf", "Combinatii autovehicule peste 12 tone / bucati");
    for (int r = 1; r <= 24; ++r) {
        add(p9, "GC" + num(r) + "A", FieldKind::Whole);
        add(p9, "GC" + num(r) + "B", FieldKind::Whole);
    }

    auto& p10 = page(10, "PAG5.dbf", "Mijloace de transport pe apa");
    for (int i = 1; i <= 13; ++i)
        add(p10, "APA" + num(i), FieldKind::Whole);

    // LIN1 to LIN4 each pair with a SOLD and PEN field; LIN5 to LIN11 stand alone.
    auto& p11 = page(11, "PAG8.dbf", "Restante din evidentele anterioare");
    for (int k = 1; k <= 4; ++k) {
        add(p11, "SOLD" + num(k), FieldKind::Whole);
        add(p11, "LIN" + num(k), FieldKind::Whole);
        add(p11, "PEN" + num(k), FieldKind::Whole);
    }
    for (int k = 5; k <= 11; ++k)
        add(p11, "LIN" + num(k), FieldKind::Whole);

    // Runs on the first call of layouts(), so any mismatch with the schema throws before a layout
    // is ever used.
    for (int n = kFirstPage; n <= kLastPage; ++n)
        checkAgainstSchema(pages[static_cast<size_t>(n)]);
    return pages;
}

const std::vector<PageLayout>& layouts() {
    // Function-local static: built on first use, with initialization that C++ makes thread-safe.
    static const std::vector<PageLayout> all = buildLayouts();
    return all;
}

template <size_t N>
bool inList(const std::array<std::string_view, N>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

template <size_t N>
int indexIn(const std::array<std::string_view, N>& list, std::string_view text) {
    const auto it = std::find(list.begin(), list.end(), text);
    // Returns -1 when the text is absent, which callers treat as invalid.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The default value of a field on a cleared page; the dwelling of building n is n.
std::string clearedValue(const PageField& f, const app::Settings& settings) {
    switch (f.kind) {
        case FieldKind::Zone:
            return defaultZone(settings);
        case FieldKind::Rank:
            return defaultRank(settings);
        case FieldKind::Material:
            return "1";
        case FieldKind::Dwelling:
            // "NR3".substr(2) gives "3", which is the index of dwelling "3" in kDwellings.
            // Material "1" is "3,4 SAU 5".
            return f.name.substr(2);  // NR<n>: the n-th dwelling
        case FieldKind::Check:
            return "NU";
        default:
            return "0";
    }
}

// The tables whose rows make a household's pages, in creation order.
constexpr std::array<std::string_view, 7> kPageTables = {
    "PAG1.dbf", "PAG2.dbf", "PAG4.dbf", "PAG5.dbf", "PAG6.dbf", "PAG7.dbf", "PAG8.dbf"};

// Inserts the row of `table` for the household with the defaults of a new row: every
// number 0; in PAG2.dbf the buildings' and annexes' material 1, default zone and rank,
// "NU" marks and dwellings 1 to 4.
void insertDefaultRow(db::Database& db, const app::Settings& settings, std::string_view table,
                      std::int64_t id) {
    const auto* schema = db::findTable(table);
    std::string names = "IDGOS";
    std::string marks = "?";
    std::vector<db::Value> params = {id};
    // The upper-case comparison also matches the table written as "pag2.dbf".
    if (app::toUpperAscii(table) == "PAG2.DBF") {
        // Pages 2 and 3 together hold every field of PAG2.dbf.
        for (int p : {2, 3}) {
            for (const auto& f : pageLayout(p).fields) {
                names += ", " + f.name;
                marks += ", ?";
                const auto v = clearedValue(f, settings);
                // Zone, rank and check values go in as text; every other cleared value is an
                // integer string ("0", "1" or the dwelling digit), so stoll always succeeds.
                if (f.kind == FieldKind::Zone || f.kind == FieldKind::Rank ||
                    f.kind == FieldKind::Check)
                    params.emplace_back(v);
                else
                    params.emplace_back(std::int64_t{std::stoll(v)});
            }
        }
    } else {
        // The schema's fields that the file has (an older folder may lack some).
        const auto present = db.tableFields(db::Folder::Data, table);
        for (const auto& f : schema->fields) {
            // Compares the file's field names upper-cased against the schema's names, and inserts
            // only the columns the file has.
            const bool inFile = std::any_of(present.begin(), present.end(), [&](const auto& p) {
                return app::toUpperAscii(p.name) == f.name;
            });
            // IDGOS is already the first column and parameter.
            if (f.name == "IDGOS" || !inFile) continue;
            names += ", " + f.name;
            marks += ", ?";
            params.emplace_back(std::int64_t{0});
        }
    }
    db.execute("INSERT INTO \"" + std::string(table) + "\" (" + names + ") VALUES (" + marks + ")",
               params);
}

bool rowExists(db::Database& db, std::string_view table, std::int64_t id) {
    const auto rs =
        db.query("SELECT COUNT(*) FROM \"" + std::string(table) + "\" WHERE IDGOS = ?", {id});
    // COUNT(*) always yields one row, so at(0) always finds it.
    return std::get<std::int64_t>(rs.rows.at(0).at(0)) > 0;
}

// The page's values as stored, or nothing when the household has no row.
std::optional<PageValues> readStored(db::Database& db, const app::Settings& settings,
                                     const PageLayout& layout, std::int64_t id) {
    std::string columns;
    for (const auto& f : layout.fields)
        columns += (columns.empty() ? "" : ", ") + f.name;
    const auto rs =
        db.query("SELECT " + columns + " FROM \"" + layout.table + "\" WHERE IDGOS = ?", {id});
    // No row means the household has no record in this table yet.
    if (rs.empty()) return std::nullopt;
    PageValues values;
    const auto& row = rs.rows.front();
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const auto& f = layout.fields[i];
        const auto& v = row[i];
        std::string text = db::isNull(v) ? "" : db::toText(v);
        switch (f.kind) {
            case FieldKind::Decimal: {
                const auto scaled = readScaled(text);
                // Unreadable stored text reads as 0; a stored "12.50" shows as "12.5".
                text = scaledText(scaled.value_or(0));
                break;
            }
            case FieldKind::Whole:
            case FieldKind::Material:
            case FieldKind::Dwelling:
                // A stored 3.5 becomes 35000 and rounds to 4.
                text = std::to_string(roundToWhole(readScaled(text).value_or(0)));
                break;
            case FieldKind::Zone:
                text = app::trim(text);
                // Zone and rank are trimmed but not upper-cased here, so any text outside the
                // list, including "b", reads as the default.
                if (!inList(kZones, text)) text = defaultZone(settings);
                break;
            case FieldKind::Rank:
                text = app::trim(text);
                if (!inList(kRanks, text)) text = defaultRank(settings);
                break;
            case FieldKind::Check:
                // Anything other than exactly "DA" reads as unchecked.
                text = app::trim(text) == "DA" ? "DA" : "NU";
                break;
        }
        values[f.name] = std::move(text);
    }
    return values;
}

// The value to store for a field typed as `text`; throws the hint at the field when its
// box could not hold it.
db::Value storedValue(const PageField& f, const std::string& text) {
    auto wrong = [&]() { return app::Refusal::hint("Valoare incorecta: " + text, f.name); };
    switch (f.kind) {
        case FieldKind::Decimal: {
            const auto scaled = readScaled(text);
            if (!scaled) throw wrong();
            // Decimals are returned as normalized text: "1,234.50" is stored as "1234.5".
            return scaledText(*scaled);
        }
        case FieldKind::Whole: {
            const auto scaled = readScaled(text);
            if (!scaled) throw wrong();
            return roundToWhole(*scaled);
        }
        case FieldKind::Material:
        case FieldKind::Dwelling: {
            const auto t = app::trim(text);
            const int count = f.kind == FieldKind::Material ? static_cast<int>(kMaterials.size())
                                                            : static_cast<int>(kDwellings.size());
            for (int i = 0; i < count; ++i)
                if (t == std::to_string(i)) return std::int64_t{i};
            throw wrong();
        }
        case FieldKind::Zone: {
            // Unlike readStored, input is upper-cased, so a typed "b" is accepted and stored as
            // "B".
            const auto t = app::toUpperAscii(app::trim(text));
            if (!inList(kZones, t)) throw wrong();
            return t;
        }
        case FieldKind::Rank: {
            const auto t = app::toUpperAscii(app::trim(text));
            if (!inList(kRanks, t)) throw wrong();
            return t;
        }
        case FieldKind::Check: {
            const auto t = app::toUpperAscii(app::trim(text));
            if (t != "DA" && t != "NU") throw wrong();
            return t;
        }
    }
    throw wrong();
}

std::int64_t scaledOf(const PageValues& values, const std::string& name) {
    const auto it = values.find(name);
    // A missing or unreadable value counts as 0.
    return it == values.end() ? 0 : readScaled(it->second).value_or(0);
}

}  // namespace

const PageField* PageLayout::find(std::string_view name) const {
    // Trims and upper-cases the name, so " l1a" finds L1A.
    const auto key = app::toUpperAscii(app::trim(name));
    for (const auto& f : fields)
        if (f.name == key) return &f;
    return nullptr;
}

const PageLayout& pageLayout(int page) {
    if (page < kFirstPage || page > kLastPage)
        throw std::out_of_range("Pagina " + std::to_string(page) + " nu exista");
    return layouts()[static_cast<size_t>(page)];
}

std::string defaultZone(const app::Settings& settings) {
    // Returns the setting's text as stored, without checking it against kZones.
    return settings.text("ComboBox2");
}

std::string defaultRank(const app::Settings& settings) {
    return settings.text("ComboBox3");
}

PageValues clearedPage(int page, const app::Settings& settings) {
    PageValues values;
    for (const auto& f : pageLayout(page).fields)
        values[f.name] = clearedValue(f, settings);
    return values;
}

PageValues loadPage(db::Database& db, const app::Settings& settings, std::int64_t id, int page) {
    const auto& layout = pageLayout(page);
    // For non-PAG2 tables every field is numeric and cleared to "0", which matches the all-zero
    // row inserted below.
    if (auto stored = readStored(db, settings, layout, id)) return *stored;
    db.transaction([&] { insertDefaultRow(db, settings, layout.table, id); });
    return clearedPage(page, settings);
}

void savePage(db::Database& db, const app::Settings& settings, std::int64_t id, int page,
              const PageValues& values) {
    const auto& layout = pageLayout(page);
    // Checked before anything is read, so a locked register refuses even a save that changes
    // nothing.
    if (settings.adminBlocked())
        throw app::Refusal(app::RefusalKind::Error, std::string(kLockedTitle),
                           std::string(kLockedText), "");

    // The typed values over the stored ones.
    PageValues merged = readStored(db, settings, layout, id).value_or(clearedPage(page, settings));
    for (const auto& [name, text] : values) {
        const auto* f = layout.find(name);
        // Thrown before the transaction starts, so nothing is written.
        if (!f) throw app::Refusal::hint("Campul " + name + " nu este pe aceasta pagina!", name);
        merged[f->name] = text;
    }
    std::vector<db::Value> params;
    params.reserve(layout.fields.size() + 1);
    for (const auto& f : layout.fields)
        params.push_back(storedValue(f, merged[f.name]));

    if (page == 11) {
        for (int k = 1; k <= 4; ++k) {
            const auto n = std::to_string(k);
            const auto plus = scaledOf(merged, "SOLD" + n);
            // Only a positive SOLD counts. SOLD1 = 100 with PEN1 = 5 is refused, while SOLD1 =
            // -100 with LIN1 = 50 passes.
            if (plus > 0 && scaledOf(merged, "LIN" + n) + scaledOf(merged, "PEN" + n) > 0)
                throw app::Refusal::hint(std::string(kCreditAndArrears), "SOLD" + n);
        }
    }

    std::string assignments;
    for (const auto& f : layout.fields)
        assignments += (assignments.empty() ? "" : ", ") + f.name + " = ?";
    // The id goes last to fill the WHERE placeholder after the SET parameters; reserve counted it.
    params.emplace_back(id);
    db.transaction([&] {
        // A missing row is first filled with defaults, so the table's columns that belong to other
        // pages still get their default values.
        if (!rowExists(db, layout.table, id)) insertDefaultRow(db, settings, layout.table, id);
        db.execute("UPDATE \"" + layout.table + "\" SET " + assignments + " WHERE IDGOS = ?",
                   params);
    });
}

void createPageRow(db::Database& db, const app::Settings& settings, std::string_view table,
                   std::int64_t id) {
    // Opens no transaction of its own and relies on the caller's.
    insertDefaultRow(db, settings, table, id);
}

void createEmptyPages(db::Database& db, const app::Settings& settings, std::int64_t id) {
    // All seven rows are inserted or none.
    db.transaction([&] {
        for (auto table : kPageTables)
            insertDefaultRow(db, settings, table, id);
    });
}

void checkVillageQuantity(const app::Settings& settings, std::string_view village) {
    if (app::trim(village).empty())
        throw app::Refusal::hint(std::string(kChooseVillageFirst), std::string(kVillageControl));
    if (settings.adminBlocked())
        throw app::Refusal(app::RefusalKind::Error, std::string(kLockedTitle),
                           std::string(kLockedText), "");
}

std::int64_t setVillageQuantity(db::Database& db, const app::Settings& settings,
                                std::string_view village, int fee, std::string_view quantity) {
    checkVillageQuantity(settings, village);
    const std::string v = app::trim(village);
    // Validated after the village and lock checks, so those refusals come first.
    if (fee < 1 || fee > static_cast<int>(kOtherFees.size()))
        throw std::out_of_range("Taxa " + std::to_string(fee) + " nu exista");
    const auto scaled = readScaled(quantity);
    if (!scaled)
        throw app::Refusal::hint("Valoare incorecta: " + std::string(quantity), "cantitatea");
    const std::string field = "LIN" + std::to_string(fee);
    std::int64_t changed = 0;
    db.transaction([&] {
        // Quantities are stored as whole numbers: "2.5" rounds to 2. Only households listed in
        // GOSPODAR.dbf under that exact village and already holding a PAG7.dbf row are touched.
        changed = db.execute("UPDATE \"PAG7.dbf\" SET " + field +
                                 " = ? WHERE IDGOS IN "
                                 "(SELECT IDGOS FROM \"GOSPODAR.dbf\" WHERE SATUL = ?)",
                             {roundToWhole(*scaled), v});
    });
    return changed;
}

std::string fixedQuantityQuestion(std::string_view village, std::string_view fee,
                                  std::string_view quantity) {
    return "Punem la toata localitatea " + std::string(village) + " la taxa " + std::string(fee) +
           "\r" + " cantitatea " + std::string(quantity) + " ?";
}

std::string taxableValuePreview(const app::Settings& settings, bool annex, std::string_view area,
                                int material, std::string_view zone, std::string_view rank) {
    const auto scaledArea = readScaled(area);
    // The rank's position in kRanks, 0 for "0" up to 5 for "V", is the R<r> digit of the rate key.
    const int rankIndex = indexIn(kRanks, app::trim(rank));
    const std::string z = app::trim(zone);
    if (!scaledArea || rankIndex < 0 || !inList(kZones, z) || material < 0 || material > 1)
        return "";
    const std::string suffix = "Z" + z + "R" + std::to_string(rankIndex);
    // Building, material 0, zone B, rank II gives "ICZBR2"; annex, material 1 gives "IA2ZBR2". The
    // zone is not upper-cased, so "b" fails the check above.
    const std::string key = annex ? "IA" + std::to_string(material + 1) + suffix
                                  : (material == 0 ? "IC" : "IC2") + suffix;
    const std::int64_t rate = settings.number(key);
    std::int64_t product = 0;
    // A GCC/Clang builtin; an overflowing product yields an empty preview instead of a wrong
    // value.
    if (__builtin_mul_overflow(*scaledArea, rate, &product)) return "";
    // product carries eight fractional digits: back to four, halves to even.
    std::int64_t value = product / kScale;
    const std::int64_t rest = product % kScale;
    const std::int64_t absRest = rest < 0 ? -rest : rest;
    if (absRest > kScale / 2 || (absRest == kScale / 2 && value % 2 != 0))
        value += product < 0 ? -1 : 1;
    return scaledText(value);
}

}  // namespace rarove::reg
