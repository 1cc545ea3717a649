/*
 * Fills an .xlsx template in memory and writes the result as a new workbook. open reads the whole
 * zip package with libzip, follows the package and workbook relationships to the workbook, its
 * worksheets and its shared strings, and parses each needed part with pugixml into Impl.
 * replaceTag puts a text or a number into every cell of the first sheet whose text matches a tag.
 * fillRows turns that sheet's marker row into one row per record and moves every row, formula,
 * defined name, merge, range list, view cell and page break that lies below it; the new rows stay
 * as one string behind a processing-instruction placeholder until materialize parses them into
 * nodes or sheetText splices them in. save clears cached formula results, updates the used range,
 * asks for full recalculation, drops the calculation chain, and writes a temporary archive that is
 * then handed to publishFile.
 */
#include "cash/template_export.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <unordered_map>

#include "app/text.h"
#include "cash/formula_references.h"
#include "cash/spreadsheet.h"
#include "db/errors.h"

namespace rarove::cash {

namespace {

// Limits that keep a hostile workbook from exhausting the machine.
constexpr std::uint64_t kMaxTemplateBytes = 64u << 20;  // the .xlsx file
// 64u << 20 is 64 MiB and this is 128 MiB; readPart checks it after each 64 KiB chunk is appended,
// so a part is refused as soon as its unpacked text passes the limit.
constexpr std::uint64_t kMaxPartBytes = 128u << 20;     // one XML part, unpacked
// load refuses a package with more entries than this, and also one whose entry count libzip
// reports as negative.
constexpr zip_int64_t kMaxEntries = 20000;

// parse_declaration keeps a part's own XML declaration as a node, so serialize writes it back even
// though it adds no default one; parse_ws_pcdata_single keeps whitespace-only text that is an
// element's only child, so a <t> holding just a blank keeps it.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// Drops a namespace prefix: "x:row" gives "row", and a name without a colon is returned unchanged.
std::string_view localName(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}
// Matches elements by local name only, so a sheet written with "x:c" and one written with plain
// "c" are read the same way.
bool is(const pugi::xml_node& n, std::string_view local) {
    return n.type() == pugi::node_element && localName(n.name()) == local;
}
// Returns the first child element with that local name, or a null node when there is none; pugixml
// treats a null node as false and as empty, which callers rely on.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view local) {
    for (auto c = parent.first_child(); c; c = c.next_sibling())
        if (is(c, local)) return c;
    return {};
}
// Returns the prefix with its colon ("x:worksheet" gives "x:", "worksheet" gives ""), so that
// elements added later carry the same prefix as their siblings.
std::string prefixOf(const pugi::xml_node& n) {
    const std::string_view name = n.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}
// The value of an attribute written with any namespace prefix ("r:id", "id").
pugi::xml_attribute attributeNamed(const pugi::xml_node& n, std::string_view local,
                                   bool prefixed = false) {
    // With prefixed set, names without a colon are skipped, so on a <sheet> element "r:id" is
    // found while its plain "sheetId" or any unprefixed "id" is not.
    for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (prefixed && name.find(':') == std::string_view::npos) continue;
        if (localName(name) == local) return a;
    }
    return {};
}

// Relationship types are full URIs; the code recognises them by their last segment, such as
// "/worksheet".
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Tags and cell texts are compared in this form, so " #nrcrt " and "#NRCRT" match.
std::string upperTrimmed(std::string_view s) {
    return app::toUpperAscii(app::trim(s));
}

// Whole numbers under 1e15 are written as integers (150.0 gives "150"); anything else, including
// fractions such as -2.5, takes the shortest text that std::to_chars gives for the double.
std::string numberText(double v) {
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The whole text must be a decimal number from 1 to max: "0", "12a", "" and values above max give
// none.
std::optional<int> parsePositive(std::string_view s, int max) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 1 || v > max)
        return std::nullopt;
    return v;
}

// A part name from a relationship target, relative to the part that holds the
// relationship ("xl/workbook.xml" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml").
std::string resolvePart(std::string_view sourcePart, std::string_view target) {
    // Percent escapes are decoded first ("sheet%201.xml" gives "sheet 1.xml") and backslashes
    // become slashes, so targets written either way resolve to the same part name.
    std::string decoded;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && std::isxdigit(target[i + 1]) &&
            std::isxdigit(target[i + 2])) {
            decoded +=
                static_cast<char>(std::stoi(std::string(target.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += target[i] == '\\' ? '/' : target[i];
        }
    }
    std::string base;
    // A target starting with "/" is taken from the package root, so "/xl/styles.xml" gives
    // "xl/styles.xml" whatever part holds the relationship.
    if (!decoded.empty() && decoded.front() == '/') {
        decoded.erase(0, 1);
    } else {
        const auto slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos) base = std::string(sourcePart.substr(0, slash + 1));
    }
    // Splits on "/" and drops empty and "." pieces; ".." removes the previous piece, so "xl/" +
    // "../customXml/item1.xml" gives "customXml/item1.xml", and a ".." already at the root is
    // ignored.
    std::vector<std::string> parts;
    std::string all = base + decoded, piece;
    // The loop runs one past the end so that the last piece is handled like the others.
    for (size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || all[i] == '/') {
            if (piece == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!piece.empty() && piece != ".") {
                parts.push_back(piece);
            }
            piece.clear();
        } else {
            piece += all[i];
        }
    }
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The relationships of a part sit in a "_rels" folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and a part at the root gives "_rels/<name>.rels".
std::string relsPartOf(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string folder =
        slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
    const std::string name(slash == std::string_view::npos ? part : part.substr(slash + 1));
    return folder + "_rels/" + name + ".rels";
}

// Collects pugixml's output into a string instead of a stream.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Written without indentation and with no added declaration; a declaration kept by kParseOptions
// is still written, since it is a node of the document.
std::string serialize(const pugi::xml_document& doc) {
    StringWriter w;
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(w.out);
}

// Appends text escaped for XML: &, <, > (and " in an attribute); in element text the
// control characters XML cannot hold are written as spreadsheets escape them (_x0001_).
void appendEscaped(std::string& out, std::string_view s, bool attribute) {
    // Bytes from 0x80 up pass through unchanged, so UTF-8 text keeps its bytes; only the ASCII
    // characters below are changed.
    for (const char ch : s) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            default:
                // Tab, newline and carriage return stay as they are; any other control byte, such
                // as 0x01, becomes "_x0001_".
                if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' &&
                    ch != '\r') {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned char>(ch));
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
}

// The attributes of an element as written (" a=\"1\" b=\"2\""): all but `skip`, or only
// `only` when given.
std::string attributesText(const pugi::xml_node& n, std::initializer_list<std::string_view> skip,
                           std::string_view only = {}) {
    // Each attribute is written with a leading blank, so the result can follow an element name
    // directly; with `only` set, skip is ignored and at most that one attribute is written, e.g. "
    // t=\"s\"" or nothing.
    std::string s;
    for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (!only.empty() ? name != only : std::find(skip.begin(), skip.end(), name) != skip.end())
            continue;
        s += ' ';
        s += name;
        s += "=\"";
        appendEscaped(s, a.value(), true);
        s += '"';
    }
    return s;
}

// The children of an element as written.
std::string innerText(const pugi::xml_node& n) {
    // fill uses this to copy the content of a kept marker cell into every record's row exactly as
    // it was.
    StringWriter w;
    for (auto c = n.first_child(); c; c = c.next_sibling())
        c.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}

