#include "db/backup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <climits>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "db/database.h"
#include "db/dbf_table.h"
#include "db/errors.h"
#include "db/file_io.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace rarove::db {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Every file of a folder and of its subfolders, by relative path; the folder's lock file
// (which backup and restore take) and the commit log are the engine's, not data.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != "Rarove.lck" &&
            e.path().filename() != "Rarove.jnl")
            files[fs::relative(e.path(), folder).string()] = readBytes(e);
    return files;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

std::string le32(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    return s;
}

std::string zlibStream(const std::string& data, int level = 9) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

std::string entry(const std::string& name, std::int32_t size, const std::string& stream) {
    return le32(static_cast<std::int32_t>(name.size())) + name + le32(size) + stream;
}

std::string entry(const std::string& name, const std::string& data) {
    return entry(name, static_cast<std::int32_t>(data.size()), zlibStream(data));
}

// Table-like content: repetitive text with random bytes mixed in, so deflate has work.
std::string sampleBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        if (rng() % 4 == 0) {
            for (int i = 0; i < 64 && s.size() < size; ++i)
                s += static_cast<char>(rng());
        } else {
            s += " Popescu Ion   Sat Rarove   " + std::to_string(rng() % 100000);
        }
    }
    s.resize(size);
    return s;
}

constexpr const char* kPythonReader = R"(
import sys, zlib, os
data = open(sys.argv[1], 'rb').read()
out = sys.argv[2]
def i32(pos):
    return int.from_bytes(data[pos:pos + 4], 'little', signed=True)
n = i32(0); pos = 4
for _ in range(n):
    l = i32(pos); pos += 4
    name = data[pos:pos + l].decode('cp1250'); pos += l
    s = i32(pos); pos += 4
    d = zlib.decompressobj()
    content = d.decompress(data[pos:])
    assert d.eof, name
    pos = len(data) - len(d.unused_data)
    assert len(content) == s, name
    assert name.startswith('Data\\'), name
    open(os.path.join(out, name[5:]), 'wb').write(content)
    print(name, s)
assert pos == len(data), 'trailing bytes'
)";

constexpr const char* kPythonWriter = R"(
import sys, zlib, os
src = sys.argv[1]
names = sorted(os.listdir(src))
parts = [len(names).to_bytes(4, 'little')]
for n in names:
    content = open(os.path.join(src, n), 'rb').read()
    name = ('Data\\' + n).encode('cp1250')
    parts += [len(name).to_bytes(4, 'little'), name, len(content).to_bytes(4, 'little'),
              zlib.compress(content, int(sys.argv[3]))]
open(sys.argv[2], 'wb').write(b''.join(parts))
)";

// A dBase table of about `size` bytes: one text field, rows of sample bytes.
std::string tableBytes(size_t size, unsigned seed) {
    std::string bytes = DbfTable::emptyFileBytes({FieldDef{"T", FieldType::Char, 250, 0}});
    bytes.pop_back();  // the end marker goes after the records
    const std::string body = sampleBytes(size, seed);
    std::uint32_t rows = 0;
    for (size_t at = 0; at + 250 <= body.size(); at += 250, ++rows)
        bytes += " " + body.substr(at, 250);
    bytes.push_back(0x1A);
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<size_t>(i)] = static_cast<char>((rows >> (8 * i)) & 0xFF);
    return bytes;
}

class BackupTest : public ::testing::Test {
protected:
    test::TempDir tmp;
    fs::path data = tmp / "Data";
    fs::path archive = tmp / "salvare.v10";

    void SetUp() override { fs::create_directory(data); }
    void TearDown() override { io::setFaultAfter(-1); }

    // An office folder saved to the archive, then changed: a file changed, one added, one
    // removed. The folder's files as archived, then as they are now.
    std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>>
    archiveThenChange() {
        fillOfficeFolder();
        writeBytes(data / "s.mpg", "accounts");
        EXPECT_EQ(writeBackup(data, archive), 4u);
        auto archived = snapshot(data);
        writeBytes(data / "Gospodar.dbf", "changed after the backup");
        writeBytes(data / "Debit.dbf", "new after the backup");
        fs::remove(data / "s.mpg");
        return {std::move(archived), snapshot(data)};
    }

