/*
 * Builds one numbered page of the declaration form and moves its values in and out as text.
 * PageBuilder reads the page's layout and its database table schema, creates a box for each field,
 * names it through pageControlName and files it under its upper-cased field name. It then lays the
 * boxes out in captioned tables and group boxes chosen by page number. DeclarationPage fills the
 * boxes with setValues, reads them back with values and keeps a modified flag that shows or hides
 * the save and discard bar. User edits also recompute the read-only "ValImp" boxes through the
 * preview_ callback.
 */
#include "gui/register/declaration_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "db/schema.h"
#include "gui/widgets/fit_to_screen.h"
#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

namespace {

// Upper-cases byte by byte; the cast to unsigned char keeps std::toupper defined for bytes above
// 127. Field names are stored and looked up in this form, which makes lookups case-insensitive.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string num(int n) {
    return std::to_string(n);
}

// One line of a page's table: a caption and the fields of its columns. A line without
// fields is a heading across the table; an empty field name leaves its cell empty. Names
// beginning with "ValImp" are the read-only "Val. impozab." boxes.
struct Line {
    QString caption;
    std::vector<std::string> fields;
};

// Column headings go in grid columns 1 and up; column 0 holds the line captions.
struct Table {
    QStringList columns;
    std::vector<Line> lines;
};

// "Masa peste a tone, dar nu mai mult de b tone", "Masa peste a tone".
QString massRange(int from, int to) {
    // For example, massRange(12, 13) reads "Masa peste 12 tone, dar nu mai mult de 13 tone".
    return QStringLiteral("Masa peste %1 tone, dar nu mai mult de %2 tone").arg(from).arg(to);
}
QString massOver(int from) {
    return QStringLiteral("Masa peste %1 tone").arg(from);
}

// Mass classes: consecutive limits, the last one open ("over").
void massLines(std::vector<Line>& lines, const QString& heading, const std::vector<int>& limits,
               int& row, const std::string& prefix) {
    // The heading line comes first, then one line for each pair of neighbouring limits, then a
    // last open line. The shared row counter keeps the numbering going across calls: limits {12,
    // 13, 14, 15} from row 1 with prefix "G" give G1 (12-13), G2 (13-14), G3 (14-15) and G4 (over
    // 15), leaving row at 5. limits must not be empty, since back() is read.
    lines.push_back({heading, {}});
    for (size_t i = 0; i + 1 < limits.size(); ++i) {
        const std::string r = prefix + num(row++);
        lines.push_back({massRange(limits[i], limits[i + 1]), {r + "A", r + "B"}});
    }
    const std::string r = prefix + num(row++);
    lines.push_back({massOver(limits.back()), {r + "A", r + "B"}});
}

// Headings for the two columns of pages 8 and 9, whose fields end in A and B.
const QStringList kSuspension = {QStringLiteral("Cu suspensie pneumatica\nsau echivalenta"),
                                 QStringLiteral("Cu alte sisteme\nde suspensie")};

}  // namespace

// Creates the boxes of a page and lays out its tables.
class PageBuilder {
public:
    // layout_ is declared before table_, so it is set first; table_ then looks up the table named
    // by the layout. A page whose table is missing from the schema throws.
    explicit PageBuilder(DeclarationPage& page)
        : page_(page), layout_(reg::pageLayout(page.page())), table_(db::findTable(layout_.table)) {
        if (!table_) throw std::logic_error("no table " + layout_.table);
    }