// The serial day number of an ISO date ("2010-03-31"); none for anything else.
std::optional<double> serialFromIso(const std::string& s) {
    // The trailing %c makes any text after the date a fourth conversion, so "2010-03-31x" gives 4
    // and is refused, while only a full match gives 3.
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{y},
                                          std::chrono::month{static_cast<unsigned>(m)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    // year_month_day::ok refuses impossible dates such as "2010-02-30" before they are turned into
    // day numbers.
    if (!ymd.ok()) return std::nullopt;
    return static_cast<double>(serialDay(ymd));
}

// A number written in full ("150", "-2.5"); none for anything else.
std::optional<double> parseNumber(const std::string& s) {
    // strtod has to consume the whole string: "150" gives 150, while "1,5" or "150 lei" gives
    // none; the empty check is needed because for "" end equals the start and would pass.
    char* end = nullptr;
    const double x = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
    return x;
}

// Where the rows of the records go in the sheet until it is written.
constexpr const char* kPendingRows = "rarove-filled-rows";

// The text of a string item (<si>, <is>): its <t>, or the <t> of its rich-text runs;
// phonetic runs (<rPh>) are not part of the text.
std::string itemText(const pugi::xml_node& item) {
    // Gives "" for a null item, so an inlineStr cell without <is> reads as empty text.
    std::string s;
    for (auto c = item.first_child(); c; c = c.next_sibling()) {
        if (is(c, "t")) {
            s += c.text().get();
        } else if (is(c, "r")) {
            if (auto t = childNamed(c, "t")) s += t.text().get();
        }
    }
    return s;
}

// Ranges written as "A1" or "A1:C3".
struct Area {
    // Columns c1..c2 and rows r1..r2, 1-based, as parseCellName returns them; parseArea keeps c1
    // <= c2 and r1 <= r2.
    int c1, r1, c2, r2;
};
// The corners are put in order, so "C3:A1" gives {1, 1, 3, 3}; a single cell gives an area of one
// cell, and any piece parseCellName refuses gives none.
std::optional<Area> parseArea(std::string_view text) {
    const auto colon = text.find(':');
    auto a = parseCellName(text.substr(0, colon));
    if (!a) return std::nullopt;
    if (colon == std::string_view::npos) return Area{a->first, a->second, a->first, a->second};
    auto b = parseCellName(text.substr(colon + 1));
    if (!b) return std::nullopt;
    return Area{std::min(a->first, b->first), std::min(a->second, b->second),
                std::max(a->first, b->first), std::max(a->second, b->second)};
}
// The inverse of parseArea: an area of one cell is written without a colon.
std::string areaText(const Area& a) {
    if (a.c1 == a.c2 && a.r1 == a.r2) return cellName(a.c1, a.r1);
    return cellName(a.c1, a.r1) + ":" + cellName(a.c2, a.r2);
}

// A list of areas separated by blanks (sqref), each moved by `move`; areas that vanish
// are left out. Unreadable pieces are kept as they are.
template <typename Move>
std::string mapAreaList(std::string_view list, Move move) {
    // `move` takes the first and last row and returns the new pair, or none to leave the area out;
    // an unreadable piece is copied unchanged. Runs of blanks collapse to one, and when every area
    // vanishes the result is empty, which callers read as "drop the element".
    std::string out, piece;
    auto flush = [&] {
        if (piece.empty()) return;
        if (auto a = parseArea(piece)) {
            if (auto rows = move(a->r1, a->r2)) {
                a->r1 = rows->first;
                a->r2 = rows->second;
                out += (out.empty() ? "" : " ") + areaText(*a);
            }
        } else {
            out += (out.empty() ? "" : " ") + piece;
        }
        piece.clear();
    };
    for (char c : list) {
        if (c == ' ')
            flush();
        else
            piece += c;
    }
    flush();
    return out;
}

}  // namespace

// load uses this text when the template is not a regular file, as opposed to the "damaged"
// messages used for a file that exists but cannot be read.
std::string missingTemplateMessage(const std::filesystem::path& file) {
    return "Va lipseste fisierul " + file.string() + " !";
}

// Counts days from 1899-12-30, the spreadsheet day zero, so 1900-01-01 gives 2; earlier dates give
// negative numbers.
std::int64_t serialDay(std::chrono::year_month_day date) {
    using namespace std::chrono;
    const auto base = sys_days{year{1899} / December / day{30}};
    return (sys_days{date} - base).count();
}

// ---------------------------------------------------------------- the package

struct SheetPart {
    std::string part;  // "xl/worksheets/sheet1.xml"
    std::string name;  // "RegCasa"
    // SheetPart is kept behind a unique_ptr in Impl::sheets, so this document stays at one address
    // while root and sheetData point into it.
    pugi::xml_document doc;
    std::string prefix;  // element prefix of the sheet ("" or "x:")
    // Handles into doc set by loadSheet: the <worksheet> element and its <sheetData>.
    pugi::xml_node root, sheetData;
};

// All state of one opened template; every public method of SpreadsheetTemplate works through it,
// and it is never copied.
struct SpreadsheetTemplate::Impl {
    std::filesystem::path file;
    // The zip source is built on this buffer without taking ownership, so it must outlive zip;
    // save also copies untouched entries from that archive.
    std::string bytes;  // the template, read once
    // Opened read-only by load and discarded, never written, by the destructor.
    zip_t* zip = nullptr;
    // Entry names in archive order, so entries[i] has index i in zip; save relies on this to copy
    // entry i.
    std::vector<std::string> entries;
    // Part names as spelled in the archive, found through findEntry; calcChainPart stays empty
    // when the workbook names no calculation chain that exists.
    std::string contentTypesPart, workbookPart, workbookRelsPart, calcChainPart;
    pugi::xml_document contentTypes, workbook, workbookRels;
    std::vector<std::unique_ptr<SheetPart>> sheets;  // sheets[0] is filled
    // Texts of the <si> items in order, so a shared-string index in a cell is a position in this
    // vector.
    std::vector<std::string> sharedStrings;
    // The records' rows of the filled sheet as text, and the node they stand in for.
    std::string pendingRows;
    // A processing-instruction node where the marker row stood while pendingRows is set; a null
    // node means there are no pending rows.
    pugi::xml_node pendingAt;
    // The cells covered by pendingRows, which finishForSave adds to the used range because those
    // rows are not nodes.
    std::optional<Area> pendingArea;

    // zip_discard closes the read-only archive without trying to write anything.
    ~Impl() {
        if (zip) zip_discard(zip);
    }

    // Every load or read failure ends here as an app::Refusal naming the template file; being
    // noreturn, callers go on after a check as though the value were good.
    [[noreturn]] void damaged(const std::string& why) const {
        throw app::Refusal(
            app::RefusalKind::Error, std::string(kTemplateTitle),
            "Fisierul " + file.string() + " nu este un registru de calcul .xlsx valid: " + why, "");
    }

    // Part names in a package are matched without regard to ASCII case; the entry's own spelling
    // is returned, because readPart looks names up exactly.
    std::optional<std::string> findEntry(std::string_view name) const {
        for (const auto& e : entries)
            if (app::toUpperAscii(e) == app::toUpperAscii(name)) return e;
        return std::nullopt;
    }

