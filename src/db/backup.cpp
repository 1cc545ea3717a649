#include "db/backup.h"

#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

#include "db/codepage.h"
#include "db/counters.h"
#include "db/dbf_table.h"
#include "db/errors.h"
#include "db/file_io.h"
#include "db/folder_lock.h"
#include "db/lock_file.h"
#include "db/redo_log.h"

namespace rarove::db {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// The folder beside the data folder that holds a restore's new files.
constexpr std::string_view kRestoreTag = ".restore-new-";
constexpr std::string_view kPrefix = "Data\\";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The engine's own files in the folder: its lock files and its commit log. They belong to
// the running programs, never to an archive, and a restore leaves them where they are.
bool isEngineFile(const std::string& name) {
    const std::string l = lower(name);
    return l == "rarove.lck" || l == "rarove.ini.lck" || l == lower(std::string(kLogName)) ||
           l == lower(std::string(kSwapRecordName));
}

// The engine's transient files: its own files and temporary files of atomic rewrites.
bool isTransient(const std::string& name) {
    // The tables a backup copies hold every committed unit (the readers' lock waits for a
    // commit to finish copying its unit into them), so the log is never needed.
    return isEngineFile(name) || lower(name).find(".tmp") != std::string::npos;
}

bool endsWithDbf(const std::string& name) {
    const std::string l = lower(name);
    return l.size() > 4 && l.compare(l.size() - 4, 4, ".dbf") == 0;
}

std::string uniqueSuffix() {
    static std::atomic<unsigned> serial{0};
    return std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

void putInt32(unsigned char* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::int32_t getInt32(const unsigned char* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Owns a z_stream for deflate or inflate and ends it on every path.
class ZStream {
public:
    enum Kind { Deflate, Inflate };
    explicit ZStream(Kind kind) : kind_(kind) {
        const int rc = kind == Deflate ? deflateInit(&zs, Z_BEST_COMPRESSION) : inflateInit(&zs);
        if (rc != Z_OK) throw Error("Nu se poate porni compresia zlib");
    }
    ~ZStream() {
        if (kind_ == Deflate)
            deflateEnd(&zs);
        else
            inflateEnd(&zs);
    }
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;
    z_stream zs{};

private:
    Kind kind_;
};

// ---------------------------------------------------------------- writing

// Appends to the archive through a buffer.
class ArchiveWriter {
public:
    explicit ArchiveWriter(io::File& file) : file_(file) { buf_.reserve(4 * kChunk); }
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const char*>(data);
        buf_.insert(buf_.end(), p, p + size);
        if (buf_.size() >= 4 * kChunk) flush();
    }
    void int32(std::int32_t v) {
        unsigned char b[4];
        putInt32(b, v);
        bytes(b, 4);
    }
    void flush() {
        if (buf_.empty()) return;
        file_.writeAt(buf_.data(), buf_.size(), offset_);
        offset_ += buf_.size();
        buf_.clear();
    }

private:
    io::File& file_;
    std::vector<char> buf_;
    std::uint64_t offset_ = 0;
};

struct SourceFile {
    fs::path path;
    std::string utf8Name;
    std::string storedName;  // "Data\" + name in code page 1250
    std::uint64_t size = 0;
};

std::vector<SourceFile> listSourceFiles(const fs::path& dataFolder) {
    std::vector<SourceFile> files;
    std::error_code ec;
    fs::directory_iterator it(dataFolder, ec);
    if (ec)
        throw IoError("Nu se poate citi dosarul de date " + dataFolder.string() + ": " +
                      ec.message());
    for (const auto& entry : it) {
        std::error_code fec;
        if (!entry.is_regular_file(fec)) continue;
        const std::uint64_t size = entry.file_size(fec);
        if (fec || size == 0) continue;
        SourceFile f;
        f.path = entry.path();
        f.utf8Name = entry.path().filename().string();
        if (isTransient(f.utf8Name)) continue;
        std::string cp;
        if (!utf8ToCp1250(f.utf8Name, cp))
            throw Error("Numele fisierului " + f.path.string() +
                        " nu poate fi scris in arhiva (caractere nepermise)");
        f.storedName = std::string(kPrefix) + cp;
        if (f.storedName.size() > static_cast<std::size_t>(kMaxBackupNameLength))
            throw Error("Numele fisierului " + f.path.string() + " este prea lung pentru arhiva");
        if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw Error("Fisierul " + f.path.string() + " este prea mare pentru arhiva");
        f.size = size;
        files.push_back(std::move(f));
    }
    return files;
}

// Deflates one file into the archive, reading it in chunks. The archive announces the
// size taken from the listing, so a file that changes meanwhile fails the backup.
void deflateFile(const SourceFile& src, ArchiveWriter& out) {
    io::File in = io::File::open(src.path, io::OpenMode::Read);
    ZStream z(ZStream::Deflate);
    std::vector<unsigned char> inBuf(kChunk), outBuf(kChunk);
    std::uint64_t readSoFar = 0;
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, src.size - readSoFar));
        const std::size_t got = want ? in.readAt(inBuf.data(), want, readSoFar) : 0;
        if (got < want)
            throw IoError("Fisierul " + src.path.string() + " s-a modificat in timpul salvarii");
        readSoFar += got;
        if (readSoFar == src.size) {
            unsigned char extra;
            if (in.readAt(&extra, 1, readSoFar) != 0)
                throw IoError("Fisierul " + src.path.string() +
                              " s-a modificat in timpul salvarii");
            flush = Z_FINISH;
        }
        z.zs.next_in = inBuf.data();
        z.zs.avail_in = static_cast<uInt>(got);
        int rc;
        do {
            z.zs.next_out = outBuf.data();
            z.zs.avail_out = static_cast<uInt>(outBuf.size());
            rc = deflate(&z.zs, flush);
            if (rc == Z_STREAM_ERROR) throw Error("Eroare la compresia fisierului");
            out.bytes(outBuf.data(), outBuf.size() - z.zs.avail_out);
        } while (z.zs.avail_out == 0);
        if (flush == Z_FINISH && rc != Z_STREAM_END)
            throw Error("Eroare la compresia fisierului " + src.path.string());
    } while (flush != Z_FINISH);
}