    QWidget* control(const std::string& field, QWidget* parent) {
        // Preview boxes take the field name as their object name and go into previews_ only, so
        // control() never finds them and values() never reads them.
        if (field.rfind("ValImp", 0) == 0) {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(qs(field));
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit->setFixedWidth(110);
            edit->setStyleSheet(
                QStringLiteral("QLineEdit { background: #eef1f5; color: #1f3a5a; }"));
            page_.previews_[field] = edit;
            return edit;
        }
        // Every other field must be on the page's layout, and numeric ones must also be in the
        // table schema; a missing entry throws std::logic_error.
        const reg::PageField* f = layout_.find(field);
        if (!f) throw std::logic_error("no field " + field + " on page " + num(page_.page()));
        QWidget* w = nullptr;
        switch (f->kind) {
            case reg::FieldKind::Decimal:
            case reg::FieldKind::Whole: {
                const db::FieldDef* def = table_->findField(field);
                if (!def) throw std::logic_error("no field " + field + " in " + layout_.table);
                NumericEdit* edit = nullptr;
                // Year fields get 4 digits and no decimals; other numeric fields outside the page
                // 4 yard case take their size from the schema field definition.
                if (isYear(field))
                    edit = new NumericEdit(4, 0, parent);
                else if (page_.page() == 4 && field.rfind("CC", 0) == 0) {
                    // Yards pass 1 000 m2: the field keeps the decimals that fit then. The
                    // box keeps the width of the page's other area boxes.
                    edit = new NumericEdit(7, 4, parent);
                    // The width is eight digit widths plus 18 pixels, but never below 84.
                    edit->setFixedWidth(std::max(
                        edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8 + 18, 84));
                } else
                    edit = NumericEdit::forField(*def, parent);
                // textEdited fires only on user typing, not on setText, so filling the page does
                // not mark it modified.
                QObject::connect(edit, &QLineEdit::textEdited, &page_,
                                 [page = &page_] { page->edited(); });
                w = edit;
                break;
            }
            case reg::FieldKind::Zone:
            case reg::FieldKind::Rank:
            case reg::FieldKind::Material:
            case reg::FieldKind::Dwelling: {
                auto* combo = new QComboBox(parent);
                if (f->kind == reg::FieldKind::Zone)
                    for (auto z : reg::kZones)
                        combo->addItem(qs(z));
                else if (f->kind == reg::FieldKind::Rank)
                    for (auto r : reg::kRanks)
                        combo->addItem(qs(r));
                else if (f->kind == reg::FieldKind::Material)
                    for (auto m : reg::kMaterials)
                        combo->addItem(qs(m));
                else
                    for (auto d : reg::kDwellings)
                        combo->addItem(qs(d));
                combo->setMinimumWidth(110);
                // Combos and check boxes signal on programmatic changes too; edited() ignores
                // those while setValues runs.
                QObject::connect(combo, &QComboBox::currentIndexChanged, &page_,
                                 [page = &page_] { page->edited(); });
                w = combo;
                break;
            }
            case reg::FieldKind::Check: {
                auto* check = new QCheckBox(parent);
                QObject::connect(check, &QCheckBox::toggled, &page_,
                                 [page = &page_] { page->edited(); });
                w = check;
                break;
            }
        }
        // The Qt object name comes from pageControlName, while the lookup key is the upper-cased
        // field name.
        w->setObjectName(qs(pageControlName(page_.page(), field)));
        page_.controls_[upper(field)] = w;
        return w;
    }

    // A table: column headings on top, one caption and its boxes per line.
    QWidget* table(const Table& t, QWidget* parent, int captionWidth = 0) {
        // Builds a grid: an optional heading row, then for each line either a bold heading
        // spanning every column, or a caption in column 0 with the line's boxes in columns 1 and
        // up. A captionWidth of 0 leaves the captions at their natural width.
        auto* box = new QWidget(parent);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(3);
        int row = 0;
        if (!t.columns.isEmpty()) {
            for (int c = 0; c < t.columns.size(); ++c) {
                auto* head = boldLabel(t.columns[c], box);
                head->setAlignment(Qt::AlignCenter);
                head->setStyleSheet(QStringLiteral("color: #1f3a5a;"));
                grid->addWidget(head, row, c + 1, Qt::AlignHCenter | Qt::AlignBottom);
            }
            ++row;
        }
        for (const Line& line : t.lines) {
            if (line.fields.empty()) {
                auto* heading = boldLabel(line.caption, box);
                // A heading in grid row 0 or 1 gets no top margin; later headings get 8 pixels to
                // set off their section.
                heading->setContentsMargins(0, row > 1 ? 8 : 0, 0, 0);
                grid->addWidget(heading, row++, 0, 1, static_cast<int>(t.columns.size()) + 1);
                continue;
            }
            auto* caption = new QLabel(line.caption, box);
            if (captionWidth > 0) caption->setMinimumWidth(captionWidth);
            grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
            for (size_t c = 0; c < line.fields.size(); ++c) {
                // An empty field name leaves its cell blank, so the remaining boxes stay under
                // their headings.
                if (line.fields[c].empty()) continue;
                QWidget* w = control(line.fields[c], box);
                grid->addWidget(w, row, static_cast<int>(c) + 1, Qt::AlignCenter);
            }
            ++row;
        }
        return box;
    }

    QGroupBox* group(const QString& title, QWidget* content, QWidget* parent) {
        auto* g = new QGroupBox(title, parent);
        // The Maximum policy keeps the group no larger than its content asks for.
        g->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        auto* l = new QVBoxLayout(g);
        l->setContentsMargins(12, 10, 12, 10);
        content->setParent(g);
        l->addWidget(content);
        return g;
    }

    void build(QVBoxLayout* body);

private:
    static bool isYear(const std::string& field) {
        // Matches CAA, CAA2 and any three-letter name of the form C?A, such as C1A to C4A on page
        // 2.
        return field == "CAA" || field == "CAA2" ||
               (field.size() == 3 && field[0] == 'C' && field[2] == 'A');
    }