    // Reads in 64 KiB chunks; each failure path closes the entry before damaged throws, since
    // damaged does not return.
    std::string readPart(const std::string& name) const {
        const auto index = zip_name_locate(zip, name.c_str(), ZIP_FL_ENC_RAW);
        if (index < 0) damaged("lipseste partea " + name);
        zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
        if (!f) damaged("partea " + name + " nu se poate citi (" + zip_strerror(zip) + ")");
        std::string out;
        char buf[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                zip_fclose(f);
                damaged("partea " + name + " este deteriorata");
            }
            if (n == 0) break;
            out.append(buf, static_cast<size_t>(n));
            if (out.size() > kMaxPartBytes) {
                zip_fclose(f);
                damaged("partea " + name + " este prea mare");
            }
        }
        zip_fclose(f);
        return out;
    }

    // A parse failure reports pugixml's description and the byte offset inside the part.
    void parse(pugi::xml_document& doc, const std::string& part) const {
        const std::string text = readPart(part);
        const auto r = doc.load_buffer(text.data(), text.size(), kParseOptions);
        if (!r)
            damaged("partea " + part + " nu este XML corect (" + r.description() + ", octetul " +
                    std::to_string(r.offset) + ")");
    }

    // The relationships of a part: (id, type, resolved target), internal ones only.
    struct Relationship {
        std::string id, type, target;
    };
    // Only <Relationship> children are read; external targets are skipped since they are not parts
    // of the package, and the others are resolved against sourcePart ("" for the package root).
    std::vector<Relationship> relationships(const pugi::xml_document& rels,
                                            const std::string& sourcePart) const {
        std::vector<Relationship> out;
        for (auto r = rels.document_element().first_child(); r; r = r.next_sibling()) {
            if (!is(r, "Relationship")) continue;
            if (std::string_view(r.attribute("TargetMode").value()) == "External") continue;
            out.push_back({r.attribute("Id").value(), r.attribute("Type").value(),
                           resolvePart(sourcePart, r.attribute("Target").value())});
        }
        return out;
    }

    void load();
    void loadSheet(SheetPart& sheet);
    void expandSharedFormulas(SheetPart& sheet);
    std::optional<std::string> cellText(const pugi::xml_node& c) const;
    int replace(std::string_view tag, const std::function<void(pugi::xml_node&)>& set);
    int fill(const DataSet& data);
    void moveSheetRanges(SheetPart& sheet, const RowMove& move, int markerRow, int records,
                         const std::vector<Area>& markerMerges);
    void finishForSave();
    void materialize();
    std::string sheetText(const SheetPart& sheet) const;
};

// The order matters: content types, package relationships, workbook, its relationships, sheets and
// then shared strings, each found through the previous one; any gap throws through damaged.
void SpreadsheetTemplate::Impl::load() {
    std::error_code ec;
    // A missing template is reported with missingTemplateMessage rather than as a damaged
    // workbook.
    if (!std::filesystem::is_regular_file(file, ec))
        throw app::Refusal(app::RefusalKind::Error, std::string(kTemplateTitle),
                           missingTemplateMessage(file), "");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) damaged(ec.message());
    if (size > kMaxTemplateBytes) damaged("fisierul este prea mare");
    {
        // The whole file is read into bytes once; the archive and every later copy work from that
        // buffer.
        std::ifstream in(file, std::ios::binary);
        bytes.resize(size);
        if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
            damaged("fisierul nu se poate citi");
    }
    zip_error_t error;
    zip_error_init(&error);
    // The last argument 0 keeps ownership of the buffer with bytes.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!src) damaged(zip_error_strerror(&error));
    // ZIP_CHECKCONS asks libzip to check the archive's consistency as it opens, so a damaged
    // archive is refused here.
    zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        // The open failed, so the source was not taken over by an archive and is freed here.
        zip_source_free(src);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        damaged("nu este o arhiva zip (" + why + ")");
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0 || count > kMaxEntries) damaged("prea multe parti");
    // Names are read raw, as stored, so that readPart and save use exactly the same bytes.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name) damaged("o parte fara nume");
        entries.emplace_back(name);
    }

    auto ct = findEntry("[Content_Types].xml");
    if (!ct) damaged("lipseste [Content_Types].xml");
    contentTypesPart = *ct;
    parse(contentTypes, contentTypesPart);

    // The package relationships name the workbook by the officeDocument type; if several do, the
    // last one wins.
    auto rootRels = findEntry("_rels/.rels");
    if (!rootRels) damaged("lipseste _rels/.rels");
    pugi::xml_document packageRels;
    parse(packageRels, *rootRels);
    for (const auto& r : relationships(packageRels, ""))
        if (endsWith(r.type, "/officeDocument")) workbookPart = r.target;
    auto wb = findEntry(workbookPart);
    // An empty workbookPart means no officeDocument relationship was found; findEntry also fails
    // when the named part is absent.
    if (workbookPart.empty() || !wb) damaged("lipseste registrul (workbook.xml)");
    workbookPart = *wb;
    parse(workbook, workbookPart);

    auto wbRels = findEntry(relsPartOf(workbookPart));
    if (!wbRels) damaged("lipsesc legaturile registrului");
    workbookRelsPart = *wbRels;
    parse(workbookRels, workbookRelsPart);
    const auto rels = relationships(workbookRels, workbookPart);
    std::string sharedStringsPart;
    // Only the part names are remembered here; the calculation chain counts only if it really is
    // in the archive, since save and finishForSave use it to drop the part.
    for (const auto& r : rels) {
        if (endsWith(r.type, "/sharedStrings")) sharedStringsPart = r.target;
        if (endsWith(r.type, "/calcChain")) {
            if (auto e = findEntry(r.target)) calcChainPart = *e;
        }
    }

    // Sheets are taken in workbook order, and sheets[0] becomes the filled sheet, so the first
    // entry must be a worksheet; later chart or other sheets are skipped. A workbook without
    // <sheets> leaves the list empty and is refused below.
    const auto sheetsNode = childNamed(workbook.document_element(), "sheets");
    bool first = true;
    for (auto s = sheetsNode.first_child(); s; s = s.next_sibling()) {
        if (!is(s, "sheet")) continue;
        // The relationship id is read only from a prefixed "id" attribute, such as "r:id".
        const std::string id = attributeNamed(s, "id", true).value();
        const Relationship* rel = nullptr;
        // The last relationship with a matching id wins.
        for (const auto& r : rels)
            if (r.id == id) rel = &r;
        const bool worksheet = rel && endsWith(rel->type, "/worksheet");
        if (first && !worksheet) damaged("prima foaie nu este o foaie de calcul");
        first = false;
        if (!worksheet) continue;
        auto entry = findEntry(rel->target);
        if (!entry) damaged("lipseste foaia " + rel->target);
        auto sheet = std::make_unique<SheetPart>();
        sheet->part = *entry;
        sheet->name = s.attribute("name").value();
        parse(sheet->doc, sheet->part);
        loadSheet(*sheet);
        sheets.push_back(std::move(sheet));
    }
    if (sheets.empty()) damaged("registrul nu are nicio foaie");

    // Shared strings are read after the sheets; they are used only when cell texts are read.
    if (!sharedStringsPart.empty()) {
        auto entry = findEntry(sharedStringsPart);
        if (!entry) damaged("lipseste " + sharedStringsPart);
        pugi::xml_document sst;
        parse(sst, *entry);
        for (auto si = sst.document_element().first_child(); si; si = si.next_sibling())
            if (is(si, "si")) sharedStrings.push_back(itemText(si));
    }
}

