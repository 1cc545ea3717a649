/*
 * Fills a data folder that has no households with a demo commune: rates and the municipality's
 * identity in the settings, budget codes and zones, then generated households with their register
 * pages and vehicle details, written in batches. One splitmix Rng seeded from the options drives
 * every random choice, so a seed gives the same commune only while the order of draws stays
 * unchanged. RowWriter turns a table's field list into one INSERT with zero defaults, and the
 * generator fills each row by field name. createDemoCommune runs the normal startup, calls the
 * generator, adds demo accounts when none exist, optionally assesses, and can hand the open
 * database back.
 */
#include "register/demo_commune.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/accounts.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"

namespace rarove::reg {

namespace {

// The counter section for every identifier taken here (DEFZONE, IDGOS, IDDETA); the users' receipt
// series go under their own names instead.
constexpr std::string_view kSection = "Server";

// splitmix64: the same sequence on every platform and standard library.
class Rng {
public:
    // The seed is the whole state. Every value below depends on the exact order of calls, so
    // adding, removing or reordering one draw changes every household generated after it.
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // [lo, hi]
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        // Inclusive at both ends: range(1, 12) has 12 outcomes, taken as next() modulo 12 plus 1.
        // Needs hi >= lo.
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // Draws from 0..99, so chance(8) succeeds on 8 of 100 outcomes; 0 never succeeds and 100
    // always does. Each call consumes one draw even when its result is ignored.
    bool chance(int percent) { return range(0, 99) < percent; }
    template <typename T, size_t N>
    const T& pick(const std::array<T, N>& items) {
        // Every pick consumes one draw; a value listed twice in the array is picked twice as
        // often.
        return items[static_cast<size_t>(range(0, static_cast<std::int64_t>(N) - 1))];
    }

private:
    std::uint64_t s_;
};

// The first name becomes the commune's centre; demoVillageNames repeats the list with a number
// when more villages are asked for.
constexpr std::array<std::string_view, 12> kVillages = {
    "VALEA MARE", "DEALU MARE", "PADURENI", "LUNCA",  "PODENI",  "IZVOARE",
    "POIANA",     "BRAZI",      "CRANGU",   "FAGETU", "STEJARU", "SALCIA"};
constexpr std::array<std::string_view, 20> kSurnames = {
    "POPESCU", "IONESCU",  "POPA",  "DUMITRU",    "STAN",   "STOICA",   "GHEORGHE",
    "RUSU",    "MUNTEANU", "MATEI", "CONSTANTIN", "SERBAN", "MOLDOVAN", "LUPU",
    "BARBU",   "NISTOR",   "DOBRE", "TUDOR",      "OPREA",  "CIOBANU"};
constexpr std::array<std::string_view, 16> kMaleNames = {
    "ION",   "GHEORGHE", "VASILE",    "CONSTANTIN", "NICOLAE", "MIHAI", "ANDREI", "DUMITRU",
    "PETRU", "STEFAN",   "ALEXANDRU", "GABRIEL",    "FLORIN",  "MARIN", "ILIE",   "COSTEL"};
constexpr std::array<std::string_view, 12> kFemaleNames = {
    "MARIA",  "ELENA",   "IOANA", "ANA",     "GEORGETA", "FLOAREA",
    "ANGELA", "MIHAELA", "DOINA", "VIORICA", "RODICA",   "CRISTINA"};
constexpr std::array<std::string_view, 8> kCompanies = {"AGRO", "TRANS", "CONSTRUCT", "COM",
                                                        "PROD", "SERV",  "FOREST",    "LACTA"};
constexpr std::array<std::string_view, 8> kStreets = {
    "Principala", "Morii", "Scolii", "Bisericii", "Livezii", "Garii", "Florilor", "Pacii"};
constexpr std::array<std::string_view, 8> kMakes = {"DACIA",   "FORD",  "VOLKSWAGEN", "OPEL",
                                                    "RENAULT", "SKODA", "AUDI",       "TOYOTA"};

// Building values of the year, lei per m2, and the zone (A-D) by rank (0-V) coefficients.
constexpr std::array<std::array<int, 4>, 6> kZoneRankCoef = {{{260, 250, 240, 230},
                                                              {250, 240, 230, 220},
                                                              {240, 230, 220, 210},
                                                              {230, 220, 210, 200},
                                                              {110, 105, 100, 95},
                                                              {105, 100, 95, 90}}};

// The setting suffix of a zone and a rank: zoneRankKey('B', 3) gives "BR3", which setRates appends
// to a prefix such as "ICZ" to form "ICZBR3".
std::string zoneRankKey(char zone, int rank) {
    return std::string(1, zone) + "R" + std::to_string(rank);
}

// The municipality's identity, printed in the headers of receipts and documents.
void setIdentity(app::Settings& s, const std::string& centre) {
    // Each entry is a main-form setting and its value; only the locality and the commune's name
    // come from the caller.
    const std::pair<const char*, std::string> texts[] = {
        {"PrimariaLab", "COMUNEI " + centre}, {"JudetulLab", "BRASOV"},
        {"PrimarLab", "ION POPESCU"},         {"ContabilLab", "MARIA IONESCU"},
        {"LocalitateaLab", centre},           {"CUILab", std::string(kDemoFiscalCode)},
    };
    // Settings::set returns false for a name it does not know; that throws std::logic_error, so a
    // renamed setting stops the generation before anything is saved.
    for (const auto& [name, value] : texts)
        if (!s.set(app::kMainForm, name, value))
            throw std::logic_error(std::string("setare necunoscuta: ") + name);
}

void setRates(app::Settings& s) {
    // Same rule as setIdentity: an unknown form or setting name throws, so every name written
    // below must exist in the settings.
    auto set = [&](std::string_view form, const std::string& name, const std::string& value) {
        if (!s.set(form, name, value)) throw std::logic_error("setare necunoscuta: " + name);
    };
    auto main = [&](const std::string& name, const std::string& value) {
        set(app::kMainForm, name, value);
    };
    // Buildings and annexes: the law's value times the zone and rank coefficient.
    const std::array<int, 4> values = {806, 219, 137, 82};  // ICZ, IC2Z, IA1Z, IA2Z
    // Paired by index with values: ICZ takes 806 and IA2Z takes 82.
    const std::array<const char*, 4> prefixes = {"ICZ", "IC2Z", "IA1Z", "IA2Z"};
    for (size_t p = 0; p < 4; ++p)
        for (int z = 0; z < 4; ++z)
            for (int r = 0; r <= 5; ++r) {
                // The table's rows are ranks and its columns zones, hence [r][z]. For ICZ, zone A,
                // rank 0 the level is 806 lei × 260 / 100, stored as "ICZAR0"; zone D, rank 5 uses
                // 90. 4 prefixes × 4 zones × 6 ranks make 96 settings.
                const Fixed level = fixedFromLei(values[p]) *
                                    kZoneRankCoef[static_cast<size_t>(r)][static_cast<size_t>(z)] /
                                    100;
                main(prefixes[p] + zoneRankKey(static_cast<char>('A' + z), r), fixedText(level));
            }
    // The same text "10" goes to each of these five settings.
    for (const char* red : {"ERED", "ICRED", "IARED", "IIRED", "NumericEdit3"})
        main(red, "10");
    // Yards, lei per m2, and the other intravilan land, lei per ha.
    const std::array<const char*, 5> yard = {"0.0711", "0.0569", "0.0455", "0.0301", "0.0250"};
    // One yard rate per zone A to E, written as ICCA to ICCE.
    for (int z = 0; z < 5; ++z)
        main(std::string("ICC") + static_cast<char>('A' + z), yard[static_cast<size_t>(z)]);
    // Eight categories by five zones; the row of zeros leaves category 6 at 0 in every zone.
    const std::array<std::array<int, 5>, 8> urban = {{{28, 21, 19, 15, 12},
                                                      {21, 19, 15, 13, 11},
                                                      {21, 19, 15, 13, 11},
                                                      {46, 35, 28, 19, 15},
                                                      {53, 46, 35, 28, 22},
                                                      {0, 0, 0, 0, 0},
                                                      {28, 21, 19, 15, 12},
                                                      {15, 13, 8, 0, 0}}};
    // Names are "IA", the category, then the zone digit: category 4, zone 2 is "IA42" with the
    // value 35.
    for (int c = 1; c <= 8; ++c)
        for (int k = 1; k <= 5; ++k)
            main("IA" + std::to_string(c) + std::to_string(k),
                 std::to_string(urban[static_cast<size_t>(c - 1)][static_cast<size_t>(k - 1)]));
    // Cars per class: the 200 cm3 units of the class's upper bound times the rate per unit.
    const std::array<int, 24> cars = {0,  56, 64, 162, 180, 792, 864, 936, 2016, 2160, 5220, 30,
                                      24, 18, 8,  29,  45,  55,  48,  40,  32,   24,   16,   8};
    // n starts at 1, so AUTO1 gets cars[1] = 56 and AUTO23 gets cars[23] = 8; cars[0] is not read.
    for (int n = 1; n <= 23; ++n)
        main("AUTO" + std::to_string(n), std::to_string(cars[static_cast<size_t>(n)]));
    for (int r = 1; r <= 15; ++r) {
        set(app::kHeavyVehiclesForm, "G" + std::to_string(r) + "A", std::to_string(100 + 60 * r));
        set(app::kHeavyVehiclesForm, "G" + std::to_string(r) + "B", std::to_string(250 + 60 * r));
    }
    // Rates grow by 50 per line: GC1A 130 and GC1B 250, up to GC24A 1280 and GC24B 1400.
    for (int r = 1; r <= 24; ++r) {
        set(app::kCombinationsForm, "GC" + std::to_string(r) + "A", std::to_string(80 + 50 * r));
        set(app::kCombinationsForm, "GC" + std::to_string(r) + "B", std::to_string(200 + 50 * r));
    }
    const std::array<int, 13> vessels = {17,   46,   175,  465,  175,  465, 756,
                                         1162, 1860, 1162, 1162, 1860, 2092};
    // APA1 to APA13 take the vessel rates in array order.
    for (int k = 1; k <= 13; ++k)
        main("APA" + std::to_string(k), std::to_string(vessels[static_cast<size_t>(k - 1)]));
    const std::array<const char*, 4> pasture = {"20", "12", "4", "2.5"};
    for (int k = 1; k <= 4; ++k)
        main("PAS" + std::to_string(k), pasture[static_cast<size_t>(k - 1)]);
    const std::array<const char*, 6> fees = {"2", "4", "3.5", "10", "15", "20"};
    for (int k = 1; k <= 6; ++k)
        main("Alte" + std::to_string(k), fees[static_cast<size_t>(k - 1)]);
    // generateDemoCommune calls setIdentity after setRates, so these two texts are then
    // overwritten with the first village's name.
    main("PrimariaLab", "COMUNEI VALEA MARE");
    main("LocalitateaLab", "VALEA MARE");
    main("ComboBox2", "B");
    main("ComboBox3", "IV");
}

// One INSERT of every field of a table, values set by field name over zero defaults.
class RowWriter {
public:
    // Reads the field list once. The statement names every field in that order with one ? per
    // field, so a row must hold exactly fields_.size() values, which row() ensures by copying
    // defaults_.
    RowWriter(db::Database& db, std::string_view table) {
        fields_ = db.tableFields(db::Folder::Data, table);
        sql_ = "INSERT INTO " + std::string(table) + " (";
        std::string marks;
        for (size_t i = 0; i < fields_.size(); ++i) {
            sql_ += (i ? ", " : "") + fields_[i].name;
            marks += i ? ", ?" : "?";
            // Position by field name, so set can place a value by name.
            pos_[fields_[i].name] = i;
            const bool number = fields_[i].type == db::FieldType::Numeric ||
                                fields_[i].type == db::FieldType::Float;
            // Numeric and float fields default to the integer 0, every other type to an empty
            // string; a row written without any set call inserts zeros and blanks.
            defaults_.push_back(number ? db::Value(std::int64_t{0}) : db::Value(std::string()));
        }
        sql_ += ") VALUES (" + marks + ")";
    }
    std::vector<db::Value> row() const { return defaults_; }
    // Replaces the value at the field's position. An unknown name throws std::logic_error, so a
    // misspelled field stops the first household instead of leaving a column unset.
    void set(std::vector<db::Value>& row, const std::string& field, db::Value v) const {
        auto it = pos_.find(field);
        if (it == pos_.end()) throw std::logic_error("camp necunoscut: " + field);
        row[it->second] = std::move(v);
    }
    const std::string& sql() const { return sql_; }

private:
    std::vector<db::FieldDef> fields_;
    std::string sql_;
    std::unordered_map<std::string, size_t> pos_;
    std::vector<db::Value> defaults_;
};

// A personal numeric code with a valid check digit.
std::string makeCnp(Rng& rng, bool male) {
    // First digit 1 for male and 2 for female, then the two-digit year (1930..1990), month 1..12,
    // day 1..28 (a day every month has), a two-digit 1..40 part and a three-digit serial.
    const int year = static_cast<int>(rng.range(1930, 1990));
    std::string s = std::to_string(male ? 1 : 2);
    // Pads to two digits: 7 gives "07", 12 stays "12".
    auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    s += two(year % 100) + two(rng.range(1, 12)) + two(rng.range(1, 28)) + two(rng.range(1, 40));
    const std::int64_t serial = rng.range(1, 999);
    // Pads the serial to three digits: 5 gives "005", 42 gives "042".
    s += (serial < 100 ? (serial < 10 ? "00" : "0") : "") + std::to_string(serial);
    // Each digit of this text is the weight of the code digit at the same position, over the 12
    // digits built so far.
    const char* weights = "279146358279";
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (s[static_cast<size_t>(i)] - '0') * (weights[i] - '0');
    // The weighted sum modulo 11 is the check digit, except that 10 becomes 1, so the check is
    // always one digit and the code has 13 digits.
    const int check = sum % 11 == 10 ? 1 : sum % 11;
    return s + std::to_string(check);
}

// A fiscal code of a company with a valid check digit.
std::string makeCui(Rng& rng) {
    // Bodies have 7 or 8 digits and are padded on the left to 9, so the last weight lines up with
    // the last digit.
    std::string body = std::to_string(rng.range(1000000, 39999999));
    const std::string weights = "753217532";
    const std::string padded = std::string(9 - body.size(), '0') + body;
    int sum = 0;
    for (size_t i = 0; i < 9; ++i)
        sum += (padded[i] - '0') * (weights[i] - '0');
    // The sum times 10, modulo 11, is the check digit, with 10 becoming 0; the code returned is
    // the unpadded body plus that digit.
    const int check = sum * 10 % 11 == 10 ? 0 : sum * 10 % 11;
    return body + std::to_string(check);
}

std::string vin(Rng& rng) {
    // 33 characters, so range(0, 32) can reach each of them; 17 draws make one serial.
    static const char* const letters = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < 17; ++i)
        s += letters[rng.range(0, 32)];
    return s;
}

// Hundredths as text with two decimals: 3500 gives "35.00" and 24005 gives "240.05". Assumes a
// value that is not negative.
std::string areaText(std::int64_t hundredths) {
    return std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
           std::to_string(hundredths % 100);
}

// A locality during generation: zone letter, rank as an index into kRankTexts, and nextRol, which
// numbers this village's households 1, 2, 3 in the order they are generated.
struct Village {
    std::string name;
    char zone;
    int rank;
    int nextRol = 1;
};

// Indexed by rank number: 4 gives "IV", 5 gives "V".
const std::array<std::string_view, 6> kRankTexts = {"0", "I", "II", "III", "IV", "V"};

}  // namespace