    DeclarationPage& page_;
    const reg::PageLayout& layout_;
    const db::TableSchema* table_;
};

void PageBuilder::build(QVBoxLayout* body) {
    QWidget* parent = body->parentWidget();
    const QStringList zones = {QStringLiteral("Zona A"), QStringLiteral("Zona B"),
                               QStringLiteral("Zona C"), QStringLiteral("Zona D"),
                               QStringLiteral("Zona E")};
    const std::string zoneLetters = "ABCDE";
    // zoneFields("L3") gives L3A to L3E, one field for each zone column.
    auto zoneFields = [&](const std::string& prefix) {
        std::vector<std::string> f;
        for (char z : zoneLetters)
            f.push_back(prefix + z);
        return f;
    };
    // Pairs each field with the caption at the same index, so there must be at least as many
    // captions as fields.
    auto column = [](const std::vector<std::string>& fields, const QStringList& captions) {
        std::vector<Line> lines;
        for (size_t i = 0; i < fields.size(); ++i)
            lines.push_back({captions[static_cast<int>(i)], {fields[i]}});
        return lines;
    };

    switch (page_.page()) {
        case 1: {
            const QStringList categories = {
                QStringLiteral("Teren arabil"),
                QStringLiteral("Pasuni - fanete"),
                QStringLiteral("Vie pe rod"),
                QStringLiteral("Vie pana la intrarea pe rod"),
                QStringLiteral("Livada pe rod"),
                QStringLiteral("Livada pana la intrarea pe rod"),
                QStringLiteral("Fond forestier sau alt teren\ncu vegetatie forestiera"),
                QStringLiteral("Teren de constructii"),
                QStringLiteral("Teren neproductiv"),
                QStringLiteral("Teren cu apa, fara amenajari piscicole"),
                QStringLiteral("Teren cu amenajari piscicole")};
            // Eleven land categories times five zones give the fields L1A to L11E.
            Table t{zones, {}};
            for (int i = 1; i <= 11; ++i)
                t.lines.push_back({categories[i - 1], zoneFields("L" + num(i))});
            body->addWidget(
                group(QStringLiteral("Suprafata in ha"), table(t, parent, 270), parent));
            break;
        }
        case 2:
        case 3: {
            const bool annexes = page_.page() == 3;
            // Page 2 has four building columns and page 3 two annex columns; both share the same
            // rows.
            const int count = annexes ? 2 : 4;
            QStringList columns;
            for (int n = 1; n <= count; ++n)
                columns << (annexes ? QStringLiteral("Anexa %1").arg(n)
                                    : QStringLiteral("Cladirea %1").arg(n));
            auto fields = [&](const std::string& building, const std::string& annex,
                              const std::string& annex2) {
                std::vector<std::string> f;
                // Annexes take the two given names as they are. Buildings replace the '#' with 1
                // to 4, so "C#S" gives C1S to C4S; every building pattern needs a '#'.
                if (annexes) return std::vector<std::string>{annex, annex2};
                for (int n = 1; n <= count; ++n) {
                    std::string name = building;
                    const auto at = name.find('#');
                    name.replace(at, 1, num(n));
                    f.push_back(name);
                }
                return f;
            };
            Table natural{
                columns,
                {{QStringLiteral("Suprafata construita (mp)"), fields("C#S", "CAS", "CAS2")},
                 {QStringLiteral("Anul darii in folosinta"), fields("C#A", "CAA", "CAA2")},
                 {QStringLiteral("Cod material constructie"), fields("C#C", "CAC", "CAC2")},
                 {QStringLiteral("Zona"), fields("C#Z", "CAZ", "CAZ2")},
                 {QStringLiteral("Rangul"), fields("C#R", "CAR", "CAR2")}}};
            // Only buildings have the house-number line; its annex names are empty.
            if (!annexes)
                natural.lines.push_back(
                    {QStringLiteral("A cata casa este"), fields("NR#", "", "")});
            natural.lines.push_back(
                {QStringLiteral("Val. impozab."), fields("ValImp#", "ValImpA1", "ValImpA2")});
            QStringList legalColumns = columns;
            if (annexes)
                legalColumns = {QStringLiteral("Suprafata construita 1"),
                                QStringLiteral("Suprafata construita 2")};
            Table legal{legalColumns,
                        {{QStringLiteral("Valoare inventar"), fields("V#", "VA1", "VA2")},
                         {QStringLiteral("Amortizata"), fields("AM#", "AMA1", "AMA2")},
                         {QStringLiteral("Neevaluata"), fields("INV#", "INVA1", "INVA2")}}};
            // Both panels are built; the natural-person panel shows first, and setLegalPerson
            // swaps them.
            page_.naturalPanel_ =
                group(QStringLiteral("Persoana fizica"), table(natural, parent, 200), parent);
            page_.legalPanel_ =
                group(QStringLiteral("Persoana juridica"), table(legal, parent, 200), parent);
            page_.naturalPanel_->setObjectName(QStringLiteral("PanelFizica"));
            page_.legalPanel_->setObjectName(QStringLiteral("PanelJuridica"));
            body->addWidget(page_.naturalPanel_);
            body->addWidget(page_.legalPanel_);
            page_.legalPanel_->hide();
            break;
        }
        case 4: {
            // The yard line is followed by a heading line with no fields, then AL1A to AL8E for
            // the other land uses.
            Table t{zones,
                    {{QStringLiteral("Curti - constructii  - suprafata in mp"), zoneFields("CC")},
                     {QStringLiteral("Alte categorii de folosinta - suprafata in ha"), {}}}};
            const QStringList categories = {
                QStringLiteral("Teren arabil"), QStringLiteral("Pasune"),
                QStringLiteral("Faneata"),      QStringLiteral("Vie"),
                QStringLiteral("Livada"),       QStringLiteral("Neproductiv"),
                QStringLiteral("Padure"),       QStringLiteral("Teren cu ape")};
            for (int i = 1; i <= 8; ++i)
                t.lines.push_back({categories[i - 1], zoneFields("AL" + num(i))});
            body->addWidget(group(QString(), table(t, parent, 270), parent));
            break;
        }
        case 5: {
            QStringList cars;
            // Nine ranges from 1201-1400 to 2801-3000, then seven more captions, 16 in all to
            // match AUTO1 to AUTO16.
            for (int from = 1201; from <= 2801; from += 200)
                cars << QStringLiteral("%1 - %2 cmc").arg(from).arg(from + 199);
            cars << QStringLiteral("peste 3000 cmc") << QStringLiteral("1001 - 1200 cmc")
                 << QStringLiteral("  801 - 1000 cmc") << QStringLiteral("  601 -   800 cmc")
                 << QStringLiteral("  401 -   600 cmc") << QStringLiteral("  201 -   400 cmc")
                 << QStringLiteral("pana in  200 cmc");
            std::vector<std::string> carFields;
            for (int n = 1; n <= 16; ++n)
                carFields.push_back("AUTO" + num(n));
            Table carTable{{QStringLiteral("Bucati")}, column(carFields, cars)};
            // The ALTE line comes after the sixteen capacity lines, in the same column.
            carTable.lines.push_back(
                {QStringLiteral("Alte autovehicule cu masa totala maxima\nautorizata de pana la 12 "
                                "tone inclusiv,\nprecum si autoturisme de teren din\nproductia "
                                "interna:  CAPACITATEA"),
                 {"ALTE"}});
            Table trailers{{QStringLiteral("Bucati")},
                           column({"REM1", "REM2", "REM3", "REM4"},
                                  {QStringLiteral("pana la 1 tona inclusiv"),
                                   QStringLiteral("peste 1 tona - pana la 3 tone"),
                                   QStringLiteral("peste 3 tone - pana la 5 tone"),
                                   QStringLiteral("peste 5 tone")})};
            const QStringList capacityCount = {QStringLiteral("Capacit. cilindrica cmc"),
                                               QStringLiteral("Bucati")};
            Table tractors{capacityCount, {}};
            for (int n = 1; n <= 4; ++n)
                tractors.lines.push_back(
                    {QStringLiteral("%1.").arg(n), {"TRAC" + num(n), "TBUC" + num(n)}});
            Table buses{capacityCount, {}};
            for (int n = 1; n <= 2; ++n)
                buses.lines.push_back(
                    {QStringLiteral("%1.").arg(n), {"ATB" + num(n), "ATBNR" + num(n)}});

            // Cars take the left column; trailers, tractors and buses stack on the right, with a
            // stretch keeping them at the top.
            auto* columns = new QHBoxLayout;
            columns->setSpacing(12);
            columns->addWidget(
                group(QStringLiteral("Autoturisme si motociclete dupa capacitatea cilindrica"),
                      table(carTable, parent, 250), parent),
                0, Qt::AlignTop);
            auto* right = new QVBoxLayout;
            right->setSpacing(8);
            right->addWidget(group(QStringLiteral("Remorci, semiremorci si rulote"),
                                   table(trailers, parent, 200), parent));
            right->addWidget(group(QStringLiteral("Tractoare inmatriculate"),
                                   table(tractors, parent, 40), parent));
            right->addWidget(group(QStringLiteral("Autobuze, autocare,microbuze"),
                                   table(buses, parent, 40), parent));
            right->addStretch(1);
            columns->addLayout(right, 1);
            body->addLayout(columns);
            break;
        }
        case 6: {
            Table t{{QStringLiteral("Capete")},
                    column({"LIN1", "LIN2", "LIN3", "LIN4"},
                           {QStringLiteral("Bovine si cabaline adulte"),
                            QStringLiteral("Bovine si cabaline tineret"),
                            QStringLiteral("Ovine si caprine adulte"),
                            QStringLiteral("Ovine si caprine tineret")})};
            body->addWidget(group(QString(), table(t, parent, 250), parent));
            break;
        }
        case 7: {
            QStringList fees;
            // The captions come from reg::kOtherFees in order, one for each of the fields LIN1 to
            // LIN6.
            for (auto f : reg::kOtherFees)
                fees << qs(f);
            Table t{{QStringLiteral("Cantitate")},
                    column({"LIN1", "LIN2", "LIN3", "LIN4", "LIN5", "LIN6"}, fees)};
            body->addWidget(group(QString(), table(t, parent, 250), parent));
            break;
        }
        case 8: {
            Table t{kSuspension, {}};
            int row = 1;
            // The row counter runs across the three calls: two axles give G1-G4, three axles
            // G5-G10 and four axles G11-G15.
            massLines(t.lines, QStringLiteral("Doua axe"), {12, 13, 14, 15}, row, "G");
            massLines(t.lines, QStringLiteral("Trei axe"), {15, 17, 19, 21, 23, 25}, row, "G");
            massLines(t.lines, QStringLiteral("Patru axe"), {23, 25, 27, 29, 31}, row, "G");
            body->addWidget(group(QString(), table(t, parent, 380), parent));
            break;
        }
        case 9: {
            Table t{kSuspension, {}};
            int row = 1;
            // The numbering runs across the five calls: GC1-GC8, GC9-GC16, GC17-GC18, GC19-GC21
            // and GC22-GC24.
            massLines(t.lines, QStringLiteral("2+1 axe"), {12, 14, 16, 18, 20, 22, 23, 25}, row,
                      "GC");
            massLines(t.lines, QStringLiteral("2+2 axe"), {23, 25, 26, 28, 29, 31, 33, 36}, row,
                      "GC");
            massLines(t.lines, QStringLiteral("2+3 axe"), {36, 38}, row, "GC");
            massLines(t.lines, QStringLiteral("3+2 axe"), {36, 38, 40}, row, "GC");
            massLines(t.lines, QStringLiteral("3+3 axe"), {36, 38, 40}, row, "GC");
            body->addWidget(group(QString(), table(t, parent, 380), parent));
            break;
        }
        case 10: {
            Table t{
                {QStringLiteral("Bucati")},
                {{QStringLiteral("1. Luntre, barci fara motor, scutere de apa, folosite "
                                 "pentru uz personal"),
                  {"APA1"}},
                 {QStringLiteral("2. Barci fara motor, folosite in alte scopuri"), {"APA2"}},
                 {QStringLiteral("3. Barci cu motor"), {"APA3"}},
                 {QStringLiteral("4. Nave de sport si agrement"), {"APA4"}},
                 {QStringLiteral("5. Scutere de apa"), {"APA5"}},
                 {QStringLiteral("6. Remorchere si impingatoare:"), {}},
                 {QStringLiteral("     a) pana la 500 CP inclusiv"), {"APA6"}},
                 {QStringLiteral("     b) peste 500 CP si pana la 2000 CP inclusiv"), {"APA7"}},
                 {QStringLiteral("     c) peste 2000 CP si pana la 4000 CP inclusiv"), {"APA8"}},
                 {QStringLiteral("     d) peste 4000 CP"), {"APA9"}},
                 {QStringLiteral("7. Vapoare - total tdw"), {"APA10"}},
                 {QStringLiteral("8. Ceamuri, slepuri si barje fluviale:"), {}},
                 {QStringLiteral("     a) cu capacitatea de incarcare pana la 1500 tone "
                                 "inclusiv"),
                  {"APA11"}},
                 {QStringLiteral("     b) cu capacitatea de incarcare peste 1500 tone si "
                                 "pana la 3000 tone inclusiv"),
                  {"APA12"}},
                 {QStringLiteral("     c) cu capacitatea de incarcare peste 3000 tone"),
                  {"APA13"}}}};
            body->addWidget(group(QString(), table(t, parent, 480), parent));
            break;
        }
        case 11: {
            auto* intro = new QLabel(
                QStringLiteral(
                    "Valoare totala restante, majorari si solduri la initializarea programului"),
                parent);
            intro->setStyleSheet(QStringLiteral("color: #1f3a5a; font-style: italic;"));
            body->addWidget(intro);
            Table taxes{
                {QStringLiteral("Plus"), QStringLiteral("Restanta"), QStringLiteral("Majorari")},
                {}};
            const QStringList lines = {
                QStringLiteral("Teren extravilan"), QStringLiteral("Cladiri"),
                QStringLiteral("Teren intravilan"), QStringLiteral("Mijloace de transport")};
            // Each tax line has three boxes, SOLDk, LINk and PENk, for k from 1 to 4; the fee
            // table below goes on with LIN5 to LIN11.
            for (int k = 1; k <= 4; ++k)
                taxes.lines.push_back(
                    {lines[k - 1], {"SOLD" + num(k), "LIN" + num(k), "PEN" + num(k)}});
            body->addWidget(group(QString(), table(taxes, parent, 200), parent));
            Table fees{{QStringLiteral("Restanta")},
                       column({"LIN5", "LIN6", "LIN7", "LIN8", "LIN9", "LIN10", "LIN11"},
                              {QStringLiteral("Vehicule lente"), QStringLiteral("Taxa pe pasune"),
                               QStringLiteral("Concesionari"), QStringLiteral("Iluminat"),
                               QStringLiteral("Apa potabila"), QStringLiteral("PSI"),
                               QStringLiteral("Paza")})};
            body->addWidget(
                group(QStringLiteral("Restante taxe"), table(fees, parent, 200), parent));
            break;
        }
        default:
            // Page numbers other than 1 to 11 throw.
            throw std::out_of_range("no declaration page " + num(page_.page()));
    }
}