    // A data folder as an office has it, with a subfolder and an engine lock file.
    void fillOfficeFolder() {
        writeBytes(data / "Gospodar.dbf", tableBytes(70000, 1));
        writeBytes(data / "Ini.dbf", tableBytes(1000, 2));
        writeBytes(data / "Rarove.ini", "[CONTOR]\r\nIDGOS=17\r\n");
        fs::create_directory(data / "Arhiva");
        writeBytes(data / "Arhiva" / "vechi.dbf", "old");
    }
};

TEST_F(BackupTest, StoresOnlyNonEmptyFilesInTheDocumentedLayout) {
    const std::string ini = sampleBytes(1000, 7);
    writeBytes(data / "Ini.dbf", ini);
    writeBytes(data / "X.dbf", "");
    // Not data: a subfolder, the engine's lock file, a temporary file of an atomic rewrite.
    fs::create_directory(data / "Sub");
    writeBytes(data / "Sub" / "A.dbf", "abc");
    writeBytes(data / "Rarove.lck", "host 123 2010-01-01 10:00:00\r\n");
    writeBytes(data / "Rarove.ini.tmp42-0", "[x]");

    EXPECT_EQ(writeBackup(data, archive), 1u);

    const std::string a = readBytes(archive);
    ASSERT_GT(a.size(), 26u);
    EXPECT_EQ(a.substr(0, 4), std::string("\x01\x00\x00\x00", 4));   // N = 1
    EXPECT_EQ(a.substr(4, 4), std::string("\x0C\x00\x00\x00", 4));   // L = 12
    EXPECT_EQ(a.substr(8, 12), "Data\\Ini.dbf");                     // name
    EXPECT_EQ(a.substr(20, 4), std::string("\xE8\x03\x00\x00", 4));  // S = 1000
    EXPECT_EQ(a.substr(24, 2), "\x78\xDA");  // zlib header, highest compression level
    // The stream inflates to the file and ends exactly with the archive.
    std::string out(1000, '\0');
    uLongf outSize = 1000;
    uLong inSize = static_cast<uLong>(a.size() - 24);
    ASSERT_EQ(uncompress2(reinterpret_cast<Bytef*>(out.data()), &outSize,
                          reinterpret_cast<const Bytef*>(a.data() + 24), &inSize),
              Z_OK);
    EXPECT_EQ(inSize, a.size() - 24);
    EXPECT_EQ(out, ini);
}

