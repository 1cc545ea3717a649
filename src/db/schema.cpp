/*
 * Defines the fixed list of table files the program knows, each with an ordered field list built
 * from a few shared field shapes, and the lookups over that list. buildTables assembles the list
 * once, on the first call to permanentTables. findTable and findField match names in any letter
 * case, and findTable also ignores a trailing ".dbf". counterResets pairs identifier names with
 * the table and field that hold them. Within each table, fields keep the order in which the
 * builder functions push them.
 */
#include "db/schema.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace rarove::db {

namespace {

// Compares byte by byte through toupper, so only single-byte letters fold: "chitante.DBF" equals
// "Chitante.dbf".
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Strips ".dbf" in any letter case only when something comes before it: "Debit.DBF" gives "Debit",
// while ".dbf" alone is returned whole.
std::string_view withoutDbfExtension(std::string_view file) {
    constexpr std::string_view ext = ".dbf";
    if (file.size() > ext.size() && equalNoCase(file.substr(file.size() - ext.size()), ext)) {
        file.remove_suffix(ext.size());
    }
    return file;
}

// Common field shapes.
FieldDef idField(std::string name) {
    // Identifier columns; this is the same decimalField shape as the NR number fields.
    return decimalField(std::move(name), 10, 0);
}
FieldDef moneyField(std::string name) {
    // Amounts; this shape fills every field of Pag5 after IDGOS.
    return decimalField(std::move(name), 6, 0);
}
FieldDef areaField(std::string name) {
    // Land areas, used by every zoned field of Pag1 and Pag4.
    return decimalField(std::move(name), 8, 4);
}

// Iterated as five characters, since the string's terminating NUL is not part of the range.
const std::string zonesAtoE = "ABCDE";

// PREFIX1 ... PREFIXn with the same shape.
void appendNumbered(std::vector<FieldDef>& fields, const std::string& prefix, int first, int last,
                    const std::string& suffix, FieldDef (*make)(std::string)) {
    // Inclusive at both ends: prefix "G", range 1 to 15 and suffix "A" add G1A, G2A, ..., G15A.
    for (int n = first; n <= last; ++n)
        fields.push_back(make(prefix + std::to_string(n) + suffix));
}

std::vector<FieldDef> gospodarFields() {
    return {idField("IDGOS"),       charField("SATUL", 32), charField("ROL", 9),
            charField("NUMEP", 40), charField("CNP", 13),   charField("ADRESA", 40),
            charField("TIP", 8),    charField("OBS", 100),  charField("NOTAX", 2),
            charField("SCCLAD", 2), charField("SCCC", 2),   charField("SCTI", 2),
            charField("SCAUTO", 2), moneyField("SCTE")};
}

// Extra-urban land: L<line><zone> for lines 1..11 and zones A..E.
std::vector<FieldDef> pag1Fields() {
    // 1 + 11 × 5 = 56 fields, ordered by line and then by zone: L1A..L1E, L2A, ..., L11E.
    std::vector<FieldDef> f{idField("IDGOS")};
    for (int n = 1; n <= 11; ++n) {
        for (char zone : zonesAtoE)
            f.push_back(areaField("L" + std::to_string(n) + zone));
    }
    return f;
}

// Buildings 1..4, then two annexes, then the annexes' values for legal persons.
std::vector<FieldDef> pag2Fields() {
    // Each building adds nine fields in the same order, so C1S..NR1 all come before C2S. With the
    // annexes the page has 1 + 36 + 10 + 6 = 53 fields.
    std::vector<FieldDef> f{idField("IDGOS")};
    for (int n = 1; n <= 4; ++n) {
        const std::string k = std::to_string(n);
        f.push_back(decimalField("C" + k + "S", 8, 2));  // built area
        f.push_back(decimalField("C" + k + "A", 6, 0));  // year came into use
        f.push_back(decimalField("C" + k + "C", 6, 0));  // material index
        f.push_back(charField("C" + k + "Z", 1));        // zone
        f.push_back(charField("C" + k + "R", 3));        // rank
        f.push_back(decimalField("V" + k, 8, 0));        // value
        f.push_back(charField("AM" + k, 2));
        f.push_back(charField("INV" + k, 2));
        f.push_back(decimalField("NR" + k, 6, 0));
    }
    // The first annex has no suffix (CAS, CAA, ...), and the second ends in 2 (CAS2, CAA2, ...).
    for (const std::string suffix : {"", "2"}) {
        f.push_back(decimalField("CAS" + suffix, 8, 2));
        f.push_back(decimalField("CAA" + suffix, 6, 0));
        f.push_back(decimalField("CAC" + suffix, 6, 0));
        f.push_back(charField("CAZ" + suffix, 1));
        f.push_back(charField("CAR" + suffix, 3));
    }
    for (int n = 1; n <= 2; ++n) {
        const std::string k = std::to_string(n);
        f.push_back(decimalField("VA" + k, 8, 0));
        f.push_back(charField("AMA" + k, 2));
        f.push_back(charField("INVA" + k, 2));
    }
    return f;
}

// Urban land: yards CC<zone>, then AL<category><zone> for categories 1..8.
std::vector<FieldDef> pag4Fields() {
    // 1 + 5 + 8 × 5 = 46 fields, with the yards first.
    std::vector<FieldDef> f{idField("IDGOS")};
    for (char zone : zonesAtoE)
        f.push_back(areaField(std::string("CC") + zone));
    for (int n = 1; n <= 8; ++n) {
        for (char zone : zonesAtoE)
            f.push_back(areaField("AL" + std::to_string(n) + zone));
    }
    return f;
}

// Vehicles: every field after IDGOS is DECIMAL(6,0).
std::vector<FieldDef> pag5Fields() {
    // 125 fields in all. Each group's A columns all come before its B columns, so G15A precedes
    // G1B.
    std::vector<FieldDef> f{idField("IDGOS")};
    appendNumbered(f, "AUTO", 1, 16, "", moneyField);
    f.push_back(moneyField("ALTE"));
    appendNumbered(f, "ATB", 1, 2, "", moneyField);
    appendNumbered(f, "ATBNR", 1, 2, "", moneyField);
    appendNumbered(f, "TRAC", 1, 4, "", moneyField);
    appendNumbered(f, "TBUC", 1, 4, "", moneyField);
    appendNumbered(f, "REM", 1, 4, "", moneyField);
    appendNumbered(f, "G", 1, 15, "A", moneyField);
    appendNumbered(f, "G", 1, 15, "B", moneyField);
    appendNumbered(f, "GC", 1, 24, "A", moneyField);
    appendNumbered(f, "GC", 1, 24, "B", moneyField);
    appendNumbered(f, "APA", 1, 13, "", moneyField);
    return f;
}

// IDGOS then LIN1..LINn: Pag6 uses 4 lines (5 fields) and Pag7 uses 6 (7 fields).
std::vector<FieldDef> linesPage(int lines) {
    std::vector<FieldDef> f{idField("IDGOS")};
    appendNumbered(f, "LIN", 1, lines, "", moneyField);
    return f;
}

// Amounts carried over: arrears LIN1..11, increases PEN1..4, overpayments SOLD1..4.
std::vector<FieldDef> pag8Fields() {
    // Builds on linesPage(11), giving 12 + 4 + 4 = 20 fields.
    std::vector<FieldDef> f = linesPage(11);
    appendNumbered(f, "PEN", 1, 4, "", moneyField);
    appendNumbered(f, "SOLD", 1, 4, "", moneyField);
    return f;
}

std::vector<FieldDef> autoDetFields() {
    return {idField("IDGOS"),        idField("IDDETA"),     charField("TIPAUTO", 18),
            charField("MARCA", 18),  moneyField("CAPACIT"), charField("SERIE", 24),
            charField("SERIEM", 24), charField("OBS", 100)};
}

std::vector<FieldDef> datoriiFields() {
    return {idField("IDDAT"),       idField("IDGOS"),           dateField("DINDATA"),
            charField("SATUL", 32), charField("ROL", 9),        charField("GRUPA", 60),
            charField("DENUM", 50), charField("DOCJUS", 50),    decimalField("NR", 10, 0),
            moneyField("SUMA"),     moneyField("REST"),         moneyField("REDUC"),
            charField("UM", 8),     decimalField("CANT", 9, 4), moneyField("REDUCP"),
            moneyField("SCUTIT"),   charField("TIP", 1),        moneyField("SUMA2"),
            moneyField("RESTINI")};
}

std::vector<FieldDef> soldCalcFields() {
    // Five leading fields, then ten amounts in the listed order, then TIP: 16 fields.
    std::vector<FieldDef> f{idField("IDRES"), idField("IDGOS"), charField("SATUL", 32),
                            charField("ROL", 9), charField("GRUPA", 60)};
    for (const char* name : {"SUMA", "REST", "REDUC", "SCUTIRE", "DATOR", "DEPOZ", "MAJOR",
                             "DATORI", "DEPOZI", "MAJORI"}) {
        f.push_back(moneyField(name));
    }
    f.push_back(charField("TIP", 1));
    return f;
}

std::vector<FieldDef> debitFields() {
    // Ten leading fields, then the loop interleaves CAMPn with VALn (CAMP1, VAL1, CAMP2, ...), and
    // two amounts close the list: 28 fields.
    std::vector<FieldDef> f{idField("IDDEB"),          idField("IDGOS"),
                            charField("GRUPA", 60),    charField("DOCJUS", 50),
                            decimalField("NR", 10, 0), charField("CATEG", 9),
                            charField("DENUM", 50),    dateField("DINDATA"),
                            dateField("PENDATA"),      charField("FISIER", 8)};
    // Up to eight changes of a declaration page: field name and change of its value.
    for (int n = 1; n <= 8; ++n) {
        f.push_back(charField("CAMP" + std::to_string(n), 6));
        f.push_back(charField("VAL" + std::to_string(n), 10));
    }
    f.push_back(moneyField("SUMAINI"));
    f.push_back(moneyField("SUMAC"));
    return f;
}

std::vector<FieldDef> chitanteFields() {
    // 26 fields; IDANUL sits third, between IDGOS and SERIA.
    return {idField("IDCHIT"),         idField("IDGOS"),          idField("IDANUL"),
            charField("SERIA", 10),    decimalField("NR", 10, 0), dateField("DATAI"),
            charField("SATUL", 32),    charField("ROL", 9),       charField("GRUPA", 60),
            charField("DENUM", 50),    charField("CODCLAS", 24),  charField("NUMEP", 40),
            charField("CNP", 13),      charField("ADRESA", 40),   charField("TIPF", 1),
            charField("PLATNUME", 40), charField("INCANUME", 32), charField("LEGITIMA", 32),
            moneyField("RESTANTA"),    moneyField("MAJOREST"),    moneyField("DEPOZIT"),
            moneyField("CURENT"),      moneyField("MAJOR"),       moneyField("REDUCERE"),
            moneyField("TOTAL"),       charField("TIP", 1)};
}

// Cancelled documents keep the receipt fields, without the undo snapshot, in this order.
std::vector<FieldDef> chitAnulFields() {
    // The shapes are copied from chitanteFields, so a width change there reaches this table too.
    // The 25 names are the receipt's fields without IDANUL.
    const std::vector<FieldDef> receipt = chitanteFields();
    std::vector<FieldDef> f;
    for (const char* name :
         {"IDCHIT",   "IDGOS",    "SERIA",    "NR",       "DATAI",    "SATUL",   "ROL",
          "GRUPA",    "DENUM",    "CODCLAS",  "NUMEP",    "CNP",      "ADRESA",  "TIPF",
          "PLATNUME", "INCANUME", "LEGITIMA", "RESTANTA", "MAJOREST", "DEPOZIT", "CURENT",
          "MAJOR",    "REDUCERE", "TOTAL",    "TIP"}) {
        auto it = std::find_if(receipt.begin(), receipt.end(),
                               [&](const FieldDef& d) { return d.name == name; });
        // Matching is exact and case-sensitive. A name missing from the receipt throws while the
        // table list is being built, that is, from the first permanentTables call.
        if (it == receipt.end()) throw std::logic_error(std::string("no receipt field ") + name);
        f.push_back(*it);
    }
    return f;
}

// IDANUL first, then the row's own identifier, then the listed amounts in order: UndelDat gets 2 +
// 5 = 7 fields.
std::vector<FieldDef> snapshotFields(const char* rowId, std::initializer_list<const char*> money) {
    std::vector<FieldDef> f{idField("IDANUL"), idField(rowId)};
    for (const char* name : money)
        f.push_back(moneyField(name));
    return f;
}

std::vector<FieldDef> regCasaFields() {
    return {idField("IDRC"),           dateField("DATAI"),   charField("DOCJUS", 50),
            charField("INCANUME", 32), moneyField("PLATIT"), moneyField("INCASAT")};
}

std::vector<FieldDef> confirmFields() {
    return {idField("IDCONF"),
            idField("IDGOS"),
            decimalField("NRCONF", 10, 0),
            dateField("DATACONF"),
            decimalField("BORDNR", 10, 0),
            dateField("BORDATA"),
            charField("ROL", 9),
            charField("CODCL", 24),
            charField("NUMEDEST", 40),
            charField("ADRDEST", 40),
            charField("LOCDEST", 32),
            decimalField("ADRNR", 10, 0),
            dateField("ADRDATA"),
            moneyField("SUMA"),
            charField("NATCL", 60),
            charField("NUMEP", 40),
            charField("ADRESA", 40),
            charField("SATUL", 32)};
}

// Each entry gives the file name, its fields, then two names. Ini.dbf leaves both names empty. The
// declaration pages, ChitAnul.dbf, and the snapshot tables other than UndelDat.dbf leave the last
// one empty.
std::vector<TableSchema> buildTables() {
    std::vector<TableSchema> t;
    t.push_back({"Ini.dbf",
                 {charField("FORMA", 12), charField("NUME", 32), charField("VALOARE", 40)},
                 "",
                 ""});
    t.push_back({"CODCL.dbf",
                 {idField("IDCOD"), charField("GRUPA", 60), charField("CODCLF", 24),
                  charField("CODCLJ", 24), charField("TIP", 1)},
                 "IDCOD",
                 "IDCOD"});
    t.push_back(
        {"DefZone.dbf",
         {idField("ID"), charField("LOCALIT", 32), charField("ZONA", 1), charField("RANG", 3)},
         "ID",
         "DEFZONE"});
    t.push_back({"Gospodar.dbf", gospodarFields(), "IDGOS", "IDGOS"});
    // Declaration pages: one row per household, keyed by the household's identifier.
    t.push_back({"Pag1.dbf", pag1Fields(), "IDGOS", ""});
    t.push_back({"Pag2.dbf", pag2Fields(), "IDGOS", ""});
    t.push_back({"Pag4.dbf", pag4Fields(), "IDGOS", ""});
    t.push_back({"Pag5.dbf", pag5Fields(), "IDGOS", ""});
    t.push_back({"AutoDet.dbf", autoDetFields(), "IDDETA", "IDDETA"});
    t.push_back({"Pag6.dbf", linesPage(4), "IDGOS", ""});
    t.push_back({"Pag7.dbf", linesPage(6), "IDGOS", ""});
    t.push_back({"Pag8.dbf", pag8Fields(), "IDGOS", ""});
    t.push_back({"Datorii.dbf", datoriiFields(), "IDDAT", "IDDAT"});
    t.push_back({"SoldCalc.dbf", soldCalcFields(), "IDRES", "IDRES"});
    t.push_back({"Debit.dbf", debitFields(), "IDDEB", "IDDEB"});
    t.push_back({"Chitante.dbf", chitanteFields(), "IDCHIT", "IDCHIT"});
    // Undo snapshots: one operation's IDANUL, allocated once, is shared by the rows of
    // all three snapshot tables and by the document's receipt rows.
    t.push_back({"UndelDat.dbf",
                 snapshotFields("IDDAT", {"SUMA", "REST", "REDUC", "SUMA2", "RESTINI"}), "IDANUL",
                 "IDANUL"});
    t.push_back({"UndelSold.dbf",
                 snapshotFields("IDRES", {"SUMA", "REST", "REDUC", "SCUTIRE", "DATOR", "DEPOZ",
                                          "MAJOR", "DATORI", "DEPOZI", "MAJORI"}),
                 "IDANUL", ""});
    t.push_back({"UndelDebit.dbf", snapshotFields("IDDEB", {"SUMAINI", "SUMAC"}), "IDANUL", ""});
    // A cancelled document keeps the identifier it had in Chitante.dbf.
    t.push_back({"ChitAnul.dbf", chitAnulFields(), "IDCHIT", ""});
    t.push_back({"RegCasa.dbf", regCasaFields(), "IDRC", "IDRC"});
    t.push_back({"Confirm.dbf", confirmFields(), "IDCONF", "IDCONF"});
    return t;
}

}  // namespace