// ---------------------------------------------------------------- reading

// A file name as shown in a message: printable, and not endless.
std::string shownName(std::string_view cp) {
    std::string out;
    for (unsigned char c : cp.substr(0, 80)) {
        if (c < 0x20 || c == 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else {
            out += cp1250ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
        }
    }
    if (cp.size() > 80) out += "...";
    return out;
}

// Reads an archive front to back through a buffer, verifying as it goes. Every entry's
// data go to a sink in chunks; inspection passes a sink that drops them.
class ArchiveReader {
public:
    using Sink = std::function<void(const unsigned char*, std::size_t)>;

    explicit ArchiveReader(const fs::path& path) : path_(path) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            throw IoError("Salvarea " + path.string() + " nu exista !");
        file_ = io::File::open(path, io::OpenMode::Read);
        buf_.resize(kChunk);
    }

    // Reads N; then call nextEntry until it returns false.
    std::int32_t readCount() {
        unsigned char b[4];
        if (!readExact(b, 4)) fail("lipseste numarul de fisiere");
        count_ = getInt32(b);
        if (count_ <= 0) fail("numarul de fisiere (" + std::to_string(count_) + ") nu este valid");
        return count_;
    }

    // Reads the header of the next entry and checks its name and size; false after the
    // last entry, when it also checks that nothing follows.
    bool nextEntry(BackupEntry& entry) {
        if (index_ == count_) {
            if (avail() > 0 || fill()) fail("dupa ultima intrare urmeaza date in plus");
            return false;
        }
        ++index_;
        const std::string where = "intrarea " + std::to_string(index_);
        unsigned char b[4];
        if (!readExact(b, 4)) fail(where + " lipseste (arhiva este incompleta)");
        const std::int32_t length = getInt32(b);
        if (length <= 0 || length > kMaxBackupNameLength)
            fail(where + " are o lungime a numelui nevalida (" + std::to_string(length) + ")");
        std::string name(static_cast<std::size_t>(length), '\0');
        if (!readExact(name.data(), name.size()))
            fail(where + " este incompleta (numele este trunchiat)");
        if (!plainEntryName(name))
            fail(where + " are un nume nepermis (\"" + shownName(name) + "\")");
        entry.name = cp1250ToUtf8(name);
        entry.fileName = cp1250ToUtf8(std::string_view(name).substr(kPrefix.size()));
        if (isEngineFile(entry.fileName))
            fail(where + " are numele unui fisier al programului (\"" + entry.name + "\")");
        // Names are compared as Windows compares them: one file, whatever the letter case.
        if (!seen_.insert(lower(entry.fileName)).second)
            fail(where + " repeta numele \"" + entry.name + "\" al unei intrari anterioare");
        current_ = where + " (" + entry.name + ")";
        if (!readExact(b, 4)) fail(current_ + " este incompleta (lipseste dimensiunea)");
        const std::int32_t size = getInt32(b);
        if (size < 0) fail(current_ + " are o dimensiune nevalida (" + std::to_string(size) + ")");
        entry.size = static_cast<std::uint64_t>(size);
        return true;
    }

    // Inflates the current entry's stream, which must yield exactly size bytes.
    void readData(std::uint64_t size, const Sink& sink) {
        ZStream z(ZStream::Inflate);
        std::vector<unsigned char> out(kChunk);
        std::uint64_t produced = 0;
        for (;;) {
            if (avail() == 0 && !fill()) fail(current_ + " este incompleta (arhiva se termina)");
            const std::size_t before = avail();
            z.zs.next_in = buf_.data() + begin_;
            z.zs.avail_in = static_cast<uInt>(before);
            z.zs.next_out = out.data();
            z.zs.avail_out = static_cast<uInt>(out.size());
            const int rc = inflate(&z.zs, Z_NO_FLUSH);
            const std::size_t used = before - z.zs.avail_in;
            const std::size_t got = out.size() - z.zs.avail_out;
            begin_ += used;
            if (rc == Z_MEM_ERROR) throw Error("Memorie insuficienta la decompresie");
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                fail(current_ + ": datele comprimate sunt deteriorate" +
                     (z.zs.msg ? std::string(" (") + z.zs.msg + ")" : std::string()));
            if (got > size - produced)
                fail(current_ + " contine mai multe date decat anunta (" + std::to_string(size) +
                     " octeti)");
            if (got) sink(out.data(), got);
            produced += got;
            if (rc == Z_STREAM_END) break;
            if (used == 0 && got == 0 && avail() > 0)
                fail(current_ + ": datele comprimate sunt deteriorate");
        }
        if (produced != size)
            fail(current_ + " contine mai putine date decat anunta (" + std::to_string(produced) +
                 " din " + std::to_string(size) + " octeti)");
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw FormatError("Arhiva " + path_.string() + " este deteriorata: " + what + ".");
    }

    // "Data\" (in any letter case: other programs write "DATA\") followed by one plain
    // file name: no separator, no drive or stream colon, no NUL, not "." or "..".
    static bool plainEntryName(std::string_view name) {
        if (lower(std::string(name.substr(0, kPrefix.size()))) != lower(std::string(kPrefix)))
            return false;
        const std::string_view file = name.substr(kPrefix.size());
        if (file.empty() || file == "." || file == "..") return false;
        return file.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
    }

    std::size_t avail() const { return end_ - begin_; }

    bool fill() {
        if (avail() > 0) return true;
        begin_ = 0;
        end_ = file_.readAt(buf_.data(), buf_.size(), offset_);
        offset_ += end_;
        return end_ > 0;
    }

    bool readExact(void* dst, std::size_t size) {
        auto* p = static_cast<char*>(dst);
        while (size > 0) {
            if (avail() == 0 && !fill()) return false;
            const std::size_t n = std::min(size, avail());
            std::memcpy(p, buf_.data() + begin_, n);
            begin_ += n;
            p += n;
            size -= n;
        }
        return true;
    }

    fs::path path_;
    io::File file_;
    std::vector<unsigned char> buf_;
    std::size_t begin_ = 0, end_ = 0;
    std::uint64_t offset_ = 0;
    std::int32_t count_ = 0;
    std::int32_t index_ = 0;
    std::string current_;
    std::set<std::string> seen_;
};