// Checks the rows and cells of a sheet and writes the row and cell numbers that a
// producer may leave out, so that rows can be moved by their numbers.
void SpreadsheetTemplate::Impl::loadSheet(SheetPart& sheet) {
    // Besides checking, this writes the numbers rows and cells lack: with rows "1", unnumbered and
    // "5", the middle one becomes 2; a cell without r after B3 becomes C3.
    sheet.root = sheet.doc.document_element();
    if (!is(sheet.root, "worksheet")) damaged("foaia " + sheet.part + " nu este o foaie de calcul");
    sheet.prefix = prefixOf(sheet.root);
    sheet.sheetData = childNamed(sheet.root, "sheetData");
    if (!sheet.sheetData) damaged("foaia " + sheet.name + " nu are date (sheetData)");
    int lastRow = 0;
    for (auto row = sheet.sheetData.first_child(); row; row = row.next_sibling()) {
        if (!is(row, "row")) continue;
        int r = lastRow + 1;
        if (auto a = row.attribute("r")) {
            auto v = parsePositive(a.value(), kSheetRows);
            // Row numbers must rise strictly and stay within kSheetRows, so duplicate or backward
            // rows are refused.
            if (!v || *v <= lastRow)
                damaged("randul " + std::string(a.value()) + " din foaia " + sheet.name);
            r = *v;
        } else {
            if (r > kSheetRows) damaged("prea multe randuri in foaia " + sheet.name);
            row.append_attribute("r") = r;
        }
        lastRow = r;
        int lastColumn = 0;
        for (auto c = row.first_child(); c; c = c.next_sibling()) {
            if (!is(c, "c")) continue;
            int col = lastColumn + 1;
            if (auto a = c.attribute("r")) {
                auto ref = parseCellName(a.value());
                // A cell's reference must lie on its own row and to the right of the previous
                // cell.
                if (!ref || ref->second != r || ref->first <= lastColumn)
                    damaged("celula " + std::string(a.value()) + " din foaia " + sheet.name);
                col = ref->first;
            } else {
                if (col > kSheetColumns) damaged("prea multe coloane in foaia " + sheet.name);
                c.append_attribute("r") = cellName(col, r).c_str();
            }
            lastColumn = col;
        }
    }
}

// A shared formula is written once, in the first cell of its range; the other cells of
// the range refer to it and mean the same formula moved by their distance to that cell.
// Each cell gets its own formula, so that rows can move underneath.
void SpreadsheetTemplate::Impl::expandSharedFormulas(SheetPart& sheet) {
    // The cell that holds the formula text of a shared group, with its position.
    struct Master {
        int column, row;
        std::string text;
    };
    std::map<std::string, Master> masters;
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> shared;  // (cell, f)
    for (auto row = sheet.sheetData.first_child(); row; row = row.next_sibling()) {
        for (auto c = row.first_child(); c; c = c.next_sibling()) {
            auto f = childNamed(c, "f");
            if (!f || std::string_view(f.attribute("t").value()) != "shared") continue;
            shared.emplace_back(c, f);
            const std::string si = f.attribute("si").value();
            // Only the first cell of a group that has a ref attribute becomes its base; groups are
            // keyed by their si value.
            if (f.attribute("ref") && !masters.count(si)) {
                auto at = parseCellName(c.attribute("r").value());
                masters[si] = {at->first, at->second, f.text().get()};
            }
        }
    }
    // Done in a second pass so that a dependent cell written before its base is still resolved.
    for (auto& [c, f] : shared) {
        const auto it = masters.find(f.attribute("si").value());
        if (it == masters.end())
            damaged("o formula partajata fara formula de baza in foaia " + sheet.name);
        const auto at = parseCellName(c.attribute("r").value());
        // For a base at B2 holding "A2*2" and a cell at B5, dr is 3 and dc 0, so the cell gets
        // "A5*2"; "$A$2" would stay as it is because absolute parts are not moved.
        const int dr = at->second - it->second.row, dc = at->first - it->second.column;
        std::string text = it->second.text;
        if (dr != 0 || dc != 0)
            text = rewriteReferences(it->second.text, "", true, [&](CellRef& ref) {
                for (RefEnd* e : {&ref.first, &ref.last}) {
                    if (e->row > 0 && !e->rowAbsolute) e->row += dr;
                    if (e->column > 0 && !e->columnAbsolute) e->column += dc;
                }
                return true;
            });
        // With t, ref and si gone, every cell of the group holds a plain formula of its own.
        f.remove_attribute("t");
        f.remove_attribute("ref");
        f.remove_attribute("si");
        f.text().set(text.c_str());
    }
}

// Gives the text a tag could be read from: a shared string, an inline string, or a str value
// without a formula; numbers, formula results and other cells give none.
std::optional<std::string> SpreadsheetTemplate::Impl::cellText(const pugi::xml_node& c) const {
    const std::string_view t = c.attribute("t").value();
    if (t == "s") {
        if (childNamed(c, "f")) return std::nullopt;
        const auto v = childNamed(c, "v");
        std::size_t index = 0;
        const std::string_view text = v.text().get();
        auto r = std::from_chars(text.data(), text.data() + text.size(), index);
        // For t="3", v "3" reads sharedStrings[3]; a missing <v>, a non-number or an index past
        // the list is refused as damaged.
        if (!v || r.ec != std::errc() || index >= sharedStrings.size())
            damaged("celula " + std::string(c.attribute("r").value()) +
                    " trimite la un text care nu exista");
        return sharedStrings[index];
    }
    if (t == "inlineStr") return itemText(childNamed(c, "is"));
    if (t == "str" && !childNamed(c, "f")) return std::string(childNamed(c, "v").text().get());
    return std::nullopt;
}

namespace {

// The style attribute s and the reference r stay, so a replaced cell keeps its look.
void clearCell(pugi::xml_node& c) {
    while (auto child = c.first_child())
        c.remove_child(child);
    c.remove_attribute("t");
}

// Written as an inline string so that the shared-string list need not change.
void setCellText(pugi::xml_node& c, std::string_view text, const std::string& prefix) {
    clearCell(c);
    c.append_attribute("t") = "inlineStr";
    auto t = c.append_child((prefix + "is").c_str()).append_child((prefix + "t").c_str());
    // A leading or trailing blank or newline is marked with xml:space="preserve" so it survives
    // when the workbook is read.
    if (!text.empty() &&
        (text.front() == ' ' || text.back() == ' ' || text.front() == '\n' || text.back() == '\n'))
        t.append_attribute("xml:space") = "preserve";
    t.text().set(std::string(text).c_str());
}

// No t attribute is set, so the cell reads as a number.
void setCellNumber(pugi::xml_node& c, double value, const std::string& prefix) {
    clearCell(c);
    c.append_child((prefix + "v").c_str()).text().set(numberText(value).c_str());
}

}  // namespace