// Maps a field to the object name of its box, page by page; any field that doesn't match keeps its
// upper-cased name. The digits after a prefix go through std::stoi, which throws if none follow.
std::string pageControlName(int page, std::string_view field) {
    const std::string f = upper(field);
    auto digitsAfter = [&](size_t from) { return std::stoi(f.substr(from)); };
    auto starts = [&](std::string_view p) { return f.rfind(p, 0) == 0; };
    switch (page) {
        case 1:  // L<i><z> -> EC<i>Z<z>
            // L3B gives EC3ZB and L11E gives EC11ZE: the middle digits, then Z and the zone
            // letter.
            return "EC" + f.substr(1, f.size() - 2) + "Z" + f.back();
        case 2: {
            // For a single-digit building n: C2S gives NumericEdit4, C2A NumericEdit5, C2C
            // ComboBox6, C2Z ComboBox7 and C2R ComboBox8.
            if (f.size() == 3 && f[0] == 'C') {
                const int n = f[1] - '0';
                switch (f[2]) {
                    case 'S':
                        return "NumericEdit" + num(2 * n);
                    case 'A':
                        return "NumericEdit" + num(2 * n + 1);
                    case 'C':
                        return "ComboBox" + num(3 * n);
                    case 'Z':
                        return "ComboBox" + num(3 * n + 1);
                    case 'R':
                        return "ComboBox" + num(3 * n + 2);
                }
            }
            // NR3 gives Nr3C, INV2 Neeval2, AM4 CheckBox4 and V1 CladJur1.
            if (starts("NR")) return "Nr" + f.substr(2) + "C";
            if (starts("INV")) return "Neeval" + f.substr(3);
            if (starts("AM")) return "CheckBox" + f.substr(2);
            if (starts("V")) return "CladJur" + f.substr(1);
            break;
        }
        case 3: {
            // Annex fields have fixed names; any other page 3 field keeps its own name.
            static const std::map<std::string, std::string> names = {
                {"CAS", "NumericEdit11"},  {"CAS2", "NumericEdit1"}, {"CAA", "NumericEdit10"},
                {"CAA2", "NumericEdit16"}, {"CAC", "ComboBox16"},    {"CAC2", "ComboBox1"},
                {"CAZ", "ComboBox15"},     {"CAZ2", "ComboBox2"},    {"CAR", "ComboBox17"},
                {"CAR2", "ComboBox18"},    {"VA1", "NumericEdit27"}, {"VA2", "NumericEdit28"},
                {"AMA1", "CheckBox7"},     {"AMA2", "CheckBox8"},    {"INVA1", "NeevalA1"},
                {"INVA2", "NeevalA2"}};
            if (const auto it = names.find(f); it != names.end()) return it->second;
            break;
        }
        case 4:  // CC<z> -> ICC<z>; AL<i><z> -> IA<i><k>
            if (starts("CC")) return "I" + f;
            // AL3B gives IA32: the category digits, then the zone letter as a number counted from
            // 1 for A.
            if (starts("AL")) return "IA" + f.substr(2, f.size() - 3) + num(f.back() - 'A' + 1);
            break;
        case 5:
            if (f == "ALTE") return "AUTO11";
            // AUTO1 to AUTO10 keep their names and AUTO11 to AUTO16 become AUTO18 to AUTO23; ALTE
            // takes AUTO11, and REM1 to REM4 take AUTO14 to AUTO17.
            if (starts("AUTO") && digitsAfter(4) >= 11) return "AUTO" + num(digitsAfter(4) + 7);
            if (starts("REM")) return "AUTO" + num(digitsAfter(3) + 13);
            if (starts("TRAC")) return "TRACCAP" + f.substr(4);
            if (starts("TBUC")) return "TRACBUC" + f.substr(4);
            // ATBNR is tested before ATB, which is its prefix; in the other order ATBNR1 would
            // become ATBCAPNR1.
            if (starts("ATBNR")) return "ATBCANT" + f.substr(5);
            if (starts("ATB")) return "ATBCAP" + f.substr(3);
            break;
        case 6:
            if (starts("LIN")) return "PAS" + f.substr(3);
            break;
        case 7:
            if (starts("LIN")) return "Alte" + f.substr(3);
            break;
        case 11:
            if (starts("SOLD")) return "Sold" + f.substr(4);
            // PEN3 gives Pen14; LIN1 to LIN4 give NumericEdit12 to NumericEdit15, and LIN5 to
            // LIN11 give NumericEdit17 to NumericEdit23.
            if (starts("PEN")) return "Pen" + num(digitsAfter(3) + 11);
            if (starts("LIN")) {
                const int k = digitsAfter(3);
                return "NumericEdit" + num(k <= 4 ? k + 11 : k + 12);
            }
            break;
        default:
            break;
    }
    return f;
}

