// Agricultural registers for the tests: dBase tables written with Python's dbf package
// (run with the system interpreter) and packed by a small archive writer.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/file_io.h"
#include "support/process.h"

namespace rarove::reg::test {

using nlohmann::json;

// The interpreter registerFiles runs with kWriter as a -c script, so the dbf package must be
// importable by it; the import tests skip when this file is absent.
inline const std::string kPython = "/usr/bin/python3";

// Writes the tables described on standard input into the folder argv[1].
inline const char* kWriter = R"(
import sys, json, dbf
for t in json.load(sys.stdin):
    table = dbf.Table(sys.argv[1] + '/' + t['file'], t['fields'], dbf_type=t['type'],
                      codepage='cp1250')
    table.open(mode=dbf.READ_WRITE)
    for row in t['rows']:
        table.append(tuple(row))
    table.close()
)";

// Keeps only the low 32 bits of v and writes them little-endian, byte i being v >> 8*i: 258 gives
// the bytes 02 01 00 00.
inline std::string le32(std::size_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    return s;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The archive format: count, then per file its name, size and zlib stream.
inline std::string archiveBytes(const Entries& entries) {
    // The count leads, so a cut stream or a trailing extra byte leaves count and data out of step,
    // as the refusal tests need.
    std::string out = le32(entries.size());
    for (const auto& [name, data] : entries) {
        // size starts at compressBound's worst case so the buffer always suffices; compress2
        // replaces it with the stream's real length, and the resize below trims to it.
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        std::string z(size, '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
        z.resize(size);
        // Per entry: name length, name, the uncompressed size (the compressed length is not
        // stored), then the zlib stream, so a reader must inflate it to find where the next entry
        // begins.
        out += le32(name.size()) + name + le32(data.size()) + z;
    }
    return out;
}

// Binary mode keeps the archive bytes free of newline translation; an existing file is replaced.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Selects how numbers are stored in the generated tables, so the parameterised test can check that
// both readings give the same result.
enum class Types { Numeric, Text };

// Numbers of the register: N fields, or character fields with "," for decimals.
struct Register {
    Types types = Types::Numeric;
    // The JSON handed to kWriter: one object per table with file, fields, type and rows, each row
    // a positional array in field-list order.
    json tables = json::array();

    // In Text mode every numeric column becomes C(20), whatever width and decimals were asked for.
    std::string number(int width, int decimals) const {
        if (types == Types::Text) return "C(20)";
        return "N(" + std::to_string(width) + "," + std::to_string(decimals) + ")";
    }
    // In Text mode 1975.6 becomes " 1975,60 ": two decimals, a comma for the dot and a space on
    // each side, so the importer must trim and accept the comma.
    json value(double v) const {
        if (types == Types::Numeric) return v;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        std::string s = buf;
        std::replace(s.begin(), s.end(), '.', ',');
        return " " + s + " ";
    }
    // The returned reference points into tables, so a later table() call may invalidate it; fill
    // the rows before adding the next table.
    json& table(const std::string& file, const std::string& fields,
                const std::string& type = "db3") {
        tables.push_back(
            {{"file", file}, {"fields", fields}, {"type", type}, {"rows", json::array()}});
        return tables.back()["rows"];
    }
    // Returns the first matching table's rows, or null when none matches.
    json* find(const std::string& file) {
        for (auto& t : tables)
            if (t["file"] == file) return &t["rows"];
        return nullptr;
    }
    // Erases only the first table of that name and does nothing when there is none.
    void remove(const std::string& file) {
        for (auto it = tables.begin(); it != tables.end(); ++it)
            if ((*it)["file"] == file) {
                tables.erase(it);
                return;
            }
    }
};

// CODID 1: DEAL ROL 7, head POPA ION, every land line, buildings, animals, vehicles.
// CODID 2: VALE (not among the localities) ROL 8, a legal person, a small yard under a
// large building. CODID 3: DEAL ROL 9 without a head. CODID 4 of 2009 and CODID 5 with ROL 0
// are not of the import.
inline Register standardRegister(Types types) {
    Register r;
    r.types = types;
    // n and v follow r.types, so the same row literals yield either N fields or character fields.
    const auto n = [&](int w, int d) { return r.number(w, d); };
    const auto v = [&](double x) { return r.value(x); };
    // The field order fixes each row index: 1 is LOCALIT, 4 ROL and 6 ANUL, which the tests
    // overwrite by position.
    auto& ident = r.table("Identificare.dbf",
                          "CODID " + n(10, 0) + "; LOCALIT C(40); STRADA C(40); NR C(10); ROL " +
                              n(10, 0) + "; TIPRA " + n(2, 0) + "; ANUL " + n(4, 0));
    ident.push_back({v(1), "DEAL", "Morii", "12", v(7), v(1), v(2010)});
    ident.push_back({v(2), "VALE", "", "5", v(8), v(3), v(2010)});
    ident.push_back({v(3), "DEAL", "", "", v(9), v(1), v(2010)});
    ident.push_back({v(4), "DEAL", "", "", v(10), v(1), v(2009)});
    ident.push_back({v(5), "DEAL", "", "", v(0), v(1), v(2010)});

    // As a memo field M, the remarks are written by the dbf package into a separate memo file
    // beside the table.
    const std::string remarks = types == Types::Text ? "MENTIUNI M" : "MENTIUNI C(100)";
    auto& cap1 =
        r.table("CAP1.dbf", "CODID " + n(10, 0) + "; COD " + n(3, 0) +
                                "; NUMEP C(60); CNP C(13); " + remarks + "; ANUL " + n(4, 0));
    cap1.push_back({v(1), v(2), "POPA ANA", "2700101123456", "", v(2010)});
    cap1.push_back({v(1), v(1), "POPA ION", "1700101123456", "vecin", v(2009)});
    cap1.push_back({v(1), v(1), "POPA ION", "1700101123456", "vecin bun", v(2010)});
    cap1.push_back({v(1), v(1), "ALT CAP", "", "", v(2010)});
    cap1.push_back({v(2), v(1), "SC AGRO SRL", "", "firma", v(2010)});
    cap1.push_back({v(3), v(2), "FARA CAP", "", "", v(2010)});

    auto& cap2 = r.table("CAP2.dbf", "CODID " + n(10, 0) + "; RAND " + n(3, 0) + "; BHA " +
                                         n(12, 2) + "; BARI " + n(8, 2) + "; IHA " + n(10, 2) +
                                         "; IARI " + n(8, 2) + "; ANUL " + n(4, 0));
    // line, total ha + ares, inside ha + ares
    for (const auto& [line, bha, bari, iha, iari] :
         std::vector<std::tuple<int, double, double, double, double>>{{1, 1, 50, 0, 20},
                                                                      {2, 0, 50, 0, 10},
                                                                      {3, 0, 10, 0, 5},
                                                                      {4, 2, 30, 0, 30},
                                                                      {5, 1, 50, 0, 0},
                                                                      {6, 1, 40, 0, 40},
                                                                      {7, 0, 25, 0, 0},
                                                                      {8, 9, 0, 0, 0},
                                                                      {9, 3, 60, 0, 60},
                                                                      {10, 0, 30, 0, 10},
                                                                      {11, 0, 20, 0, 15},
                                                                      {12, 4, 0, 0, 0}})
        cap2.push_back({v(1), v(line), v(bha), v(bari), v(iha), v(iari), v(2010)});
    // A 2009 line of 99 ha that must not reach page 1.
    cap2.push_back({v(1), v(1), v(99), v(0), v(0), v(0), v(2009)});
    cap2.push_back({v(2), v(1), v(5), v(0), v(0), v(0), v(2010)});
    cap2.push_back({v(2), v(10), v(0), v(1), v(0), v(1), v(2010)});

    auto& cap7 = r.table("CAP7.dbf", "CODID " + n(10, 0) + "; RAND " + n(3, 0) + "; NR " + n(6, 0) +
                                         "; ANUL " + n(4, 0));
    for (const auto& [line, heads] : std::vector<std::pair<int, int>>{{1, 3},
                                                                      {22, 1},
                                                                      {6, 1},
                                                                      {8, 1},
                                                                      {21, 2},
                                                                      {11, 10},
                                                                      {14, 4},
                                                                      {16, 2},
                                                                      {15, 1},
                                                                      {11, 5}})
        cap7.push_back({v(1), v(line), v(heads), v(2010)});
    // A 2009 count of 100 that must be left out.
    cap7.push_back({v(1), v(1), v(100), v(2009)});

    // CAP9 has no ANUL field, so its rows carry no year.
    auto& cap9 = r.table("CAP9.dbf", "CODID " + n(10, 0) + "; RAND " + n(3, 0) + "; NR " + n(6, 0));
    cap9.push_back({v(1), v(36), v(2)});
    cap9.push_back({v(1), v(35), v(7)});

    auto& cap10 =
        r.table("CAP10.dbf", "CODID " + n(10, 0) + "; RAND " + n(3, 0) + "; DETALII " + n(10, 2));
    for (const auto& [line, value] : std::vector<std::pair<int, double>>{
             {1, 120}, {2, 3}, {3, 1975.6}, {5, 2}, {6, 2001}, {13, 25}, {17, 15}, {16, 500}})
        cap10.push_back({v(1), v(line), v(value)});
    // A 500 m2 building for CODID 2, larger than its yard of 1 are = 100 m2.
    cap10.push_back({v(2), v(1), v(500)});
    return r;
}

// Writes the register's tables into `folder` (emptied first) and returns them as archive
// entries named "DATA\\<file>".
inline Entries registerFiles(const Register& r, const std::filesystem::path& folder) {
    // Emptying the folder keeps files of an earlier register, such as a table since removed, out
    // of the archive.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The tables go as JSON on standard input and the folder as argv[1]; a nonzero exit becomes an
    // exception carrying the script's standard error.
    const auto w = rarove::test::run(kPython, {"-c", kWriter, folder.string()}, r.tables.dump());
    if (w.status != 0) throw std::runtime_error("python: " + w.err);
    Entries out;
    // Every file the script wrote is taken, memo files included, each read whole.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.emplace_back("DATA\\" + e.path().filename().string(), db::io::readWholeFile(e.path()));
    // Sorting by name makes the entry order, and so the archive bytes, independent of the
    // directory listing order.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace rarove::reg::test