// ---------------------------------------------------------------- restoring

fs::path normalFolder(const fs::path& p) {
    fs::path n = fs::absolute(p).lexically_normal();
    if (n.filename().empty()) n = n.parent_path();
    return n;
}

// A fresh sibling folder of folder, named folder + tag + a unique number.
fs::path freshSibling(const fs::path& folder, const std::string& tag) {
    for (;;) {
        fs::path p = folder.parent_path() / (folder.filename().string() + tag + uniqueSuffix());
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p;
        if (ec) throw IoError("Nu se poate crea dosarul " + p.string() + ": " + ec.message());
    }
}

// Everything in a folder that is not a folder (files, links to files), the engine's own
// files excepted.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code ec;
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory(ec) && !isEngineFile(name)) names.push_back(name);
    }
    return names;
}

// Every ".dbf" restored must be a dBase table the program can open, or the folder would
// not open after the restore.
void checkTables(const fs::path& archivePath, const fs::path& staging,
                 const std::vector<BackupEntry>& entries) {
    for (const auto& e : entries) {
        if (!endsWithDbf(e.fileName)) continue;
        try {
            DbfTable::open(staging / e.fileName);
        } catch (const Error& err) {
            throw FormatError("Arhiva " + archivePath.string() + " este deteriorata: " + e.name +
                              " nu poate fi deschisa (" + err.what() + ").");
        }
    }
}