TEST_F(BackupTest, EmptyFolderWritesNoArchive) {
    writeBytes(data / "X.dbf", "");
    EXPECT_EQ(writeBackup(data, archive), 0u);
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(BackupTest, RoundTripReplacesFilesAndLeavesSubfoldersAlone) {
    fillOfficeFolder();
    writeBytes(data / "Chitante.dbf", tableBytes(3 * 1024 * 1024 + 17, 3));
    writeBytes(data / "s.mpg", sampleBytes(300, 4));
    const auto saved = snapshot(data);

    std::vector<std::pair<size_t, size_t>> calls;
    const auto count = writeBackup(
        data, archive, [&](size_t done, size_t total, auto&) { calls.emplace_back(done, total); });
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(calls.back(), std::make_pair(size_t{5}, size_t{5}));
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_LT(readBytes(archive).size(), 3u * 1024 * 1024) << "data are compressed";

    // The office goes on working: files change, appear and disappear; a subfolder changes.
    writeBytes(data / "Gospodar.dbf", "changed");
    fs::remove(data / "s.mpg");
    writeBytes(data / "Debit.dbf", "new table");
    writeBytes(data / "Arhiva" / "vechi.dbf", "kept as it is now");

    calls.clear();
    const auto restored = restoreBackup(
        archive, data, [&](size_t done, size_t total, auto&) { calls.emplace_back(done, total); });
    EXPECT_EQ(restored.size(), 5u);
    EXPECT_EQ(calls.back(), std::make_pair(size_t{5}, size_t{5}));

    auto expected = saved;
    expected["Arhiva/vechi.dbf"] = "kept as it is now";
    EXPECT_EQ(snapshot(data), expected);
    // No staging or old-file folder is left beside the data folder.
    EXPECT_EQ(namesIn(tmp.path()), (std::set<std::string>{"Data", "salvare.v10"}));
}

TEST_F(BackupTest, ArchiveIsReadByAnIndependentReader) {
    fillOfficeFolder();
    writeBytes(data / "Mare.dbf", sampleBytes(1500000, 9));
    ASSERT_EQ(writeBackup(data, archive), 4u);

    const fs::path out = tmp / "out";
    fs::create_directory(out);
    const auto r =
        test::run("/usr/bin/python3", {"-c", kPythonReader, archive.string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto expected = snapshot(data);
    expected.erase("Arhiva/vechi.dbf");
    EXPECT_EQ(snapshot(out), expected);
}

TEST_F(BackupTest, ArchiveWrittenByAnIndependentWriterIsRestored) {
    const fs::path src = tmp / "src";
    fs::create_directory(src);
    writeBytes(src / "Gospodar.dbf", tableBytes(200000, 5));
    writeBytes(src / "Ini.dbf", tableBytes(1000, 6));
    writeBytes(src / "Rarove.ini", "[CONTOR]\r\n");
    writeBytes(data / "Vechi.dbf", "to be replaced");
    for (const char* level : {"9", "1"}) {
        const auto r = test::run("/usr/bin/python3",
                                 {"-c", kPythonWriter, src.string(), archive.string(), level});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto entries = inspectBackup(archive);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].name, "Data\\Gospodar.dbf");
        EXPECT_EQ(entries[0].fileName, "Gospodar.dbf");
        EXPECT_EQ(entries[0].size, tableBytes(200000, 5).size());
        restoreBackup(archive, data);
        EXPECT_EQ(snapshot(data), snapshot(src)) << "level " << level;
    }
}

struct Hostile {
    const char* label;
    std::string bytes;
    const char* message;  // part of the error text
};

std::vector<Hostile> hostileArchives() {
    const std::string good = entry("Data\\Ini.dbf", "good first entry");
    const std::string content = sampleBytes(5000, 8);
    const std::string stream = zlibStream(content);
    const auto s = static_cast<std::int32_t>(content.size());
    auto two = [&](const std::string& second) { return le32(2) + good + second; };
    std::string flipped = stream;
    flipped[flipped.size() - 2] ^= 0x20;  // inside the Adler-32 check value
    std::string flippedBody = stream;
    flippedBody[stream.size() / 2] ^= 0xFF;
    return {
        {"absolute path", two(entry("/etc/passwd", "x")), "intrarea 2 are un nume nepermis"},
        {"absolute path after the prefix", two(entry("Data\\/etc/x", "x")), "nume nepermis"},
        {"drive letter", two(entry("Data\\C:x", "x")), "nume nepermis"},
        {"windows absolute path", two(entry("C:\\Data\\x", "x")), "nume nepermis"},
        {"parent folder", two(entry("Data\\..\\x", "x")), "nume nepermis"},
        {"parent folder alone", two(entry("Data\\..", "x")), "nume nepermis"},
        {"subfolder", two(entry("Data\\sub\\x", "x")), "nume nepermis"},
        {"no Data prefix", two(entry("Ini2.dbf", "x")), "nume nepermis"},
        {"prefix only", two(entry("Data\\", "x")), "nume nepermis"},
        {"NUL in name", two(entry(std::string("Data\\a\0b", 8), "x")), "nume nepermis"},
        {"empty name", two(le32(0) + le32(1) + zlibStream("x")), "lungime a numelui"},
        {"negative name length", two(le32(-5) + "Data\\x"), "lungime a numelui"},
        {"huge name length", two(le32(1 << 30) + "Data\\x"), "lungime a numelui"},
        {"negative count", le32(-1) + good, "numarul de fisiere (-1)"},
        {"zero count", le32(0), "numarul de fisiere (0)"},
        {"empty file", "", "lipseste numarul de fisiere"},
        {"count larger than entries", le32(3) + good + entry("Data\\B.dbf", content),
         "intrarea 3 lipseste"},
        {"negative size", two(entry("Data\\B.dbf", -1, stream)), "dimensiune nevalida (-1)"},
        {"huge size", two(entry("Data\\B.dbf", INT_MAX, stream)), "mai putine date"},
        {"size one too large", two(entry("Data\\B.dbf", s + 1, stream)), "mai putine date"},
        {"size one too small", two(entry("Data\\B.dbf", s - 1, stream)), "mai multe date"},
        {"truncated stream", two(entry("Data\\B.dbf", s, stream.substr(0, stream.size() / 2))),
         "intrarea 2 (Data\\B.dbf) este incompleta"},
        {"stream without its check value",
         two(entry("Data\\B.dbf", s, stream.substr(0, stream.size() - 4))), "incompleta"},
        {"corrupt check value", two(entry("Data\\B.dbf", s, flipped)), "deteriorate"},
        {"corrupt data", two(entry("Data\\B.dbf", s, flippedBody)), "intrarea 2 (Data\\B.dbf"},
        {"not a zlib stream", two(entry("Data\\B.dbf", 3, "abcdefgh")), "deteriorate"},
        {"trailing garbage", two(entry("Data\\B.dbf", content)) + "x", "date in plus"},
        {"name twice", two(entry("Data\\Ini.dbf", "second copy")),
         "intrarea 2 repeta numele \"Data\\Ini.dbf\""},
        {"name twice in another case", two(entry("Data\\INI.DBF", "second copy")), "repeta numele"},
        {"the folder's lock file", two(entry("Data\\Rarove.lck", "x")),
         "numele unui fisier al programului"},
        {"the commit log", two(entry("Data\\rarove.jnl", "x")), "fisier al programului"},
        {"the counters' lock file", two(entry("Data\\Rarove.ini.lck", "x")), "al programului"},
    };
}

TEST_F(BackupTest, HostileArchivesAreRefusedAndTheDataFolderStaysAsItWas) {
    fillOfficeFolder();
    const auto before = snapshot(data);
    for (const auto& h : hostileArchives()) {
        SCOPED_TRACE(h.label);
        writeBytes(archive, h.bytes);
        try {
            restoreBackup(archive, data);
            ADD_FAILURE() << "restored";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("este deteriorata"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(h.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(data), before);
        EXPECT_EQ(namesIn(tmp.path()), (std::set<std::string>{"Data", "salvare.v10"}));
    }
}

TEST_F(BackupTest, MissingArchiveIsReported) {
    try {
        restoreBackup(tmp / "nu.v10", data);
        ADD_FAILURE() << "restored";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "Salvarea " + (tmp / "nu.v10").string() + " nu exista !");
    }
}

// A failure at every file operation of a backup in turn: the older archive of that name
// stays whole (or is already replaced by the complete new one) and no temporary file is
// left beside it.
TEST_F(BackupTest, FailedBackupKeepsTheOlderArchive) {
    fillOfficeFolder();
    writeBytes(data / "Mare.dbf", sampleBytes(2 * 1024 * 1024, 11));
    const std::string older = "an older archive";
    writeBytes(archive, older);
    for (long fault = 0;; ++fault) {
        SCOPED_TRACE(fault);
        ASSERT_LT(fault, 1000);
        io::setFaultAfter(fault);
        try {
            writeBackup(data, archive);
        } catch (const IoError&) {
            // Only the folder sync after the rename can fail once the new archive is in
            // place; then the archive is the complete new one.
            if (readBytes(archive) != older) {
                EXPECT_EQ(inspectBackup(archive).size(), 4u);
            }
            EXPECT_EQ(namesIn(tmp.path()), (std::set<std::string>{"Data", "salvare.v10"}));
            continue;
        }
        io::setFaultAfter(-1);
        EXPECT_GT(fault, 3);
        EXPECT_EQ(inspectBackup(archive).size(), 4u);
        break;
    }
}

// A failure at every file operation of a restore in turn, the swap included: the data
// folder holds either all its old files or all the archive's, never a mixture.
TEST_F(BackupTest, FailedRestoreLeavesTheOldFolder) {
    const auto [archived, current] = archiveThenChange();
    for (long fault = 0;; ++fault) {
        SCOPED_TRACE(fault);
        ASSERT_LT(fault, 1000);
        io::setFaultAfter(fault);
        try {
            restoreBackup(archive, data);
        } catch (const IoError&) {
            EXPECT_EQ(snapshot(data), current);
            EXPECT_EQ(namesIn(tmp.path()), (std::set<std::string>{"Data", "salvare.v10"}));
            continue;
        }
        io::setFaultAfter(-1);
        EXPECT_GT(fault, 10) << "the swap's renames are among the faulted operations";
        EXPECT_EQ(snapshot(data), archived);
        break;
    }
}

// A restore killed at any write, its swap included: the next opening of the folder finds the
// old files, or, once the swap had begun, finishes it and finds the archive's. Never some of
// each, and no record of the swap is left.
TEST_F(BackupTest, AKilledRestoreLeavesTheOldFilesOrTheRestoredOnes) {
    const auto [archived, current] = archiveThenChange();
    bool halfSwapped = false;
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 1000);
        fs::remove_all(data);
        for (const auto& [name, bytes] : current) {
            fs::create_directories((data / name).parent_path());
            writeBytes(data / name, bytes);
        }
        const auto r =
            test::run(test::cliPath(), {"--home", tmp.path().string(), "restore", archive.string()},
                      "", {"RAROVE_IO_CRASH_AFTER=" + std::to_string(n)});
        if (r.status == 0) {
            EXPECT_EQ(snapshot(data), archived);
            break;
        }
        ASSERT_EQ(r.status, 86) << r.out << r.err;
        const bool half = hasInterruptedSwap(data);
        halfSwapped = halfSwapped || half;
        { Database next(data, tmp / "work"); }
        // The lock files and temporary files a killed process leaves are the engine's.
        auto now = snapshot(data);
        std::erase_if(now, [](const auto& file) { return isTransientFile(file.first); });
        // Once the swap has begun the archive's files are there; before, the old ones.
        if (half)
            EXPECT_TRUE(now == archived) << "killed at write " << n;
        else
            EXPECT_TRUE(now == current || now == archived) << "killed at write " << n;
        EXPECT_FALSE(hasInterruptedSwap(data));
    }
    EXPECT_TRUE(halfSwapped) << "some kills fell among the swap's moves";
    // What the killed restores left beside the folder went with the last one.
    EXPECT_EQ(namesIn(tmp.path()), (std::set<std::string>{"Data", "salvare.v10", "work"}));
}