// materialize comes first so that cells in rows written by an earlier fill are nodes and can match
// too.
int SpreadsheetTemplate::Impl::replace(std::string_view tag,
                                       const std::function<void(pugi::xml_node&)>& set) {
    materialize();
    const std::string wanted = upperTrimmed(tag);
    int replaced = 0;
    // Only the first sheet is searched; the result counts the cells changed, 0 when none match.
    auto& sheet = *sheets.front();
    for (auto row = sheet.sheetData.first_child(); row; row = row.next_sibling()) {
        for (auto c = row.first_child(); c; c = c.next_sibling()) {
            if (!is(c, "c")) continue;
            const auto text = cellText(c);
            // The tag " data " matches a cell holding "Data", since both sides are trimmed and
            // upper-cased.
            if (text && upperTrimmed(*text) == wanted) {
                set(c);
                ++replaced;
            }
        }
    }
    return replaced;
}

int SpreadsheetTemplate::Impl::fill(const DataSet& data) {
    // After an earlier fill, its rows become nodes again so that the marker search below sees the
    // sheet as it now is.
    materialize();
    auto& sheet = *sheets.front();
    const std::string& prefix = sheet.prefix;

    // The marker row: the last row holding "#DBF".
    pugi::xml_node marker;
    // Every matching row overwrites the previous one, so with markers in rows 5 and 9 the marker
    // row is 9; lastRow ends as the highest row number.
    int markerRow = 0, lastRow = 0;
    for (auto row = sheet.sheetData.first_child(); row; row = row.next_sibling()) {
        if (!is(row, "row")) continue;
        const int r = std::atoi(row.attribute("r").value());
        lastRow = r;
        for (auto c = row.first_child(); c; c = c.next_sibling()) {
            if (!is(c, "c")) continue;
            const auto text = cellText(c);
            if (text && upperTrimmed(*text) == kRowMarker) {
                marker = row;
                markerRow = r;
            }
        }
    }
    // Without a marker nothing is filled and the sheet is left as it was.
    if (!marker) return 0;
    // The marker cells are emptied so that the marker text is not copied into the records' rows.
    for (auto c = marker.first_child(); c; c = c.next_sibling()) {
        if (!is(c, "c")) continue;
        const auto text = cellText(c);
        if (text && upperTrimmed(*text) == kRowMarker) clearCell(c);
    }

    const int records = static_cast<int>(data.rows.size());
    // Rows below the marker move down by records - 1, so the last row becomes lastRow + records -
    // 1: lastRow 20 with 5 records gives 24, which must not pass kSheetRows.
    if (static_cast<long long>(lastRow) + records - 1 > kSheetRows)
        throw app::Refusal(app::RefusalKind::Error, std::string(kTemplateTitle),
                           "Prea multe randuri (" + std::to_string(records) +
                               ") pentru o foaie de calcul in " + file.string() + " !",
                           "");

    // Shared formulas on every sheet are expanded before references are rewritten, so each cell's
    // formula can then be moved on its own.
    for (auto& s : sheets)
        expandSharedFormulas(*s);

    // What each cell of the marker row becomes in a record's row.
    std::unordered_map<std::string, size_t> fieldIndex;
    // Field names are upper-cased to match tags; with duplicate names, emplace keeps the first.
    for (size_t i = 0; i < data.fields.size(); ++i)
        fieldIndex.emplace(app::toUpperAscii(data.fields[i].name), i);
    enum class Action { Keep, Number, Field, Formula };
    // One entry per cell of the marker row, in the row's cell order, saying how that cell is
    // written in each record's row.
    struct CellPlan {
        Action action = Action::Keep;
        size_t field = 0;
        std::string formula;
        std::string column;
        std::string attributes;  // as written, without r and t
        std::string kept;        // a kept cell after its attributes: t, children, end
    };
    std::vector<CellPlan> plan;
    for (auto c = marker.first_child(); c; c = c.next_sibling()) {
        if (!is(c, "c")) continue;
        CellPlan p;
        p.column = columnName(parseCellName(c.attribute("r").value())->first);
        // Attributes such as the style s are repeated on every copy; r is written per row and t
        // per action.
        p.attributes = attributesText(c, {"r", "t"});
        if (c.first_child()) {
            // For Keep, the cell's t and content are copied as they are, so a label or number in
            // the marker row appears on every record's row.
            p.kept = attributesText(c, {}, "t") + ">" + innerText(c) + "</" + prefix + "c>";
        } else {
            p.kept = attributesText(c, {}, "t") + "/>";
        }
        // A formula wins over a tag, so a formula cell is always copied as a formula.
        if (auto f = childNamed(c, "f")) {
            p.action = Action::Formula;
            p.formula = f.text().get();
        } else if (auto text = cellText(c)) {
            const std::string tag = upperTrimmed(*text);
            // Either spelling numbers the records' rows 1, 2, 3, and so on.
            if (tag == "%NRCRT" || tag == "#NRCRT") {
                p.action = Action::Number;
            } else if (tag.size() > 1 && tag.front() == '#') {
                auto it = fieldIndex.find(tag.substr(1));
                if (it != fieldIndex.end()) {
                    p.action = Action::Field;
                    p.field = it->second;
                }
            }
        }
        plan.push_back(std::move(p));
    }

    const RowMove move{markerRow, records};
    // Formulas that stay: every sheet, and the defined names of the workbook.
    for (auto& s : sheets) {
        const bool own = s.get() == &sheet;
        for (auto row = s->sheetData.first_child(); row; row = row.next_sibling()) {
            if (own && row == marker) continue;
            for (auto c = row.first_child(); c; c = c.next_sibling()) {
                auto f = childNamed(c, "f");
                if (!f) continue;
                const std::string text = f.text().get();
                if (!text.empty())
                    f.text().set(rewriteReferences(text, sheet.name, own, [&](CellRef& r) {
                                     return move.follow(r);
                                 }).c_str());
                if (own) {
                    // An array formula's range on the filled sheet moves with the rows; when
                    // move.range gives none, the ref is left as it was.
                    if (auto ref = f.attribute("ref")) {  // an array formula's range
                        if (auto a = parseArea(ref.value())) {
                            if (auto rows = move.range(a->r1, a->r2)) {
                                a->r1 = rows->first;
                                a->r2 = rows->second;
                                ref.set_value(areaText(*a).c_str());
                            }
                        }
                    }
                }
            }
        }
    }
    // Defined names live in the workbook, so they are rewritten with the filled sheet's name and
    // not as formulas of that sheet.
    if (auto names = childNamed(workbook.document_element(), "definedNames")) {
        for (auto n = names.first_child(); n; n = n.next_sibling()) {
            if (!is(n, "definedName")) continue;
            const std::string text = n.text().get();
            n.text().set(rewriteReferences(text, sheet.name, false, [&](CellRef& r) {
                             return move.follow(r);
                         }).c_str());
        }
    }

    // The rows below the marker move by records - 1.
    for (auto row = marker.next_sibling(); row; row = row.next_sibling()) {
        if (!is(row, "row")) continue;
        // Rows after the marker are exactly those numbered above it, since loadSheet made numbers
        // rise; with marker 5 and 3 records row 8 becomes 10, and with no records it becomes 7.
        const int r = std::atoi(row.attribute("r").value()) + records - 1;
        row.attribute("r").set_value(r);
        for (auto c = row.first_child(); c; c = c.next_sibling()) {
            if (!is(c, "c")) continue;
            auto at = parseCellName(c.attribute("r").value());
            c.attribute("r").set_value(cellName(at->first, r).c_str());
        }
    }

    // Merged cells of the marker row, copied into every record's row.
    std::vector<Area> markerMerges;
    // Merges lying wholly in the marker row are kept aside to be repeated on each record's row by
    // moveSheetRanges.
    if (auto merges = childNamed(sheet.root, "mergeCells")) {
        for (auto m = merges.first_child(); m; m = m.next_sibling()) {
            if (!is(m, "mergeCell")) continue;
            auto a = parseArea(m.attribute("ref").value());
            if (a && a->r1 == markerRow && a->r2 == markerRow) markerMerges.push_back(*a);
        }
    }

    // The records' rows are written as text at once, in place of the marker row: a row
    // of nodes per record would cost many times the writing itself on large lists.
    const std::string c0 = "<" + prefix + "c r=\"", cEnd = "</" + prefix + "c>";
    const std::string v0 = "<" + prefix + "v>", v1 = "</" + prefix + "v>";
    const std::string is0 = "<" + prefix + "is><" + prefix + "t";
    const std::string is1 = "</" + prefix + "t></" + prefix + "is>";
    const std::string f0 = "<" + prefix + "f>", f1 = "</" + prefix + "f>";
    const std::string row0 = "<" + prefix + "row r=\"",
                      rowAttributes = attributesText(marker, {"r"});
    const std::string rowEnd = "</" + prefix + "row>";
    std::string text;
    // A rough estimate of 64 bytes per row and per cell, to avoid regrowing the string on long
    // lists.
    text.reserve(static_cast<size_t>(records) *
                 (row0.size() + rowAttributes.size() + 64 + plan.size() * 64));
    // Closes the cell opened with c0 and gives it a value without t, so it reads as a number.
    auto number = [&](double v) {
        text += '>';
        text += v0;
        text += numberText(v);
        text += v1;
        text += cEnd;
    };
    // Unlike setCellText, only a leading or trailing blank asks for xml:space="preserve"; the text
    // is escaped for element content.
    auto textValue = [&](std::string_view v) {
        text += " t=\"inlineStr\">";
        text += is0;
        if (!v.empty() && (v.front() == ' ' || v.back() == ' ')) text += " xml:space=\"preserve\"";
        text += '>';
        appendEscaped(text, v, false);
        text += is1;
        text += cEnd;
    };
    for (int i = 0; i < records; ++i) {
        // Record i goes to row markerRow + i: with the marker at row 5 and 3 records, rows 5, 6
        // and 7.
        const std::string rowText = std::to_string(markerRow + i);
        text += row0;
        text += rowText;
        text += '"';
        text += rowAttributes;
        text += '>';
        const auto& values = data.rows[static_cast<size_t>(i)];
        for (const CellPlan& p : plan) {
            text += c0;
            text += p.column;
            text += rowText;
            text += '"';
            text += p.attributes;
            switch (p.action) {
                case Action::Keep:
                    text += p.kept;
                    break;
                case Action::Number:
                    number(i + 1);
                    break;
                // Each copy's formula is rewritten through move.followCopy for its own index i,
                // then escaped since it is written into the XML text directly.
                case Action::Formula:
                    text += '>';
                    text += f0;
                    appendEscaped(
                        text,
                        rewriteReferences(p.formula, sheet.name, true,
                                          [&](CellRef& ref) { return move.followCopy(ref, i); }),
                        false);
                    text += f1;
                    text += cEnd;
                    break;
                case Action::Field: {
                    // A row shorter than the field list reads the missing values as null.
                    const db::Value& v = p.field < values.size() ? values[p.field] : db::Value{};
                    const FieldKind kind = data.fields[p.field].kind;
                    const auto* n = std::get_if<std::int64_t>(&v);
                    const auto* d = std::get_if<double>(&v);
                    const auto* str = std::get_if<std::string>(&v);
                    // Null and empty values give an empty cell that keeps its style.
                    if (db::isNull(v) || (str && str->empty())) {
                        text += "/>";
                    } else if (kind == FieldKind::Text) {
                        textValue(str ? std::string_view(*str) : std::string_view(db::toText(v)));
                    } else if (n) {
                        number(static_cast<double>(*n));
                    } else if (d) {
                        number(*d);
                    } else if (auto x = kind == FieldKind::Date ? serialFromIso(*str)
                                                                : parseNumber(*str)) {
                        number(*x);
                    } else {
                        textValue(*str);
                    }
                    break;
                }
            }
        }
        text += rowEnd;
    }
    // The columns of the plan and the records' rows, e.g. columns B to E of rows 5 to 7, kept for
    // finishForSave's used range.
    if (records > 0 && !plan.empty()) {
        int first = kSheetColumns, last = 1;
        for (const auto& p : plan) {
            // A row number is added so that parseCellName turns the column letters into a column
            // number.
            const int col = parseCellName(p.column + "1")->first;
            first = std::min(first, col);
            last = std::max(last, col);
        }
        pendingArea = Area{first, markerRow, last, markerRow + records - 1};
    }
    pendingRows = std::move(text);
    // A processing instruction named kPendingRows takes the marker row's place; it serializes as
    // "<?name?>", which sheetText replaces with pendingRows.
    pendingAt = sheet.sheetData.insert_child_before(pugi::node_pi, marker);
    pendingAt.set_name(kPendingRows);
    sheet.sheetData.remove_child(marker);
    // Everything else on the sheet that names rows is moved only after the marker row is gone.
    moveSheetRanges(sheet, move, markerRow, records, markerMerges);
    // The number of records written, 0 for an empty data set, in which case the marker row is
    // simply removed.
    return records;
}