// Cycles the twelve names and numbers the later rounds: with 14, the 13th and 14th are "VALEA MARE
// 2" and "DEALU MARE 2"; a 25th would be "VALEA MARE 3". A count of 0 or less gives an empty list.
std::vector<std::string> demoVillageNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string n(kVillages[static_cast<size_t>(i) % kVillages.size()]);
        if (i >= static_cast<int>(kVillages.size()))
            n += " " + std::to_string(i / static_cast<int>(kVillages.size()) + 1);
        names.push_back(n);
    }
    return names;
}

DemoResult generateDemoCommune(db::Database& db, db::CounterFile& counters, app::Settings& settings,
                               const DemoOptions& options) {
    // At least one village is needed because the centre is taken with front() of the name list
    // below.
    if (options.households < 0 || options.villages < 1)
        throw std::invalid_argument("Numar de gospodarii sau de localitati gresit.");
    // Only an empty Gospodar table is accepted; if any household exists, the call throws before
    // any setting or row is written.
    const auto existing = db.query("SELECT COUNT(*) FROM Gospodar");
    if (std::get<std::int64_t>(existing.rows[0][0]) != 0)
        throw std::runtime_error("Dosarul de date contine deja gospodarii.");

    Rng rng(options.seed);
    DemoResult result;
    // Rates come first, then the identity, so the identity's centre name wins; both are saved
    // together.
    setRates(settings);
    setIdentity(settings, demoVillageNames(options.villages).front());
    settings.save(db, counters);

    // Localities: the commune's centre in zone A, the other villages further out.
    std::vector<Village> villages;
    for (const auto& name : demoVillageNames(options.villages)) {
        const size_t i = villages.size();
        // The centre (index 0) gets zone A, rank 4 ("IV"). The others cycle B, C, D with rank 5
        // ("V"): index 1 is B, 2 is C, 3 is D, 4 is B again.
        villages.push_back(
            {name, i == 0 ? 'A' : static_cast<char>('B' + (i - 1) % 3), i == 0 ? 4 : 5});
        result.villages.push_back(name);
    }
    // Codes and zones are written in one transaction before any household.
    db.transaction([&] {
        // Budget classification codes of the seeded groups, so the demo can take payments.
        static constexpr std::array<std::array<std::string_view, 3>, 11> kCodes{{
            {"Impozit pe cladiri", "07.02.01.01", "07.02.01.02"},
            {"Impozit pe teren intravilan", "07.02.02.01", "07.02.02.02"},
            {"Impozit pe teren extravilan", "07.02.02.03", "07.02.02.03"},
            {"Impozit pe mijloace de transport", "16.02.02.01", "16.02.02.02"},
            {"Apa potabila", "36.02.50", "36.02.50"},
            {"Concesionari", "30.02.05.30", "30.02.05.30"},
            {"Iluminat", "36.02.06", "36.02.06"},
            {"PSI", "36.02.50", "36.02.50"},
            {"Paza", "36.02.06", "36.02.06"},
            {"Taxa pe pasune", "30.02.05.30", "30.02.05.30"},
            {"Vehicule lente", "16.02.50", "16.02.50"},
        }};
        // A group's codes are set only where both are still empty, so codes already in CODCL are
        // kept; a group missing from CODCL changes no row.
        for (const auto& [group, natural, legal] : kCodes)
            db.execute(
                "UPDATE CODCL SET CODCLF = ?, CODCLJ = ? WHERE GRUPA = ? AND "
                "COALESCE(CODCLF, '') = '' AND COALESCE(CODCLJ, '') = ''",
                {std::string(natural), std::string(legal), std::string(group)});
        for (const auto& v : villages) {
            // One counter value per zone row; allocate returns text, which is parsed as a number.
            const std::int64_t id = std::stoll(counters.allocate(kSection, "DEFZONE"));
            db.execute("INSERT INTO DefZone (ID, LOCALIT, ZONA, RANG) VALUES (?, ?, ?, ?)",
                       {id, v.name, std::string(1, v.zone),
                        std::string(kRankTexts[static_cast<size_t>(v.rank)])});
        }
    });

    // Each writer reads its table's fields once and is reused for every household.
    const RowWriter gospodar(db, "Gospodar"), pag1(db, "Pag1"), pag2(db, "Pag2"), pag4(db, "Pag4"),
        pag5(db, "Pag5"), pag6(db, "Pag6"), pag7(db, "Pag7"), pag8(db, "Pag8"),
        autodet(db, "AutoDet");
    // A batch below 1 counts as 1. With 250 households and a batch of 100, the loop writes 100,
    // 100, then 50.
    const int batch = options.batch < 1 ? 1 : options.batch;
    for (int start = 0; start < options.households; start += batch) {
        const int count = std::min(batch, options.households - start);
        // Build the batch in memory first: identifiers are then taken in two blocks.
        std::vector<std::pair<const RowWriter*, std::vector<db::Value>>> rows;
        std::vector<std::vector<db::Value>> details;
        // One block of count household ids, from firstId to firstId + count - 1, taken before the
        // batch's transaction.
        const std::int64_t firstId = counters.allocateBlock(kSection, "IDGOS", count);
        for (int i = 0; i < count; ++i) {
            const std::int64_t id = firstId + i;
            // The village is drawn uniformly among options.villages entries, which the check above
            // keeps at 1 or more.
            Village& village = villages[static_cast<size_t>(rng.range(0, options.villages - 1))];
            const bool legal = rng.chance(8);
            const std::string zone(1, village.zone);
            const std::string rank(kRankTexts[static_cast<size_t>(village.rank)]);

            auto g = gospodar.row();
            gospodar.set(g, "IDGOS", id);
            gospodar.set(g, "SATUL", village.name);
            // Post-increment: the village's first household gets ROL "1".
            gospodar.set(g, "ROL", std::to_string(village.nextRol++));
            if (legal) {
                gospodar.set(g, "NUMEP",
                             "SC " + std::string(rng.pick(kCompanies)) + " " +
                                 std::string(rng.pick(kSurnames)) + " SRL");
                gospodar.set(g, "CNP", makeCui(rng));
                gospodar.set(g, "TIP", std::string("JURIDICA"));
                ++result.legalPersons;
            } else {
                const bool male = rng.chance(60);
                gospodar.set(g, "NUMEP",
                             std::string(rng.pick(kSurnames)) + " " +
                                 std::string(male ? rng.pick(kMaleNames) : rng.pick(kFemaleNames)));
                gospodar.set(g, "CNP", makeCnp(rng, male));
                gospodar.set(g, "TIP", std::string("FIZICA"));
            }
            gospodar.set(g, "ADRESA",
                         "Str. " + std::string(rng.pick(kStreets)) + " nr. " +
                             std::to_string(rng.range(1, 250)));
            gospodar.set(g, "NOTAX", std::string(rng.chance(2) ? "DA" : "NU"));
            gospodar.set(g, "SCCLAD", std::string(rng.chance(3) ? "DA" : "NU"));
            gospodar.set(g, "SCCC", std::string(rng.chance(2) ? "DA" : "NU"));
            gospodar.set(g, "SCTI", std::string(rng.chance(2) ? "DA" : "NU"));
            gospodar.set(g, "SCAUTO", std::string(rng.chance(2) ? "DA" : "NU"));
            gospodar.set(g, "SCTE", rng.chance(3) ? rng.range(20, 300) : std::int64_t{0});
            rows.emplace_back(&gospodar, std::move(g));

            // Page 1: a few categories of land outside the village.
            auto p1 = pag1.row();
            // The first field of each page table gets the household id by position, not by name.
            p1[0] = id;
            // Category 1 is listed twice, so it is drawn twice as often as 2, 3, 5 or 7.
            static const std::array<int, 6> categories = {1, 1, 2, 3, 5, 7};
            // Writes 0 to 3 entries; two draws that hit the same field keep the last value. Field
            // names are "L", the category, then a zone letter A-E, as in "L3C".
            for (std::int64_t k = rng.range(0, 3); k > 0; --k) {
                const std::string field = "L" + std::to_string(rng.pick(categories)) +
                                          static_cast<char>('A' + rng.range(0, 4));
                pag1.set(p1, field, fixedText(rng.range(1000, 35000)));
            }
            rows.emplace_back(&pag1, std::move(p1));

            // Pages 2 and 3: buildings and annexes.
            auto p2 = pag2.row();
            p2[0] = id;
            // Each of the four building slots and both annex slots get defaults (zone, rank, "NU"
            // flags, slot number) whether or not a building is drawn.
            for (int n = 1; n <= 4; ++n) {
                const std::string k = std::to_string(n);
                pag2.set(p2, "C" + k + "C", std::int64_t{1});
                pag2.set(p2, "C" + k + "Z", zone);
                pag2.set(p2, "C" + k + "R", rank);
                pag2.set(p2, "AM" + k, std::string("NU"));
                pag2.set(p2, "INV" + k, std::string("NU"));
                pag2.set(p2, "NR" + k, std::int64_t{n});
            }
            for (const std::string s : {"", "2"}) {
                pag2.set(p2, "CAC" + s, std::int64_t{1});
                pag2.set(p2, "CAZ" + s, zone);
                pag2.set(p2, "CAR" + s, rank);
            }
            for (const std::string s : {"1", "2"}) {
                pag2.set(p2, "AMA" + s, std::string("NU"));
                pag2.set(p2, "INVA" + s, std::string("NU"));
            }
            if (!legal) {
                // Nested draws: no building 10%, one 0.9 × 0.85 = 76.5%, two 0.9 × 0.15 × 0.8 =
                // 10.8%, three 2.7%.
                const int buildings =
                    rng.chance(90) ? (rng.chance(15) ? (rng.chance(20) ? 3 : 2) : 1) : 0;
                for (int n = 1; n <= buildings; ++n) {
                    const std::string k = std::to_string(n);
                    pag2.set(p2, "C" + k + "S", areaText(rng.range(3500, 24000)));
                    pag2.set(p2, "C" + k + "A", rng.range(1925, 2009));
                    pag2.set(p2, "C" + k + "C", rng.chance(40) ? std::int64_t{0} : std::int64_t{1});
                }
                if (rng.chance(60)) {
                    pag2.set(p2, "CAS", areaText(rng.range(800, 6000)));
                    pag2.set(p2, "CAA", rng.range(1950, 2009));
                    pag2.set(p2, "CAC", rng.chance(30) ? std::int64_t{0} : std::int64_t{1});
                }
                if (rng.chance(20)) {
                    pag2.set(p2, "CAS2", areaText(rng.range(600, 3000)));
                    pag2.set(p2, "CAA2", rng.range(1950, 2009));
                }
            } else {
                // The bound is drawn again at every test: slot 1 is always written, slot 2 only
                // when the second draw succeeds (30%), and when it does a third draw ends the
                // loop.
                for (int n = 1; n <= (rng.chance(30) ? 2 : 1); ++n) {
                    const std::string k = std::to_string(n);
                    pag2.set(p2, "V" + k, rng.range(40000, 900000));
                    if (rng.chance(20)) pag2.set(p2, "INV" + k, std::string("DA"));
                    if (rng.chance(10)) pag2.set(p2, "AM" + k, std::string("DA"));
                }
                if (rng.chance(50)) pag2.set(p2, "VA1", rng.range(5000, 80000));
                if (rng.chance(20)) pag2.set(p2, "VA2", rng.range(5000, 40000));
            }
            rows.emplace_back(&pag2, std::move(p2));

            // Page 4: the yard in the village's zone, now and then a garden or an orchard.
            auto p4 = pag4.row();
            p4[0] = id;
            // Yard and land fields take the village's zone letter: in zone B the yard is "CCB",
            // the garden "AL1B".
            pag4.set(p4, std::string("CC") + village.zone, fixedText(rng.range(2000000, 9999999)));
            if (rng.chance(30))
                pag4.set(p4, std::string("AL1") + village.zone, fixedText(rng.range(500, 9000)));
            if (rng.chance(10))
                pag4.set(p4, std::string("AL5") + village.zone, fixedText(rng.range(500, 4000)));
            rows.emplace_back(&pag4, std::move(p4));

            // Page 5: vehicles, with their details.
            auto p5 = pag5.row();
            p5[0] = id;
            // Appends a vehicle detail for this household; its IDDETA is filled only when the
            // batch is written. The make and serial draws come after the caller's capacity draw.
            auto detail = [&](const char* kind, std::int64_t capacity) {
                auto d = autodet.row();
                autodet.set(d, "IDGOS", id);
                autodet.set(d, "TIPAUTO", std::string(kind));
                autodet.set(d, "MARCA", std::string(rng.pick(kMakes)));
                autodet.set(d, "CAPACIT", capacity);
                autodet.set(d, "SERIE", vin(rng));
                details.push_back(std::move(d));
            };
            // Classes and their capacity bands: n, lowest, highest cm3.
            static const std::array<std::array<int, 3>, 8> classes = {{{1, 1201, 1400},
                                                                       {2, 1401, 1600},
                                                                       {3, 1601, 1800},
                                                                       {4, 1801, 2000},
                                                                       {5, 2001, 2200},
                                                                       {18, 1001, 1200},
                                                                       {19, 801, 1000},
                                                                       {8, 2601, 2800}}};
            // Pag5 fields and their values; two cars that fall in the same class add up in one
            // count.
            std::unordered_map<std::string, std::int64_t> counts;
            const int cars = rng.chance(45) ? (rng.chance(20) ? 2 : 1) : 0;
            for (int c = 0; c < cars; ++c) {
                const auto& cls = rng.pick(classes);
                // Class numbers above 10 map down by 7: class 18 goes to AUTO11 and 19 to AUTO12;
                // the others keep their number.
                const std::string field =
                    "AUTO" + std::to_string(cls[0] <= 10 ? cls[0] : cls[0] - 7);
                ++counts[field];
                detail("AUTOTURISM", rng.range(cls[1], cls[2]));
            }
            if (rng.chance(5)) {
                ++counts["AUTO16"];  // up to 200 cm3
                detail("MOPED", rng.range(49, 200));
            }
            if (rng.chance(5)) {
                const std::int64_t capacity = rng.range(2400, 4500);
                // ALTE sums capacities, while the car and moped fields count vehicles.
                counts["ALTE"] += capacity;
                detail("AUTOUTILITARA", capacity);
            }
            if (rng.chance(10)) ++counts["REM" + std::to_string(rng.range(1, 2))];
            if (rng.chance(8)) {
                const std::int64_t capacity = rng.range(1800, 4500);
                // Plain assignment, not an increment: each household draws at most one tractor.
                counts["TRAC1"] = capacity;
                counts["TBUC1"] = 1;
                detail("TRACTOR", capacity);
            }
            if (legal) {
                if (rng.chance(20)) {
                    counts["ATB1"] = rng.range(4000, 9000);
                    counts["ATBNR1"] = rng.range(1, 3);
                }
                if (rng.chance(30))
                    counts["G" + std::to_string(rng.range(1, 15)) + (rng.chance(50) ? "A" : "B")] +=
                        rng.range(1, 3);
                if (rng.chance(15))
                    counts["GC" + std::to_string(rng.range(1, 24)) +
                           (rng.chance(50) ? "A" : "B")] += rng.range(1, 2);
                if (rng.chance(3)) counts["APA10"] = rng.range(800, 3000);
            }
            if (rng.chance(1)) counts["APA" + std::to_string(rng.range(1, 3))] = 1;
            // Map order does not matter because each key is a different field; a key missing from
            // Pag5 throws.
            for (const auto& [field, value] : counts)
                pag5.set(p5, field, value);
            rows.emplace_back(&pag5, std::move(p5));

            // Page 6: animals on the common pasture.
            auto p6 = pag6.row();
            p6[0] = id;
            // Only natural persons get animals; legal persons keep the zero row.
            if (!legal && rng.chance(35)) {
                pag6.set(p6, "LIN1", rng.range(1, 4));
                if (rng.chance(30)) pag6.set(p6, "LIN2", rng.range(1, 2));
                if (rng.chance(40)) pag6.set(p6, "LIN3", rng.range(5, 40));
            }
            rows.emplace_back(&pag6, std::move(p6));

            // Page 7: local fees.
            auto p7 = pag7.row();
            p7[0] = id;
            if (rng.chance(2)) pag7.set(p7, "LIN1", rng.range(100, 500));
            if (rng.chance(80)) pag7.set(p7, "LIN2", std::int64_t{1});
            if (rng.chance(50)) pag7.set(p7, "LIN3", rng.range(1, 12));
            if (rng.chance(40)) pag7.set(p7, "LIN4", std::int64_t{1});
            if (rng.chance(60)) pag7.set(p7, "LIN5", std::int64_t{1});
            if (rng.chance(10)) pag7.set(p7, "LIN6", std::int64_t{1});
            rows.emplace_back(&pag7, std::move(p7));

            // Page 11: arrears, increases and credits from before; never both on a line.
            auto p8 = pag8.row();
            p8[0] = id;
            // The else keeps a line from having both an arrear and a credit; PEN is set only
            // together with LIN.
            for (int line = 1; line <= 4; ++line) {
                const std::string k = std::to_string(line);
                if (rng.chance(line == 2 ? 12 : 4)) {
                    pag8.set(p8, "LIN" + k, rng.range(10, 400));
                    if (rng.chance(40)) pag8.set(p8, "PEN" + k, rng.range(1, 60));
                } else if (rng.chance(5)) {
                    pag8.set(p8, "SOLD" + k, rng.range(5, 150));
                }
            }
            if (rng.chance(5))
                pag8.set(p8, "LIN" + std::to_string(rng.range(5, 11)), rng.range(5, 120));
            rows.emplace_back(&pag8, std::move(p8));
        }
        // Detail ids are taken as one block once the batch's count is known; a batch without
        // details takes none, and the 0 is then never used.
        std::int64_t detailId =
            details.empty() ? 0
                            : counters.allocateBlock(kSection, "IDDETA",
                                                     static_cast<std::int64_t>(details.size()));
        // One transaction per batch: the rows in generation order (Gospodar, then the page rows,
        // for each household), then the details with consecutive IDDETA values.
        db.transaction([&] {
            for (const auto& [writer, values] : rows)
                db.execute(writer->sql(), values);
            for (auto& d : details) {
                autodet.set(d, "IDDETA", detailId++);
                db.execute(autodet.sql(), d);
            }
        });
        // Totals grow only after the batch's transaction has returned.
        result.households += count;
        result.vehicleDetails += static_cast<std::int64_t>(details.size());
    }
    return result;
}