// Holds the readers' lock of a data folder: no commit is copying a unit into the tables
// meanwhile. A unit a dead writer left half copied is finished first.
class ReadersLock {
public:
    ReadersLock(const fs::path& folder, std::chrono::milliseconds wait) : lock_(folder) {
        lock_.lockRead(wait);
        if (RedoLog(folder).needsRecovery()) {
            lock_.unlockRead();
            lock_.lockWriter(wait);
            try {
                RedoLog log(folder);
                if (log.needsRecovery()) log.recover();
            } catch (...) {
                lock_.unlockWriter();
                throw;
            }
            lock_.unlockWriter();
            lock_.lockRead(wait);
        }
    }
    ~ReadersLock() { lock_.unlockRead(); }

private:
    FolderLock lock_;
};

// Holds everything that keeps other processes away from a folder's files: the writer lock
// (no unit of work), the counter file's lock (no counter change) and the apply lock (no
// reader). The commit log is settled first, so no record of it is ever replayed over the
// files that come in.
class SwapLocks {
public:
    SwapLocks(const fs::path& folder, std::chrono::milliseconds wait)
        : lock_(folder), counters_(folder / CounterFile::kLockFileName) {
        lock_.lockWriter(wait);
        try {
            RedoLog(folder).settle();
            if (!counters_.acquire(wait, CounterFile::kDefaultStaleAfter))
                throw LockedError("Fisierul de contoare " + std::string(CounterFile::kFileName) +
                                  " este blocat de alt utilizator. Incercati din nou.");
            lock_.lockApply(wait);
        } catch (...) {
            counters_.release();
            lock_.unlockWriter();
            throw;
        }
    }
    ~SwapLocks() {
        lock_.unlockApply();
        counters_.release();
        lock_.unlockWriter();
    }

private:
    FolderLock lock_;
    LockFile counters_;
};

// Writes the files of an archive already verified into folder, once they are known to fit
// the free space of its disk.
void extractInto(const fs::path& archivePath, const fs::path& staging,
                 std::vector<BackupEntry>& entries, const BackupProgress& progress) {
    std::uint64_t needed = 0;
    for (const auto& e : entries)
        needed += e.size;
    std::error_code ec;
    const auto space = fs::space(staging, ec);
    if (!ec && space.available < needed)
        throw IoError("Nu este loc pe disc pentru fisierele arhivei " + archivePath.string() +
                      ": trebuie " + std::to_string(needed) + " octeti, sunt liberi " +
                      std::to_string(space.available) + ".");
    ArchiveReader reader(archivePath);
    const auto total = static_cast<std::size_t>(reader.readCount());
    entries.clear();
    BackupEntry entry;
    while (reader.nextEntry(entry)) {
        io::File out = io::File::open(staging / entry.fileName, io::OpenMode::CreateAlways);
        std::uint64_t offset = 0;
        reader.readData(entry.size, [&](const unsigned char* data, std::size_t size) {
            out.writeAt(data, size, offset);
            offset += size;
        });
        out.sync();
        out.close();
        entries.push_back(entry);
        if (progress) progress(entries.size(), total, entry.fileName);
    }
    io::syncDirectory(staging);
}

// Moves the data folder's files to `old` and the staged ones in. On failure every move
// made is undone, so the data folder holds its old files again.
// ---- the record of a swap under way ----
//
// Before its first move a swap writes, synced, the record of what it moves: the folder the
// old files go to, the folder the new ones come from, and both lists of names. A process
// killed half way leaves the record behind, and whoever next opens the folder as its writer
// finishes the swap from it, so the folder never stays with half of each. The record is
// removed once the swap is whole, or undone in the process that made it.