// Everything else of the sheet that names rows.
void SpreadsheetTemplate::Impl::moveSheetRanges(SheetPart& sheet, const RowMove& move,
                                                int markerRow, int records,
                                                const std::vector<Area>& markerMerges) {
    // Cells and links follow the rows through move.range, while formats use move.formatRange.
    auto followRange = [&](int a, int b) { return move.range(a, b); };
    auto followFormat = [&](int a, int b) { return move.formatRange(a, b); };

    if (auto merges = childNamed(sheet.root, "mergeCells")) {
        std::vector<pugi::xml_node> gone;
        for (auto m = merges.first_child(); m; m = m.next_sibling()) {
            if (!is(m, "mergeCell")) continue;
            auto a = parseArea(m.attribute("ref").value());
            if (!a) continue;
            // Merges of the marker row alone are dropped here and repeated below, one per record.
            if (a->r1 == markerRow && a->r2 == markerRow) {
                gone.push_back(m);
                continue;
            }
            if (auto rows = move.range(a->r1, a->r2)) {
                a->r1 = rows->first;
                a->r2 = rows->second;
                m.attribute("ref").set_value(areaText(*a).c_str());
            } else {
                gone.push_back(m);
            }
        }
        for (auto& m : gone)
            merges.remove_child(m);
        for (int i = 0; i < records; ++i)
            for (Area a : markerMerges) {
                a.r1 = a.r2 = markerRow + i;
                merges.append_child((sheet.prefix + "mergeCell").c_str()).append_attribute("ref") =
                    areaText(a).c_str();
            }
        int count = 0;
        for (auto m = merges.first_child(); m; m = m.next_sibling())
            count += is(m, "mergeCell");
        // When no merge is left, the whole <mergeCells> element is removed; otherwise its count is
        // set to the real number.
        if (count == 0)
            sheet.root.remove_child(merges);
        else
            merges.attribute("count").set_value(count);
    }

    // Lists of areas: formats follow the filled rows, links and filters the cells.
    auto mapList = [&](pugi::xml_node n, const char* attr, bool format) {
        // A missing attribute counts as kept; false means every area vanished and the caller drops
        // the element.
        auto a = n.attribute(attr);
        if (!a) return true;
        const std::string mapped =
            format ? mapAreaList(a.value(), followFormat) : mapAreaList(a.value(), followRange);
        if (mapped.empty()) return false;
        a.set_value(mapped.c_str());
        return true;
    };
    // Formulas of rules and validations follow the rows as the cells' do.
    auto followFormulas = [&](pugi::xml_node holder) {
        // Formulas of rules and validations are held in <formula>, <formula1> and <formula2>
        // children.
        for (auto f = holder.first_child(); f; f = f.next_sibling()) {
            if (!is(f, "formula") && !is(f, "formula1") && !is(f, "formula2")) continue;
            f.text().set(rewriteReferences(f.text().get(), sheet.name, true, [&](CellRef& r) {
                             return move.follow(r);
                         }).c_str());
        }
    };
    // Items whose areas all vanish are removed, the group's count is recounted, and a group left
    // empty is removed.
    auto mapGroup = [&](std::string_view groupName, std::string_view itemName, const char* attr,
                        bool format) {
        auto group = childNamed(sheet.root, groupName);
        if (!group) return;
        std::vector<pugi::xml_node> gone;
        for (auto item = group.first_child(); item; item = item.next_sibling()) {
            if (!is(item, itemName)) continue;
            if (!mapList(item, attr, format)) gone.push_back(item);
            followFormulas(item);
        }
        for (auto& g : gone)
            group.remove_child(g);
        if (auto count = group.attribute("count")) {
            int n = 0;
            for (auto item = group.first_child(); item; item = item.next_sibling())
                n += is(item, itemName);
            count.set_value(n);
        }
        if (!childNamed(group, itemName)) sheet.root.remove_child(group);
    };
    // Conditional formats are one element per range list, not a group.
    {
        std::vector<pugi::xml_node> gone;
        // Each <conditionalFormatting> is handled on its own, dropped when its sqref empties, and
        // its rules' formulas follow the rows.
        for (auto cf = sheet.root.first_child(); cf; cf = cf.next_sibling()) {
            if (!is(cf, "conditionalFormatting")) continue;
            if (!mapList(cf, "sqref", true)) gone.push_back(cf);
            for (auto rule = cf.first_child(); rule; rule = rule.next_sibling())
                if (is(rule, "cfRule")) followFormulas(rule);
        }
        for (auto& g : gone)
            sheet.root.remove_child(g);
    }
    // Validations, ignored errors and protected ranges stretch like formats; hyperlinks and the
    // filter follow the cells.
    mapGroup("dataValidations", "dataValidation", "sqref", true);
    mapGroup("hyperlinks", "hyperlink", "ref", false);
    mapGroup("ignoredErrors", "ignoredError", "sqref", true);
    mapGroup("protectedRanges", "protectedRange", "sqref", true);
    if (auto filter = childNamed(sheet.root, "autoFilter")) {
        if (!mapList(filter, "ref", false)) sheet.root.remove_child(filter);
    }

    // Views: the selection and the frozen panes.
    if (auto views = childNamed(sheet.root, "sheetViews")) {
        for (auto view = views.first_child(); view; view = view.next_sibling()) {
            for (auto n = view.first_child(); n; n = n.next_sibling()) {
                auto mapCell = [&](const char* attr) {
                    auto a = n.attribute(attr);
                    if (!a) return;
                    auto at = parseCellName(a.value());
                    if (!at) return;
                    auto r = move.row(at->second);
                    // When move.row gives no new row, the cell is put on the marker row.
                    a.set_value(cellName(at->first, r ? *r : markerRow).c_str());
                };
                if (is(n, "selection")) {
                    mapCell("activeCell");
                    // A selection whose areas all vanish falls back to its active cell, or A1.
                    if (!mapList(n, "sqref", true))
                        n.attribute("sqref").set_value(
                            n.attribute("activeCell") ? n.attribute("activeCell").value() : "A1");
                } else if (is(n, "pane")) {
                    mapCell("topLeftCell");
                }
            }
        }
    }

    // Page breaks after a row.
    if (auto breaks = childNamed(sheet.root, "rowBreaks")) {
        for (auto b = breaks.first_child(); b; b = b.next_sibling()) {
            if (!is(b, "brk")) continue;
            auto id = parsePositive(b.attribute("id").value(), kSheetRows);
            if (!id) continue;
            // A break after a row above the marker stays; later ones shift by records - 1: marker
            // 5 and 3 records put a break after 5 after 7, and max keeps an id of at least 1 when
            // rows move up.
            const int after = *id < markerRow ? *id : *id + records - 1;
            b.attribute("id").set_value(std::max(after, 1));
        }
    }
}