DemoResult createDemoCommune(const std::filesystem::path& home, app::Registry& registry,
                             const DemoOptions& options, const AssessmentProgress& progress,
                             std::unique_ptr<db::Database>* database) {
    // The demo goes through the normal startup, so the data folder and database are the ones the
    // program itself opens from `home`.
    auto state = app::AppState::forProgramFolder(home);
    app::Settings settings;
    auto started = app::runStartup(state, settings, registry);
    // Startup must reach the main form and open a database; otherwise its error text is thrown, or
    // a generic text when that is empty.
    if (!started.showMainForm() || !started.database)
        throw std::runtime_error(started.error.empty() ? "Pornirea a esuat." : started.error);
    db::Database& db = *started.database;
    db::CounterFile counters(state.dataFolder);
    DemoResult result = generateDemoCommune(db, counters, settings, options);
    // The demo's users: an administrator and a cashier with a receipt series, unless the
    // folder already has accounts.
    if (app::readAccounts(state.dataFolder).empty()) {
        std::vector<app::Account> accounts;
        for (const auto& user : kDemoUsers)
            accounts.push_back({std::string(user.name),
                                app::StoredPassword::fromClearText(std::string(user.password)),
                                user.role, std::string(user.identityDocument)});
        app::writeAccounts(state.dataFolder, accounts);
        // A receipt series goes into the counter file under the user's own name, only for users
        // that have one.
        for (const auto& user : kDemoUsers)
            if (!user.receiptSeries.empty()) counters.set(user.name, "SERIA", user.receiptSeries);
    }
    if (options.assess) {
        Assessment assessment(db, counters, settings);
        // The assessment takes identifiers in blocks of 160 × 64 = 10240.
        assessment.setIdentifierBlock(160 * 64);
        result.assessment = assessment.assessVillage(std::nullopt, progress);
    }
    // The open database passes to the caller only when a pointer is given; otherwise it is
    // destroyed with `started` on return.
    if (database) *database = std::move(started.database);
    return result;
}

}  // namespace rarove::reg