// A record of a swap that names a folder other than the data folder's own siblings, or a
// file outside it, is refused rather than followed, and nothing is moved.
TEST_F(BackupTest, ASwapRecordNamingOtherFoldersIsRefused) {
    fillOfficeFolder();
    const auto before = snapshot(data);
    for (const std::string record :
         {"RAROVE-SWAP 1\nold=..\nstaging=Data.x\nout=Ini.dbf\n",
          "RAROVE-SWAP 1\nold=Data.y\nstaging=/tmp\nin=Ini.dbf\n",
          "RAROVE-SWAP 1\nold=Data.y\nstaging=Data.x\nout=../Ini.dbf\n", "garbage\n"}) {
        SCOPED_TRACE(record);
        writeBytes(data / std::string(kSwapRecordName), record);
        EXPECT_THROW(finishInterruptedSwap(data), IoError);
        EXPECT_THROW(Database(data, tmp / "work"), IoError);
        fs::remove(data / std::string(kSwapRecordName));
        EXPECT_EQ(snapshot(data), before);
    }
}

// A ".dbf" of the archive that is not a dBase table is refused before anything is swapped:
// a folder restored with it would not open.
TEST_F(BackupTest, TableThatDoesNotOpenIsRefusedAndTheFolderStaysAsItWas) {
    fillOfficeFolder();
    const auto before = snapshot(data);
    for (const std::string& bad : {std::string("x"), std::string(40, '\0'), sampleBytes(900, 3)}) {
        writeBytes(archive, le32(2) + entry("Data\\Gospodar.dbf", tableBytes(3000, 4)) +
                                entry("Data\\Chitante.dbf", bad));
        try {
            restoreBackup(archive, data);
            ADD_FAILURE() << "restored";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("este deteriorata: Data\\Chitante.dbf nu poate fi "
                                                 "deschisa"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(snapshot(data), before);
        EXPECT_EQ(namesIn(tmp.path()), (std::set<std::string>{"Data", "salvare.v10"}));
    }
}

// Two tables whose rows always add up to 100, changed together by each unit of work.
class BackupWhileWorking : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        Database db(data, tmp / "work");
        db.execute("CREATE TABLE Unu (V DECIMAL(6,0))");
        db.execute("CREATE TABLE Doi (V DECIMAL(6,0))");
        db.transaction([&] {
            db.execute("INSERT INTO Unu (V) VALUES (100)");
            db.execute("INSERT INTO Doi (V) VALUES (0)");
        });
    }
    static std::int64_t total(const fs::path& folder, const fs::path& work) {
        Database db(folder, work);
        return std::get<std::int64_t>(
            db.query("SELECT (SELECT SUM(V) FROM Unu) + (SELECT SUM(V) FROM Doi)").rows[0][0]);
    }
};