// The records' rows made nodes again, for work on the filled sheet after filling.
void SpreadsheetTemplate::Impl::materialize() {
    // Does nothing when there are no pending rows, so replace and fill may call it every time.
    if (!pendingAt) return;
    auto& sheet = *sheets.front();
    pugi::xml_document rows;
    // The rows are wrapped in one root so they parse as a single document; their prefix needs no
    // namespace declaration for pugixml.
    const std::string wrapped = "<w>" + pendingRows + "</w>";
    if (!rows.load_buffer(wrapped.data(), wrapped.size(), kParseOptions))
        throw std::logic_error("filled rows do not parse");
    for (auto r = rows.document_element().first_child(); r; r = r.next_sibling())
        sheet.sheetData.insert_copy_before(r, pendingAt);
    sheet.sheetData.remove_child(pendingAt);
    pendingAt = {};
    pendingRows.clear();
    pendingArea.reset();
}

// A sheet as written, the records' rows in their place.
std::string SpreadsheetTemplate::Impl::sheetText(const SheetPart& sheet) const {
    std::string text = serialize(sheet.doc);
    // Only the filled sheet with pending rows needs the splice; the others are written as they
    // are.
    if (&sheet != sheets.front().get() || !pendingAt) return text;
    const std::string mark = std::string("<?") + kPendingRows + "?>";
    const auto at = text.find(mark);
    if (at == std::string::npos) throw std::logic_error("filled rows lost");
    std::string out;
    out.reserve(text.size() + pendingRows.size());
    // The text before the placeholder, the records' rows, then the text after it.
    out.append(text, 0, at);
    out += pendingRows;
    out.append(text, at + mark.size(), std::string::npos);
    return out;
}