// Matches in any letter case, and the first match wins. The pointer refers into this schema's
// fields vector and is null when no field matches.
const FieldDef* TableSchema::findField(std::string_view name) const {
    for (const FieldDef& f : fields) {
        if (equalNoCase(f.name, name)) return &f;
    }
    return nullptr;
}

// Built on the first call. The language runs that initialisation once even when threads call
// concurrently, and if it throws (see chitAnulFields) the next call tries again.
const std::vector<TableSchema>& permanentTables() {
    static const std::vector<TableSchema> tables = buildTables();
    return tables;
}

// Expects a bare file name: "GOSPODAR" and "gospodar.DBF" both find Gospodar.dbf. A folder part
// stays in the compared stem, so such a name finds nothing.
const TableSchema* findTable(std::string_view file) {
    const std::string_view stem = withoutDbfExtension(file);
    for (const TableSchema& t : permanentTables()) {
        if (equalNoCase(withoutDbfExtension(t.file), stem)) return &t;
    }
    return nullptr;
}

// Each entry pairs an identifier name with the table file and field that carry it. IDANUL is tied
// to UndelDat.dbf alone, and the names DEFZONE and IDDETA given in buildTables have no entry here.
const std::vector<CounterReset>& counterResets() {
    static const std::vector<CounterReset> resets = {
        {"IDGOS", "Gospodar.dbf", "IDGOS"},   {"IDDAT", "Datorii.dbf", "IDDAT"},
        {"IDRES", "SoldCalc.dbf", "IDRES"},   {"IDDEB", "Debit.dbf", "IDDEB"},
        {"IDCHIT", "Chitante.dbf", "IDCHIT"}, {"IDRC", "RegCasa.dbf", "IDRC"},
        {"IDANUL", "UndelDat.dbf", "IDANUL"}, {"IDCOD", "CODCL.dbf", "IDCOD"},
        {"IDCONF", "Confirm.dbf", "IDCONF"},
    };
    return resets;
}

}  // namespace rarove::db