struct SwapRecord {
    fs::path old, staging;
    std::vector<std::string> out, in;
};

// A plain name inside a folder: no separator, not "." or "..".
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

// The two folders are beside the data folder and named after it ("Data.swap-old-..."), and
// are recorded by their names alone: another workstation reaching the share by another path
// finds them too, and a record that names anything else is refused rather than followed.
bool besideData(const fs::path& data, const std::string& name) {
    const std::string prefix = data.filename().string() + ".";
    return plainName(name) && name.size() > prefix.size() &&
           name.compare(0, prefix.size(), prefix) == 0;
}

void writeSwapRecord(const fs::path& data, const SwapRecord& r) {
    std::string text = "RAROVE-SWAP 1\n";
    text += "old=" + r.old.filename().string() + "\n";
    text += "staging=" + r.staging.filename().string() + "\n";
    for (const auto& n : r.out)
        text += "out=" + n + "\n";
    for (const auto& n : r.in)
        text += "in=" + n + "\n";
    io::replaceFileAtomically(data / kSwapRecordName, text);
}

std::optional<SwapRecord> readSwapRecord(const fs::path& data) {
    std::error_code ec;
    if (!fs::exists(data / kSwapRecordName, ec)) return std::nullopt;
    const std::string text = io::readWholeFile(data / kSwapRecordName);
    SwapRecord r;
    bool valid = text.rfind("RAROVE-SWAP 1\n", 0) == 0;
    std::size_t pos = valid ? text.find('\n') + 1 : text.size();
    while (valid && pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) break;  // written whole or not at all: never happens
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t eq = line.find('=');
        const std::string key = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (key == "old" || key == "staging") {
            valid = besideData(data, value);
            (key == "old" ? r.old : r.staging) = data.parent_path() / value;
        } else if (key == "out" || key == "in") {
            valid = plainName(value);
            (key == "out" ? r.out : r.in).push_back(value);
        } else {
            valid = false;
        }
    }
    if (!valid || r.old.empty() || r.staging.empty())
        throw IoError("Inregistrarea " + std::string(kSwapRecordName) + " din " + data.string() +
                      " nu poate fi citita: mutarea fisierelor nu poate fi incheiata.");
    return r;
}

void removeSwapRecord(const fs::path& data) {
    io::removeFile(data / kSwapRecordName);
    io::syncDirectory(data);
}

// Finishes a recorded swap from wherever it stopped: every old file still in the data
// folder goes out, then every new file still waiting comes in. The moves of an undo cut
// short are finished the same way.
void rollSwapForward(const fs::path& data, const SwapRecord& r) {
    std::error_code ec;
    // Every new file must still be somewhere: waiting beside, or already in the folder
    // (then its old namesake, if any, went out first). Otherwise nothing is touched.
    for (const auto& name : r.in) {
        const bool waiting = fs::exists(r.staging / name, ec);
        const bool arrived = fs::exists(data / name, ec) &&
                             (std::find(r.out.begin(), r.out.end(), name) == r.out.end() ||
                              fs::exists(r.old / name, ec));
        if (!waiting && !arrived)
            throw IoError("Mutarea fisierelor in " + data.string() + " nu poate fi incheiata: " +
                          name + " lipseste din " + r.staging.string() + ".");
    }
    fs::create_directories(r.old, ec);
    for (const auto& name : r.out) {
        // While an old file has not reached the side folder no new file has come in (the
        // new ones come in only after every old one went out), so the file of that name
        // in the data folder is the old one.
        if (!fs::exists(r.old / name, ec) && fs::exists(data / name, ec))
            io::renameFile(data / name, r.old / name);
    }
    for (const auto& name : r.in)
        if (fs::exists(r.staging / name, ec)) io::renameFile(r.staging / name, data / name);
    io::syncDirectory(data);
    removeSwapRecord(data);
    fs::remove_all(r.old, ec);
    fs::remove_all(r.staging, ec);
}