// The page is a header band with the page title, a scrolling body and, below it, the save and
// discard bar.
DeclarationPage::DeclarationPage(int page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(QStringLiteral("Pagina%1").arg(page));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);
    root->addWidget(headerBand(qs(reg::pageLayout(page).title), this));

    auto* bodyHost = new QWidget(this);
    auto* body = new QVBoxLayout(bodyHost);
    body->setContentsMargins(14, 4, 14, 0);
    body->setSpacing(10);
    // The builder fills body with the page's tables and registers every box on this page before
    // the constructor goes on.
    PageBuilder builder(*this);
    builder.build(body);
    // An empty layout after the tables and before the stretch, so widgets added to extra_ later
    // appear under the tables.
    extra_ = new QVBoxLayout;
    extra_->setSpacing(6);
    body->addLayout(extra_);
    body->addStretch(1);
    // A page taller than the screen scrolls; its save and discard buttons stay in view.
    root->addWidget(scrollingBody(bodyHost, this), 1);

    // The bar's style sheet is scoped to its own object name, so the yellow background doesn't
    // spread to the buttons inside it.
    modi_ = new QFrame(this);
    modi_->setObjectName(QStringLiteral("Modi%1").arg(page));
    modi_->setFrameShape(QFrame::StyledPanel);
    modi_->setStyleSheet(
        QStringLiteral("QFrame#Modi%1 { background: #fff4d6; border: 1px solid #d9b861; }")
            .arg(page));
    auto* modiLayout = new QHBoxLayout(modi_);
    modiLayout->setContentsMargins(12, 6, 12, 6);
    modiLayout->setSpacing(10);
    modiLayout->addStretch(1);
    save_ = new QPushButton(QStringLiteral("Memoreaza modificarile"), modi_);
    save_->setObjectName(QStringLiteral("Memoreaza%1").arg(page));
    discard_ = new QPushButton(QStringLiteral("Anuleaza modificarile"), modi_);
    discard_->setObjectName(QStringLiteral("Anuleaza%1").arg(page));
    for (QPushButton* b : {save_, discard_}) {
        b->setMinimumSize(180, 28);
        b->setAutoDefault(false);
        modiLayout->addWidget(b);
    }
    QSizePolicy keep = modi_->sizePolicy();
    // The bar keeps its space when hidden, so showing it on the first edit does not shift the
    // page.
    keep.setRetainSizeWhenHidden(true);
    modi_->setSizePolicy(keep);
    modi_->hide();
    auto* modiRow = new QHBoxLayout;
    modiRow->setContentsMargins(14, 0, 14, 10);
    modiRow->addWidget(modi_);
    root->addLayout(modiRow);

    // The buttons only emit saveRequested and discardRequested; the page itself changes nothing
    // when they are clicked.
    connect(save_, &QPushButton::clicked, this, &DeclarationPage::saveRequested);
    connect(discard_, &QPushButton::clicked, this, &DeclarationPage::discardRequested);
}