// Backups taken while units of work commit all succeed, each holding whole units only.
TEST_F(BackupWhileWorking, BackupDuringCommitsSucceedsAndRestoresAConsistentFolder) {
    std::atomic<bool> stop{false};
    std::atomic<int> units{0};
    auto worker = std::async(std::launch::async, [&] {
        Database db(data, tmp / "work");
        while (!stop) {
            db.transaction([&] {
                db.execute("UPDATE Unu SET V = V - 1");
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                db.execute("UPDATE Doi SET V = V + 1");
            });
            ++units;
        }
    });
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const fs::path copy = tmp / ("salvare" + std::to_string(i) + ".v10");
        EXPECT_NO_THROW(writeBackup(data, copy));
        const fs::path restored = tmp / ("restaurat" + std::to_string(i));
        restoreBackup(copy, restored);
        EXPECT_EQ(total(restored, tmp / "work2"), 100);
    }
    stop = true;
    worker.get();
    EXPECT_GT(units.load(), 0);
    EXPECT_EQ(total(data, tmp / "work2"), 100);
}

// A restore waits for a unit of work in progress to finish instead of swapping the files
// under its commit; the unit commits whole, then the archive's files come in.
TEST_F(BackupWhileWorking, RestoreWaitsForARunningCommit) {
    ASSERT_EQ(writeBackup(data, archive), 2u);
    const auto archived = snapshot(data);
    std::promise<void> started;
    auto unit = std::async(std::launch::async, [&] {
        Database db(data, tmp / "work");
        db.transaction([&] {
            db.execute("UPDATE Unu SET V = V - 40");
            started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            db.execute("UPDATE Doi SET V = V + 40");
        });
    });
    started.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    restoreBackup(archive, data);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300))
        << "the restore did not wait for the commit";
    EXPECT_NO_THROW(unit.get());
    EXPECT_EQ(snapshot(data), archived);
    EXPECT_EQ(total(data, tmp / "work2"), 100);
}

}  // namespace
}  // namespace rarove::db