// Removes the record of a swap that is whole, or wholly undone. Should that fail, the
// record left names no move still to make, and the next writer only removes it.
void dropSwapRecord(const fs::path& data) {
    std::error_code ec;
    fs::remove(data / kSwapRecordName, ec);
    try {
        io::syncDirectory(data);
    } catch (const Error&) {
    }
}

void swapFiles(const fs::path& data, const fs::path& staging, const fs::path& old) {
    if (staging.parent_path() != data.parent_path() ||
        !besideData(data, staging.filename().string()))
        throw IoError("Dosarul " + staging.string() + " nu este langa dosarul de date " +
                      data.string() + ".");
    SwapRecord record{old, staging, filesIn(data), filesIn(staging)};
    for (const auto* list : {&record.out, &record.in})
        for (const auto& name : *list)
            if (name.find('\n') != std::string::npos)
                throw IoError("Fisierul \"" + name + "\" are un nume care nu poate fi mutat.");
    std::vector<std::string> movedOut, movedIn;
    try {
        writeSwapRecord(data, record);
        for (const auto& name : record.out) {
            io::renameFile(data / name, old / name);
            movedOut.push_back(name);
        }
        for (const auto& name : record.in) {
            io::renameFile(staging / name, data / name);
            movedIn.push_back(name);
        }
        io::syncDirectory(data);
    } catch (...) {
        std::error_code ec;
        bool undone = true;
        for (auto it = movedIn.rbegin(); it != movedIn.rend(); ++it) {
            fs::rename(data / *it, staging / *it, ec);
            if (ec) undone = false;
        }
        for (auto it = movedOut.rbegin(); it != movedOut.rend(); ++it) {
            fs::rename(old / *it, data / *it, ec);
            if (ec) undone = false;
        }
        if (undone) {
            dropSwapRecord(data);
            throw;
        }
        // The folder holds some old and some new files: the swap is finished instead, now
        // or, should that fail too, by the next writer from the record (the new files are
        // then kept beside the folder for it).
        rollSwapForward(data, record);
        return;
    }
    dropSwapRecord(data);
}

}  // namespace

bool isTransientFile(const std::string& name) {
    return isTransient(name);
}

fs::path freshSiblingFolder(const fs::path& dataFolder, std::string_view tag) {
    return freshSibling(normalFolder(dataFolder), std::string(tag));
}

void removeAbandonedSiblings(const fs::path& dataFolder,
                             const std::vector<std::string_view>& tags) {
    const fs::path data = normalFolder(dataFolder);
    if (hasInterruptedSwap(data)) return;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        for (const auto tag : tags) {
            const std::string prefix = data.filename().string() + std::string(tag);
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string rest = name.substr(prefix.size());
            const auto dash = rest.find('-');
            if (dash == std::string::npos) continue;
            long pid = 0;
            const auto [end, err] = std::from_chars(rest.data(), rest.data() + dash, pid);
            if (err != std::errc() || end != rest.data() + dash || pid <= 0) continue;
            if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
                continue;
            std::error_code ignored;
            fs::remove_all(e.path(), ignored);
        }
    }
}

bool finishInterruptedSwap(const std::filesystem::path& dataFolder) {
    const fs::path data = normalFolder(dataFolder);
    const auto record = readSwapRecord(data);
    if (!record) return false;
    rollSwapForward(data, *record);
    return true;
}

bool hasInterruptedSwap(const std::filesystem::path& dataFolder) {
    std::error_code ec;
    return fs::exists(dataFolder / kSwapRecordName, ec);
}

void swapFolderFiles(const fs::path& dataFolder, const fs::path& staging,
                     std::chrono::milliseconds lockWait, const std::function<void()>& underLocks) {
    const fs::path data = normalFolder(dataFolder);
    const fs::path old = freshSibling(data, std::string(kSwapOldTag));
    std::error_code ec;
    try {
        // Another workstation's commit finishes first; then nobody touches the files
        // until they are all swapped.
        SwapLocks locks(data, lockWait);
        // A swap a killed process left half way is finished before anything else.
        finishInterruptedSwap(data);
        if (underLocks) underLocks();
        swapFiles(data, normalFolder(staging), old);
    } catch (...) {
        fs::remove(old, ec);  // only when every old file went back
        throw;
    }
    fs::remove_all(old, ec);
}