void DeclarationPage::edited() {
    // Changes made while setValues fills the boxes are ignored.
    if (filling_) return;
    refreshPreviews();
    setModified(true);
}

// The bar's visibility follows every call, but modifiedChanged fires only when the flag actually
// flips.
void DeclarationPage::setModified(bool modified) {
    const bool changed = modified != modified_;
    modified_ = modified;
    modi_->setVisible(modified);
    if (changed) emit modifiedChanged(modified);
}

void DeclarationPage::setValues(const reg::PageValues& values) {
    // Names with no box are skipped; the filling_ guard stops combo and check signals from marking
    // the page modified.
    filling_ = true;
    for (const auto& [name, text] : values) {
        QWidget* w = control(name);
        if (!w) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(qs(text));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const auto* field = reg::pageLayout(page_).find(name);
            // Material and dwelling combos store the item index as text; a non-number or an
            // out-of-range index clears the selection to -1. Other combos match on the text, and
            // findText's -1 also clears them when no item matches.
            if (field && (field->kind == reg::FieldKind::Material ||
                          field->kind == reg::FieldKind::Dwelling)) {
                bool ok = false;
                const int index = qs(text).toInt(&ok);
                combo->setCurrentIndex(ok && index >= 0 && index < combo->count() ? index : -1);
            } else {
                combo->setCurrentIndex(combo->findText(qs(text)));
            }
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            // Only "DA" checks the box; any other text unchecks it.
            check->setChecked(text == "DA");
        }
    }
    filling_ = false;
    // The previews are recomputed once after the fill, and the page ends unmodified, which hides
    // the bar.
    refreshPreviews();
    setModified(false);
}

