/*
 * Stores committed units in a log file made of a 64-byte header (magic, state byte, boot id,
 * record end) followed by records, with every integer little-endian. commit encodes a unit and its
 * counter changes, writes the record where the last one ended, sets the state byte and the new
 * end, and syncs. recover parses records up to that end, checks each checksum, writes their
 * regions back into the tables and applies their counter changes. checkpoint syncs every table
 * recorded in touched_ and moves the end back to the header. mustReplay compares the stored boot
 * id with the current one to tell whether the machine restarted since the log was written.
 */
#include "db/redo_log.h"

#include <cstring>

#include "db/errors.h"
#include "db/file_io.h"

namespace rarove::db {
namespace {

// The first eight bytes of the header; recover refuses to replay a file that does not start with
// them.
constexpr char kMagic[8] = {'R', 'A', 'R', 'O', 'V', 'E', 'L', '1'};
constexpr std::uint32_t kRecordMagic = 0x43455252;   // "RREC"
constexpr std::uint32_t kCounterMagic = 0x52544E43;  // "CNTR", counter changes after the files
// Header layout: the state byte sits at 8, the 40 boot-id bytes fill 16..55 and the 8-byte record
// end fills 56..63, which uses the 64 bytes exactly.
constexpr std::uint64_t kHeaderSize = 64;
constexpr std::uint64_t kStateOffset = 8;
constexpr std::uint64_t kBootIdOffset = 16;
constexpr std::uint64_t kEndOffset = 56;  // where the records end; the file may go on
constexpr std::size_t kBootIdSize = 40;

// Identifies this run of the operating system: it changes when the machine restarts.
const std::string& currentBootId() {
    // Read once per process. The trailing newline and spaces are trimmed, then the result is
    // padded or cut to 40 bytes so that it compares byte for byte with the header field.
    static const std::string id = [] {
        std::string s;
        try {
            s = io::readWholeFile("/proc/sys/kernel/random/boot_id");
        } catch (const std::exception&) {
        }
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        s.resize(kBootIdSize, '\0');
        return s;
    }();
    return id;
}

// Every integer in the log is written low byte first.
void putU16(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 2; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putU64(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// 64-bit FNV-1a over a record body; recover treats a record whose stored sum differs as never
// committed.
std::uint64_t fnv1a(const char* data, size_t n) {
    std::uint64_t h = 1469598103934665603ULL;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

// A bounds-checked little-endian cursor over a byte range. A read that would pass the end returns
// false and leaves the position where it was.
class Reader {
public:
    Reader(const char* p, size_t n) : p_(p), n_(n) {}
    template <typename T>
    bool num(T& v, int bytes) {
        if (pos_ + static_cast<size_t>(bytes) > n_) return false;
        std::uint64_t x = 0;
        for (int i = 0; i < bytes; ++i)
            x |= static_cast<std::uint64_t>(
                     static_cast<unsigned char>(p_[pos_ + static_cast<size_t>(i)]))
                 << (8 * i);
        v = static_cast<T>(x);
        pos_ += static_cast<size_t>(bytes);
        return true;
    }
    bool bytes(std::string& out, size_t n) {
        if (pos_ + n > n_) return false;
        out.assign(p_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool atEnd() const { return pos_ == n_; }

private:
    const char* p_;
    size_t n_;
    size_t pos_ = 0;
};

// The names come from the log file, so anything that could leave the data folder once joined to it
// (a separator, ".", "..", an embedded NUL) makes the record malformed.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool text16(Reader& rd, std::string& out) {
    std::uint32_t len = 0;
    return rd.num(len, 2) && rd.bytes(out, len);
}

void putText16(std::string& s, const std::string& text) {
    putU16(s, static_cast<std::uint32_t>(text.size()));
    s += text;
}

// Decodes one record body into its file writes and counter changes; false when malformed.
bool decodeBody(const std::string& body, std::vector<FileWrites>& unit,
                std::vector<CounterChange>* counters = nullptr) {
    // The counter section is optional: a body that ends right after its files decodes with no
    // counter changes, while bytes left over after the counters make it malformed. When counters
    // is null, as in the checkpoint scan, the changes are parsed and dropped.
    Reader rd(body.data(), body.size());
    std::uint32_t files = 0;
    if (!rd.num(files, 4)) return false;
    for (std::uint32_t f = 0; f < files; ++f) {
        FileWrites fw;
        std::uint32_t nameLen = 0, regions = 0;
        if (!rd.num(nameLen, 2) || !rd.bytes(fw.fileName, nameLen) || !rd.num(regions, 4))
            return false;
        if (!plainFileName(fw.fileName)) return false;
        for (std::uint32_t r = 0; r < regions; ++r) {
            WriteRegion wr;
            std::uint32_t len = 0;
            if (!rd.num(wr.offset, 8) || !rd.num(len, 4) || !rd.bytes(wr.bytes, len)) return false;
            fw.regions.push_back(std::move(wr));
        }
        unit.push_back(std::move(fw));
    }
    if (rd.atEnd()) return true;
    std::uint32_t magic = 0, changes = 0;
    if (!rd.num(magic, 4) || magic != kCounterMagic || !rd.num(changes, 4)) return false;
    for (std::uint32_t i = 0; i < changes; ++i) {
        CounterChange c;
        if (!text16(rd, c.section) || !text16(rd, c.key) || !text16(rd, c.before) ||
            !text16(rd, c.after))
            return false;
        if (counters) counters->push_back(std::move(c));
    }
    return rd.atEnd();
}

}  // namespace

// path_ is built from folder_ after the move; this works because folder_ is declared before path_.
RedoLog::RedoLog(std::filesystem::path folder)
    : folder_(std::move(folder)), path_(folder_ / kLogName) {}

// A log shorter than the header, or a missing one, is rewritten as a bare header whose state and
// end are zero, and size() then reports 64, meaning empty. Syncing the directory keeps the new
// entry through a crash.
void RedoLog::ensureFile() {
    if (io::statPath(path_).size >= kHeaderSize) return;
    std::string header(kHeaderSize, '\0');
    std::memcpy(header.data(), kMagic, 8);
    io::File f = io::File::open(path_, io::OpenMode::CreateAlways);
    f.writeAt(header.data(), header.size(), 0);
    f.sync();
    f.close();
    io::syncDirectory(folder_);
}

std::uint64_t RedoLog::size() const {
    const auto st = io::statPath(path_);
    // Too short to hold a header: the raw length is returned, so hasRecords is false.
    if (st.size < kHeaderSize) return st.size;
    io::File f = io::File::open(path_, io::OpenMode::Read);
    char buf[8] = {};
    if (f.readAt(buf, 8, kEndOffset) != 8) return kHeaderSize;
    Reader rd(buf, 8);
    std::uint64_t end = 0;
    rd.num(end, 8);
    // A log written before the end was kept in the header: its records run to the file's end.
    if (end == 0) return st.size;
    // Example: an end of 200 in a 150-byte file gives 150, and an end of 184 in a 4096-byte file
    // gives 184, because the space beyond it is left over from earlier units.
    return std::min(end, st.size);
}

bool RedoLog::hasRecords() const {
    return size() > kHeaderSize;
}

// The state byte stays nonzero from commit until setApplying(false) or a checkpoint.
bool RedoLog::needsRecovery() const {
    const auto st = io::statPath(path_);
    if (st.size < kHeaderSize) return false;
    io::File f = io::File::open(path_, io::OpenMode::Read);
    char state = 0;
    return f.readAt(&state, 1, kStateOffset) == 1 && state != 0;
}

void RedoLog::commit(const std::vector<FileWrites>& unit,
                     const std::vector<CounterChange>& counters) {
    ensureFile();
    // The body holds a file count, then for each file a 16-bit name length, the name and a region
    // count, then for each region a 64-bit offset, a 32-bit length and the bytes. The counter
    // section and its magic follow only when there are changes, so decodeBody recognises their
    // absence by reaching the end.
    std::string body;
    putU32(body, static_cast<std::uint32_t>(unit.size()));
    for (const auto& fw : unit) {
        putU16(body, static_cast<std::uint32_t>(fw.fileName.size()));
        body += fw.fileName;
        putU32(body, static_cast<std::uint32_t>(fw.regions.size()));
        for (const auto& r : fw.regions) {
            putU64(body, r.offset);
            putU32(body, static_cast<std::uint32_t>(r.bytes.size()));
            body += r.bytes;
        }
    }
    if (!counters.empty()) {
        putU32(body, kCounterMagic);
        putU32(body, static_cast<std::uint32_t>(counters.size()));
        for (const auto& c : counters) {
            putText16(body, c.section);
            putText16(body, c.key);
            putText16(body, c.before);
            putText16(body, c.after);
        }
    }
    // The record wraps the body as magic (4 bytes), body length (8), body and checksum (8).
    // Example: a 100-byte body makes a 120-byte record, and with the end at 64 the new end is 184.
    std::string record;
    record.reserve(body.size() + 24);
    putU32(record, kRecordMagic);
    putU64(record, body.size());
    record += body;
    putU64(record, fnv1a(body.data(), body.size()));
    // The end is at least the header size, so a record never overwrites the header.
    const std::uint64_t end = std::max<std::uint64_t>(size(), kHeaderSize);
    io::File f = io::File::open(path_, io::OpenMode::ReadWrite);
    // Stamps the log with the current boot, so mustReplay later reports a restart only if the
    // machine restarts after this record.
    if (storedBootId() != currentBootId())
        f.writeAt(currentBootId().data(), kBootIdSize, kBootIdOffset);
    // The record goes where the last one ended (the file keeps its size between
    // checkpoints, so its pages are reused), then the header: marked as being copied into
    // the tables from the moment it is committed, so a writer dying before the copy is
    // finished leaves the mark behind with the record.
    std::string head(1, '\1');
    std::string newEnd;
    putU64(newEnd, end + record.size());
    // A single sync covers the record, the state byte and the end together. If any step throws,
    // the old end and a clear state byte are written back where possible and the error is
    // rethrown.
    try {
        f.writeAt(record.data(), record.size(), end);
        f.writeAt(head.data(), 1, kStateOffset);
        f.writeAt(newEnd.data(), 8, kEndOffset);
        f.sync();  // the commit point
    } catch (...) {
        // Not committed: take the record back so nobody replays a unit reported as failed.
        try {
            std::string oldEnd;
            putU64(oldEnd, end);
            const char clean = 0;
            f.writeAt(oldEnd.data(), 8, kEndOffset);
            f.writeAt(&clean, 1, kStateOffset);
        } catch (...) {
        }
        throw;
    }
    // The file names are recorded only after the sync succeeded, so checkpoint syncs only the
    // tables of committed units.
    for (const auto& fw : unit)
        touched_.insert(fw.fileName);
}

// Returns zeros for a log too short to have a header.
std::string RedoLog::storedBootId() const {
    std::string id(kBootIdSize, '\0');
    if (io::statPath(path_).size < kHeaderSize) return id;
    io::File f = io::File::open(path_, io::OpenMode::Read);
    f.readAt(id.data(), kBootIdSize, kBootIdOffset);
    return id;
}

// Without records nothing can be missing from the tables, whatever the state byte or the boot id
// say.
bool RedoLog::mustReplay() const {
    if (!hasRecords()) return false;
    return needsRecovery() || storedBootId() != currentBootId();
}

// mustReplay implies hasRecords, so the second branch handles a log whose units are all already in
// the tables.
void RedoLog::settle() {
    if (mustReplay())
        recover();
    else if (hasRecords())
        checkpoint();
}

// The file is opened ReadWrite, so the log must already exist, as it does after commit.
void RedoLog::setApplying(bool applying) {
    io::File f = io::File::open(path_, io::OpenMode::ReadWrite);
    const char state = applying ? 1 : 0;
    f.writeAt(&state, 1, kStateOffset);
}

// The table file is opened, not created, so every named file must already exist in the folder.
void RedoLog::writeRegions(const std::filesystem::path& folder, const FileWrites& writes) {
    io::File f = io::File::open(folder / writes.fileName, io::OpenMode::ReadWrite);
    for (const auto& r : writes.regions)
        f.writeAt(r.bytes.data(), r.bytes.size(), r.offset);
}

// A log with no records but with the state byte set only has that byte cleared.
bool RedoLog::recover() {
    const std::uint64_t end = size();
    if (end <= kHeaderSize) {
        if (end > 0 && needsRecovery()) setApplying(false);
        return false;
    }
    std::string data = io::readWholeFile(path_);
    data.resize(std::min<std::uint64_t>(data.size(), end));
    if (std::memcmp(data.data(), kMagic, 8) != 0)
        throw FormatError("Jurnalul " + path_.string() + " nu este al acestui program");
    size_t pos = kHeaderSize;
    bool replayed = false;
    // Parsing stops at the first record with a wrong magic, a length running past the end, or a
    // bad checksum, and everything after it is ignored. A record whose checksum matches but whose
    // body does not decode throws instead, because it was committed.
    while (pos + 12 <= data.size()) {
        Reader head(data.data() + pos, 12);
        std::uint32_t magic = 0;
        std::uint64_t len = 0;
        head.num(magic, 4);
        head.num(len, 8);
        // Testing len against data.size() first keeps pos + 12 + len from wrapping around.
        if (magic != kRecordMagic || len > data.size() || pos + 12 + len + 8 > data.size()) break;
        const std::string body = data.substr(pos + 12, len);
        Reader tail(data.data() + pos + 12 + len, 8);
        std::uint64_t sum = 0;
        tail.num(sum, 8);
        if (sum != fnv1a(body.data(), body.size())) break;  // a torn record: never committed
        std::vector<FileWrites> unit;
        std::vector<CounterChange> counters;
        if (!decodeBody(body, unit, &counters))
            throw FormatError("Jurnal deteriorat: " + path_.string());
        for (const auto& fw : unit) {
            writeRegions(folder_, fw);
            touched_.insert(fw.fileName);
        }
        // Counters the unit took; a value already written or set by hand since is kept.
        CounterFile(folder_).apply(counters);
        replayed = true;
        pos += 12 + len + 8;
    }
    // The checkpoint also clears the state byte and resets the end, so a second recover finds
    // nothing to replay.
    checkpoint();
    return replayed;
}

void RedoLog::checkpoint() {
    // A zero-length log has no header to reset.
    if (io::statPath(path_).size == 0) return;
    // Every table the log names goes to disk before the log forgets it; other processes
    // may have written records too.
    if (hasRecords()) {
        // The records are scanned only for their file names, and their counters are discarded. A
        // malformed body ends the scan without an error, unlike in recover.
        std::string data = io::readWholeFile(path_);
        data.resize(std::min<std::uint64_t>(data.size(), size()));
        size_t pos = kHeaderSize;
        while (pos + 12 <= data.size()) {
            Reader head(data.data() + pos, 12);
            std::uint32_t magic = 0;
            std::uint64_t len = 0;
            head.num(magic, 4);
            head.num(len, 8);
            if (magic != kRecordMagic || len > data.size() || pos + 12 + len + 8 > data.size())
                break;
            std::vector<FileWrites> unit;
            if (!decodeBody(data.substr(pos + 12, len), unit)) break;
            for (const auto& fw : unit)
                touched_.insert(fw.fileName);
            pos += 12 + len + 8;
        }
    }
    for (const auto& name : touched_) {
        std::error_code ec;
        // A file the log names but that has since been deleted is skipped, not created.
        if (!std::filesystem::exists(folder_ / name, ec)) continue;
        io::File t = io::File::open(folder_ / name, io::OpenMode::ReadWrite);
        t.sync();
    }
    // The tables are synced before the end moves back, so no record is forgotten while its bytes
    // may still be only in memory.
    io::File f = io::File::open(path_, io::OpenMode::ReadWrite);
    // Emptied by moving its end back to the header; the space is reused by later units.
    std::string end;
    putU64(end, kHeaderSize);
    const char state = 0;
    f.writeAt(end.data(), 8, kEndOffset);
    f.writeAt(&state, 1, kStateOffset);
    f.sync();
    touched_.clear();
}

}  // namespace rarove::db
