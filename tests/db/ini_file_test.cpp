/*
 * Tests an INI reader and writer that keeps the original lines, so unchanged input round-trips
 * byte for byte, and edits change only the lines they concern. Lookups trim blanks and ignore case
 * in section and key names, and only the first occurrence of a section or key is used. set
 * replaces a value in place, adds a new key after the section's last key, or appends a new
 * section, while keeping existing spellings. Names and values that could not be written back throw
 * ValueError and leave the text empty. load treats a missing file as empty, save writes CRLF lines
 * and keeps the file's permissions, and I/O errors name the path.
 */
#include "db/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "db/errors.h"
#include "support/temp_dir.h"

namespace rarove::db {
namespace {

// Binary mode keeps CR bytes as they are, so line endings can be checked exactly.
std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode writes the bytes exactly as given, including the LF-only test input.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

TEST(IniFile, UnchangedTextRoundTripsWithCrLf) {
    // The padded "  IDDAT = 120  " line must come back with its blanks untouched.
    std::string text =
        "; Rarove\r\n"
        "\r\n"
        "[Server]\r\n"
        "IDGOS=58\r\n"
        "  IDDAT = 120  \r\n"
        "[Alt]\r\n"
        "X=1\r\n";
    EXPECT_EQ(IniFile::parse(text).text(), text);
}

TEST(IniFile, ReadsLfAndWritesCrLf) {
    IniFile ini = IniFile::parse("[Server]\nIDGOS=5\nIDDAT=6");
    EXPECT_EQ(ini.get("Server", "IDGOS"), "5");
    EXPECT_EQ(ini.get("Server", "IDDAT"), "6");
    // The input ends without a newline, yet every line comes back ending in CRLF, including the
    // last.
    EXPECT_EQ(ini.text(), "[Server]\r\nIDGOS=5\r\nIDDAT=6\r\n");
    IniFile mixed = IniFile::parse("[A]\r\nK=1\nL=2\r\n");
    EXPECT_EQ(mixed.get("A", "K"), "1");
    EXPECT_EQ(mixed.get("A", "L"), "2");
}

TEST(IniFile, KeepsUnknownSectionsKeysAndCommentsOnRewrite) {
    std::string text =
        "; fisier de configurare\r\n"
        "orphan=before any section\r\n"
        "[Server]\r\n"
        "IDGOS=57\r\n"
        "; comentariu in sectiune\r\n"
        "UNKNOWN =  keep me \r\n"
        "a line without equals sign\r\n"
        "\r\n"
        "; about the next section\r\n"
        "[Casier1]\r\n"
        "SERIA=AB\r\n"
        "CHIT=100\r\n"
        "[Strange Section]\r\n"
        "Odd.Key=x=y\r\n";
    IniFile ini = IniFile::parse(text);
    ini.set("Server", "IDGOS", "58");
    ini.set("Server", "IDDAT", "1");
    ini.set("VARIABILE", "ANINCHIS", "NU");
    // IDGOS changes in place. The new IDDAT goes right after UNKNOWN, the last key line of
    // [Server], and before the line without '=' and the blank and comment lines. The new section
    // is appended at the end.
    EXPECT_EQ(ini.text(),
              "; fisier de configurare\r\n"
              "orphan=before any section\r\n"
              "[Server]\r\n"
              "IDGOS=58\r\n"
              "; comentariu in sectiune\r\n"
              "UNKNOWN =  keep me \r\n"
              "IDDAT=1\r\n"
              "a line without equals sign\r\n"
              "\r\n"
              "; about the next section\r\n"
              "[Casier1]\r\n"
              "SERIA=AB\r\n"
              "CHIT=100\r\n"
              "[Strange Section]\r\n"
              "Odd.Key=x=y\r\n"
              "[VARIABILE]\r\n"
              "ANINCHIS=NU\r\n");
    EXPECT_EQ(ini.get("Server", "UNKNOWN"), "keep me");
    // A value is split at the first '=', so "x=y" stays whole, and the key matches in lower case.
    EXPECT_EQ(ini.get("Strange Section", "odd.key"), "x=y");
    // Lines before any section and lines without '=' are not keys of [Server].
    EXPECT_FALSE(ini.get("Server", "orphan"));
    EXPECT_FALSE(ini.get("Server", "a line without equals sign"));
}

TEST(IniFile, SectionAndKeyNamesIgnoreCase) {
    IniFile ini = IniFile::parse("[Server]\r\nIdGos=3\r\n");
    EXPECT_EQ(ini.get("SERVER", "IDGOS"), "3");
    EXPECT_EQ(ini.get("server", "idgos"), "3");
    ini.set("SERVER", "IDGOS", "4");
    ini.set("SERVER", "IDDAT", "9");
    // This set updates the IDDAT line added just before, so its spelling stays IDDAT rather than
    // iddat.
    ini.set("sErVeR", "iddat", "10");
    // The existing spelling of the section and of the key stays.
    EXPECT_EQ(ini.text(), "[Server]\r\nIdGos=4\r\nIDDAT=10\r\n");
    EXPECT_EQ(ini.sections(), std::vector<std::string>{"Server"});
    EXPECT_EQ(ini.keys("SERVER"), (std::vector<std::string>{"IdGos", "IDDAT"}));
}

TEST(IniFile, FirstOccurrenceOfASectionOrKeyWins) {
    IniFile ini = IniFile::parse("[Server]\r\nA=1\r\nA=2\r\n[SERVER]\r\nA=3\r\nB=4\r\n");
    EXPECT_EQ(ini.get("server", "a"), "1");
    EXPECT_FALSE(ini.get("server", "b"));  // only the first [Server] is read
    EXPECT_EQ(ini.sections(), std::vector<std::string>{"Server"});
    EXPECT_EQ(ini.keys("Server"), std::vector<std::string>{"A"});
    ini.set("SERVER", "A", "7");
    // Only the first A line of the first [Server] changes. The duplicate A and the second section
    // stay as they were.
    EXPECT_EQ(ini.text(), "[Server]\r\nA=7\r\nA=2\r\n[SERVER]\r\nA=3\r\nB=4\r\n");
}

TEST(IniFile, TrimsBlanksAroundNamesAndValues) {
    // Spaces and tabs are trimmed around section names, keys and values, and also around the names
    // passed to get.
    IniFile ini = IniFile::parse("[  Server \t]\r\n\t IDGOS  =\t 12 \r\nEMPTY=\r\n");
    EXPECT_EQ(ini.get("Server", "IDGOS"), "12");
    EXPECT_EQ(ini.get(" Server ", " IDGOS "), "12");
    // An empty value reads as "", which is different from a missing key.
    EXPECT_EQ(ini.get("Server", "EMPTY"), "");
    ini.set("Server", "NEW", "  padded  ");
    EXPECT_EQ(ini.get("Server", "NEW"), "padded");
    EXPECT_EQ(ini.sections(), std::vector<std::string>{"Server"});
}

TEST(IniFile, SetOfAnUnchangedValueKeepsTheLine) {
    IniFile ini = IniFile::parse("[S]\r\n  K  =  v  \r\n");
    // Setting a value equal to the current one keeps the original padded line rather than
    // rewriting it.
    ini.set("S", "K", "v");
    EXPECT_EQ(ini.text(), "[S]\r\n  K  =  v  \r\n");
}

TEST(IniFile, NewKeyGoesRightAfterTheLastKeyOrTheHeader) {
    IniFile ini = IniFile::parse("[Empty]\r\n\r\n[Full]\r\nA=1\r\n\r\n");
    ini.set("Empty", "X", "1");
    ini.set("Full", "B", "2");
    // In [Empty] the new key goes right after the header, before the blank line. In [Full] it goes
    // after A, before the trailing blank line.
    EXPECT_EQ(ini.text(), "[Empty]\r\nX=1\r\n\r\n[Full]\r\nA=1\r\nB=2\r\n\r\n");
}

TEST(IniFile, RemoveDropsOnlyThatLine) {
    IniFile ini = IniFile::parse("[S]\r\n;c\r\nA=1\r\nB=2\r\n");
    // remove returns true only when a line was dropped. A second call, or an unknown section,
    // returns false and leaves the comment line in place.
    EXPECT_TRUE(ini.remove("s", "a"));
    EXPECT_FALSE(ini.remove("s", "a"));
    EXPECT_FALSE(ini.remove("nope", "B"));
    EXPECT_EQ(ini.text(), "[S]\r\n;c\r\nB=2\r\n");
}

TEST(IniFile, RefusesNamesAndValuesThatCannotBeWritten) {
    IniFile ini;
    EXPECT_THROW(ini.set("", "K", "v"), ValueError);
    EXPECT_THROW(ini.set("S]", "K", "v"), ValueError);
    EXPECT_THROW(ini.set("S\nX", "K", "v"), ValueError);
    EXPECT_THROW(ini.set("S", "", "v"), ValueError);
    EXPECT_THROW(ini.set("S", "A=B", "v"), ValueError);
    EXPECT_THROW(ini.set("S", ";K", "v"), ValueError);
    EXPECT_THROW(ini.set("S", "[K", "v"), ValueError);
    EXPECT_THROW(ini.set("S", "K", "one\r\ntwo"), ValueError);
    EXPECT_THROW(ini.set("S", "K", std::string("a\0b", 3)), ValueError);
    // None of the refused calls adds anything, not even a section header.
    EXPECT_EQ(ini.text(), "");
}

TEST(IniFile, KeepsRawBytesAndByteOrderMark) {
    std::string text =
        "\xEF\xBB\xBF[Sate]\r\nSAT=Bor\xBA"
        "a\r\n";  // cp1250 byte 0xBA
    IniFile ini = IniFile::parse(text);
    EXPECT_EQ(ini.get("Sate", "SAT"),
              "Bor\xBA"
              "a");
    // The byte order mark and the non-UTF-8 byte 0xBA come back unchanged, so the text is never
    // recoded.
    EXPECT_EQ(ini.text(), text);
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    test::TempDir dir;
    IniFile ini = IniFile::load(dir / "Rarove.ini");
    EXPECT_TRUE(ini.sections().empty());
    EXPECT_FALSE(ini.get("Server", "IDGOS"));
    EXPECT_TRUE(ini.keys("Server").empty());
    EXPECT_EQ(ini.text(), "");
    // Loading a missing file does not create it.
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini"));
}

TEST(IniFile, SaveWritesCrLfAndLoadReadsItBack) {
    test::TempDir dir;
    writeBytes(dir / "Rarove.ini", "; keep\n[Server]\nIDGOS=1\n[Other]\nX=y\n");
    IniFile ini = IniFile::load(dir / "Rarove.ini");
    ini.set("server", "IDGOS", "2");
    ini.save(dir / "Rarove.ini");
    // The LF-only file is rewritten with CRLF line endings. Sections and the comment are kept.
    EXPECT_EQ(readBytes(dir / "Rarove.ini"), "; keep\r\n[Server]\r\nIDGOS=2\r\n[Other]\r\nX=y\r\n");
    IniFile again = IniFile::load(dir / "Rarove.ini");
    EXPECT_EQ(again.get("SERVER", "idgos"), "2");
    EXPECT_EQ(again.get("other", "x"), "y");
    // Only the target is left in the folder: no temporary files.
    int files = 0;
    // Counts every entry in the folder. A temporary file left beside the target would make the
    // count higher than 1.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(IniFile, SaveKeepsTheFilePermissions) {
    test::TempDir dir;
    auto p = dir / "Rarove.ini";
    writeBytes(p, "[S]\r\nA=1\r\n");
    ::chmod(p.c_str(), 0640);
    IniFile ini = IniFile::load(p);
    ini.set("S", "A", "2");
    ini.save(p);
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(IniFile, IoFailuresNameThePath) {
    test::TempDir dir;
    IniFile ini;
    ini.set("S", "A", "1");
    try {
        // Saving into a missing folder must fail with an IoError naming both the path and the
        // system's "No such file" reason.
        ini.save(dir / "no-such-folder" / "Rarove.ini");
        FAIL() << "expected IoError";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-folder"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
    std::filesystem::create_directory(dir / "Rarove.ini");  // a folder where the file should be
    try {
        // A directory in place of the file makes load fail, and the error names the path.
        IniFile::load(dir / "Rarove.ini");
        FAIL() << "expected IoError";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("Rarove.ini"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rarove::db