reg::PageValues DeclarationPage::values() const {
    reg::PageValues v;
    // Walks the layout's fields rather than the stored values, so the result has an entry for
    // every layout field that has a box; preview boxes, which are not in controls_, never appear.
    for (const reg::PageField& f : reg::pageLayout(page_).fields) {
        QWidget* w = control(f.name);
        if (!w) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            v[f.name] = ss(edit->text());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (f.kind == reg::FieldKind::Material || f.kind == reg::FieldKind::Dwelling)
                v[f.name] = num(std::max(combo->currentIndex(), 0));
            else
                v[f.name] = ss(combo->currentText());
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            // Check boxes read back as "DA" or "NU", the text that setValues expects.
            v[f.name] = check->isChecked() ? "DA" : "NU";
        }
    }
    return v;
}

QWidget* DeclarationPage::control(std::string_view field) const {
    // The key is upper-cased, so "c1s" and "C1S" find the same box; the result is nullptr when the
    // page has none.
    const auto it = controls_.find(upper(field));
    return it == controls_.end() ? nullptr : it->second;
}

void DeclarationPage::setLegalPerson(bool legal) {
    legal_ = legal;
    // Only pages 2 and 3 build these panels; on the other pages the flag is just stored.
    if (naturalPanel_) naturalPanel_->setVisible(!legal);
    if (legalPanel_) legalPanel_->setVisible(legal);
}