std::size_t writeBackup(const fs::path& dataFolder, const fs::path& archivePath,
                        const BackupProgress& progress, std::chrono::milliseconds lockWait) {
    std::error_code ec;
    if (!fs::is_directory(dataFolder, ec))
        throw IoError("Nu se poate citi dosarul de date " + dataFolder.string() +
                      (ec ? ": " + ec.message() : std::string()));
    // The files are copied aside under the readers' lock, which waits for a commit in
    // progress and keeps the next one from copying its unit into the tables meanwhile; the
    // slow compression then works on the copies.
    const fs::path data = normalFolder(dataFolder);
    std::vector<SourceFile> files;
    fs::path copies;
    {
        ReadersLock reading(data, lockWait);
        files = listSourceFiles(data);
        if (files.empty()) return 0;
        copies = freshSibling(data, ".backup-");
        try {
            for (auto& f : files) {
                const fs::path copy = copies / f.utf8Name;
                fs::copy_file(f.path, copy);
                f.path = copy;
                f.size = fs::file_size(copy);
            }
        } catch (const fs::filesystem_error& e) {
            fs::remove_all(copies, ec);
            throw IoError("Nu se poate copia dosarul de date pentru salvare: " +
                          std::string(e.what()));
        } catch (...) {
            fs::remove_all(copies, ec);
            throw;
        }
    }
    struct RemoveCopies {
        const fs::path& folder;
        ~RemoveCopies() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removeCopies{copies};

    // Each file is deflated straight into the archive; no intermediate compressed copy is
    // needed because the stream's bytes are the same.
    fs::path tmp = archivePath;
    tmp += ".tmp" + uniqueSuffix();
    io::File out = io::File::open(tmp, io::OpenMode::CreateNew);
    try {
        ArchiveWriter writer(out);
        writer.int32(static_cast<std::int32_t>(files.size()));
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto& f = files[i];
            writer.int32(static_cast<std::int32_t>(f.storedName.size()));
            writer.bytes(f.storedName.data(), f.storedName.size());
            writer.int32(static_cast<std::int32_t>(f.size));
            deflateFile(f, writer);
            if (progress) progress(i + 1, files.size(), f.utf8Name);
        }
        writer.flush();
        out.sync();
        out.close();
        io::renameFile(tmp, archivePath);
    } catch (...) {
        out.close();
        fs::remove(tmp, ec);
        throw;
    }
    const fs::path parent = archivePath.parent_path();
    io::syncDirectory(parent.empty() ? fs::path(".") : parent);
    return files.size();
}

std::vector<BackupEntry> inspectBackup(const fs::path& archivePath) {
    ArchiveReader reader(archivePath);
    reader.readCount();
    std::vector<BackupEntry> entries;
    BackupEntry entry;
    while (reader.nextEntry(entry)) {
        reader.readData(entry.size, [](const unsigned char*, std::size_t) {});
        entries.push_back(entry);
    }
    return entries;
}

std::vector<BackupEntry> extractBackup(const fs::path& archivePath, const fs::path& folder,
                                       const BackupProgress& progress) {
    std::vector<BackupEntry> entries = inspectBackup(archivePath);
    extractInto(archivePath, folder, entries, progress);
    return entries;
}

std::vector<BackupEntry> restoreBackup(const fs::path& archivePath, const fs::path& dataFolder,
                                       const BackupProgress& progress,
                                       std::chrono::milliseconds lockWait) {
    // Nothing is touched before the whole archive is known to be sound.
    std::vector<BackupEntry> entries = inspectBackup(archivePath);

    const fs::path data = normalFolder(dataFolder);
    std::error_code ec;
    if (!fs::is_directory(data, ec)) {
        if (!fs::create_directory(data, ec) && ec)
            throw IoError("Nu se poate crea dosarul de date " + data.string() + ": " +
                          ec.message());
    }

    // What restores killed earlier left beside the folder goes first.
    removeAbandonedSiblings(data, {kRestoreTag, kSwapOldTag});
    const fs::path staging = freshSibling(data, std::string(kRestoreTag));
    try {
        extractInto(archivePath, staging, entries, progress);
        checkTables(archivePath, staging, entries);
        swapFolderFiles(data, staging, lockWait);
    } catch (...) {
        // Kept when a swap cut short still needs its files (hasInterruptedSwap).
        if (!hasInterruptedSwap(data)) fs::remove_all(staging, ec);
        throw;
    }
    fs::remove_all(staging, ec);
    return entries;
}

}  // namespace rarove::db