// Before saving: no cached formula results anywhere, the used range of the filled sheet,
// a full recalculation asked for, and no calculation chain.
void SpreadsheetTemplate::Impl::finishForSave() {
    // Every formula cell loses its cached <v> and its t, so no old result is shown before the
    // recalculation asked for below.
    for (auto& s : sheets) {
        for (auto row = s->sheetData.first_child(); row; row = row.next_sibling()) {
            for (auto c = row.first_child(); c; c = c.next_sibling()) {
                if (!childNamed(c, "f")) continue;
                while (auto v = childNamed(c, "v"))
                    c.remove_child(v);
                c.remove_attribute("t");
            }
        }
    }
    auto& sheet = *sheets.front();
    // The used range covers every cell node of the filled sheet plus pendingArea, whose rows are
    // still text.
    int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    for (auto row = sheet.sheetData.first_child(); row; row = row.next_sibling()) {
        for (auto c = row.first_child(); c; c = c.next_sibling()) {
            if (!is(c, "c")) continue;
            auto at = parseCellName(c.attribute("r").value());
            if (!at) continue;
            if (!r1 || at->second < r1) r1 = at->second;
            r2 = std::max(r2, at->second);
            if (!c1 || at->first < c1) c1 = at->first;
            c2 = std::max(c2, at->first);
        }
    }
    if (pendingArea) {
        if (!r1 || pendingArea->r1 < r1) r1 = pendingArea->r1;
        r2 = std::max(r2, pendingArea->r2);
        if (!c1 || pendingArea->c1 < c1) c1 = pendingArea->c1;
        c2 = std::max(c2, pendingArea->c2);
    }
    if (auto dim = childNamed(sheet.root, "dimension")) {
        // The used range is written only if the sheet already has a <dimension>; a sheet without
        // cells gets "A1".
        const std::string ref = r1 ? areaText({c1, r1, c2, r2}) : "A1";
        dim.attribute("ref") ? dim.attribute("ref").set_value(ref.c_str())
                             : dim.append_attribute("ref").set_value(ref.c_str());
    }

    auto root = workbook.document_element();
    auto calc = childNamed(root, "calcPr");
    // A missing <calcPr> is placed after the last of these elements present, since workbook
    // children have a fixed order; with none present it becomes the first child.
    if (!calc) {
        // Its place: after the last of these that the workbook has.
        pugi::xml_node after;
        for (auto n = root.first_child(); n; n = n.next_sibling())
            for (const char* name :
                 {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews",
                  "sheets", "functionGroups", "externalReferences", "definedNames"})
                if (is(n, name)) after = n;
        const std::string name = prefixOf(root) + "calcPr";
        calc =
            after ? root.insert_child_after(name.c_str(), after) : root.prepend_child(name.c_str());
    }
    // Removing first leaves exactly one fullCalcOnLoad, set to 1.
    calc.remove_attribute("fullCalcOnLoad");
    calc.append_attribute("fullCalcOnLoad") = "1";

    // The calculation chain's relationship and its content-type override go here; save also leaves
    // the part itself out.
    if (!calcChainPart.empty()) {
        auto relsRoot = workbookRels.document_element();
        std::vector<pugi::xml_node> gone;
        for (auto r = relsRoot.first_child(); r; r = r.next_sibling())
            if (is(r, "Relationship") && endsWith(r.attribute("Type").value(), "/calcChain"))
                gone.push_back(r);
        for (auto& g : gone)
            relsRoot.remove_child(g);
        auto typesRoot = contentTypes.document_element();
        gone.clear();
        // Override names start with "/", and are matched without regard to case.
        for (auto o = typesRoot.first_child(); o; o = o.next_sibling())
            if (is(o, "Override") && app::toUpperAscii(o.attribute("PartName").value()) ==
                                         app::toUpperAscii("/" + calcChainPart))
                gone.push_back(o);
        for (auto& g : gone)
            typesRoot.remove_child(g);
    }
}

// ---------------------------------------------------------------- the object

SpreadsheetTemplate::SpreadsheetTemplate(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, since unique_ptr<Impl> needs the full type to destroy
// it.
SpreadsheetTemplate::SpreadsheetTemplate(SpreadsheetTemplate&&) noexcept = default;
SpreadsheetTemplate& SpreadsheetTemplate::operator=(SpreadsheetTemplate&&) noexcept = default;
SpreadsheetTemplate::~SpreadsheetTemplate() = default;

// Loading happens inside open, so a SpreadsheetTemplate exists only for a package that loaded; any
// failure throws.
SpreadsheetTemplate SpreadsheetTemplate::open(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->load();
    return SpreadsheetTemplate(std::move(impl));
}

const std::filesystem::path& SpreadsheetTemplate::file() const {
    return impl_->file;
}

const std::string& SpreadsheetTemplate::sheetName() const {
    // The first sheet is the one replaceTag and fillRows work on.
    return impl_->sheets.front()->name;
}

int SpreadsheetTemplate::replaceTag(std::string_view tag, std::string_view text) {
    const std::string& prefix = impl_->sheets.front()->prefix;
    // Returns the number of cells changed; the lambda runs within replace, so the captured prefix
    // and text are still alive.
    return impl_->replace(tag, [&](pugi::xml_node& c) { setCellText(c, text, prefix); });
}

int SpreadsheetTemplate::replaceTag(std::string_view tag, double number) {
    const std::string& prefix = impl_->sheets.front()->prefix;
    return impl_->replace(tag, [&](pugi::xml_node& c) { setCellNumber(c, number, prefix); });
}

// Returns the number of records written, 0 when the sheet has no marker row.
int SpreadsheetTemplate::fillRows(const DataSet& data) {
    return impl_->fill(data);
}

void SpreadsheetTemplate::save(const std::filesystem::path& target) const {
    // finishForSave changes Impl through the pointer, so even this const save leaves the template
    // in its saved state.
    impl_->finishForSave();
    // Rewritten parts by archive name; the strings live until zip_close, since libzip reads the
    // buffers only then.
    std::map<std::string, std::string> changed;
    changed[impl_->contentTypesPart] = serialize(impl_->contentTypes);
    changed[impl_->workbookPart] = serialize(impl_->workbook);
    changed[impl_->workbookRelsPart] = serialize(impl_->workbookRels);
    for (const auto& s : impl_->sheets)
        changed[s->part] = impl_->sheetText(*s);

    const auto temporary = temporaryNameBeside(target);
    // On failure the temporary file is removed and a db::IoError names the target.
    auto fail = [&](const std::string& why) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        throw db::IoError("Nu pot scrie fisierul " + target.string() + ": " + why);
    };
    int error = 0;
    zip_t* out = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        fail(why);
    }
    // Once the output archive exists it is discarded first, so nothing half-written is closed into
    // the temporary file.
    auto abandon = [&](const std::string& why) {
        zip_discard(out);
        fail(why);
    };
    for (size_t i = 0; i < impl_->entries.size(); ++i) {
        const std::string& name = impl_->entries[i];
        // The calculation chain is left out; finishForSave removed its references.
        if (name == impl_->calcChainPart) continue;
        zip_source_t* src = nullptr;
        if (auto it = changed.find(name); it != changed.end()) {
            src = zip_source_buffer(out, it->second.data(), it->second.size(), 0);
        } else if (!name.empty() && name.back() == '/') {
            if (zip_dir_add(out, name.c_str(), ZIP_FL_ENC_GUESS) < 0) abandon(zip_strerror(out));
            continue;
        } else {
            // Untouched entries are taken from the source archive by index, which matches
            // entries[i].
            src = zip_source_zip(out, impl_->zip, i, 0, 0, -1);
        }
        if (!src) abandon(zip_strerror(out));
        const zip_int64_t index = zip_file_add(out, name.c_str(), src, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            // The add failed, so the source was not taken over by the archive and is freed here.
            zip_source_free(src);
            abandon(zip_strerror(out));
        }
        // Rewritten parts are packed at zlib's usual level, as spreadsheet programs do;
        // the others keep their bytes.
        if (changed.count(name) &&
            zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) < 0)
            abandon(zip_strerror(out));
    }
    // zip_close writes the whole archive; only then is the target replaced through publishFile.
    if (zip_close(out) < 0) abandon(zip_strerror(out));
    publishFile(temporary, target);
}

}  // namespace rarove::cash