void DeclarationPage::refreshPreviews() {
    // Pages without "ValImp" boxes have nothing to refresh.
    if (previews_.empty()) return;
    // Gives the text of a line edit or combo, and an empty text for a check box or a missing box.
    auto text = [&](const std::string& field) -> std::string {
        QWidget* w = control(field);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return ss(edit->text());
        if (auto* combo = qobject_cast<QComboBox*>(w)) return ss(combo->currentText());
        return {};
    };
    // Gives the combo index, counting no selection or no combo as 0.
    auto index = [&](const std::string& field) {
        auto* combo = qobject_cast<QComboBox*>(control(field));
        return combo ? std::max(combo->currentIndex(), 0) : 0;
    };
    for (const auto& [name, edit] : previews_) {
        std::string value;
        // Without a preview_ callback, every preview box is cleared.
        if (preview_) {
            if (name.rfind("ValImpA", 0) == 0) {
                // ValImpA1 reads CAS, the index of CAC, CAZ and CAR; ValImpA2 reads the same names
                // ending in 2. The first argument true marks an annex.
                const std::string s = name.back() == '1' ? "" : "2";
                value = preview_(true, text("CAS" + s), index("CAC" + s), text("CAZ" + s),
                                 text("CAR" + s));
            } else {
                // ValImp3 reads C3S, the index of C3C, C3Z and C3R, with false marking a building.
                const std::string c = "C" + name.substr(6);
                value =
                    preview_(false, text(c + "S"), index(c + "C"), text(c + "Z"), text(c + "R"));
            }
        }
        edit->setText(qs(value));
    }
}

}  // namespace rarove::gui
