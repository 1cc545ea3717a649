/*
 * Serialises the entries of a unit of work into one little-endian binary file and puts them back
 * after a failure. writeJournal writes a leading marker, the entry count, and for each entry its
 * file name, original size and regions of offset plus original bytes. It then adds a hash of all
 * that and an ending marker, and syncs the file and the folder. rollbackJournal checks both
 * markers and the hash, writes every region back, truncates and syncs each file, and only then
 * calls removeJournal, whose deletion is the commit.
 */
#include "db/journal.h"

#include <cstring>

#include "db/errors.h"
#include "db/file_io.h"

namespace rarove::db {
namespace {

constexpr char kMagic[8] = {'R', 'A', 'R', 'O', 'V', 'E', 'J', '1'};
constexpr char kEndMagic[8] = {'R', 'A', 'R', 'O', 'V', 'E', 'J', 'E'};

// Low byte first, the order Reader and the hash check in rollbackJournal expect.
void putU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putU64(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Mixes each byte in with an xor and then a multiply, giving a 64-bit value that rollbackJournal
// recomputes to detect a journal damaged after it was completely written.
std::uint64_t fnv1a(const char* data, size_t n) {
    std::uint64_t h = 1469598103934665603ULL;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

// Reads values in the order writeJournal wrote them; each read returns false instead of reading
// past the end of the data.
class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}
    bool u32(std::uint32_t& v) {
        if (pos_ + 4 > s_.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(
                     static_cast<unsigned char>(s_[pos_ + static_cast<size_t>(i)]))
                 << (8 * i);
        pos_ += 4;
        return true;
    }
    bool u64(std::uint64_t& v) {
        if (pos_ + 8 > s_.size()) return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(
                     static_cast<unsigned char>(s_[pos_ + static_cast<size_t>(i)]))
                 << (8 * i);
        pos_ += 8;
        return true;
    }
    bool bytes(std::string& out, size_t n) {
        if (pos_ + n > s_.size()) return false;
        out.assign(s_, pos_, n);
        pos_ += n;
        return true;
    }

private:
    const std::string& s_;
    // Starts past the eight-byte leading marker, which rollbackJournal has already checked.
    size_t pos_ = 8;
};

// A file name from a journal must be a plain name inside the folder.
bool plainFileName(const std::string& name) {
    // Rejecting both separators and NUL keeps folder / name inside the folder and stops the name
    // from being cut short.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

void writeJournal(const std::filesystem::path& folder, const std::vector<JournalEntry>& entries) {
    std::string body(kMagic, 8);
    putU32(body, static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) {
        putU32(body, static_cast<std::uint32_t>(e.fileName.size()));
        body += e.fileName;
        putU64(body, e.originalSize);
        putU32(body, static_cast<std::uint32_t>(e.regions.size()));
        for (const auto& r : e.regions) {
            putU64(body, r.offset);
            putU32(body, static_cast<std::uint32_t>(r.bytes.size()));
            body += r.bytes;
        }
    }
    // The hash covers the leading marker and every entry, and comes just before the ending marker,
    // so the reader finds it 16 bytes from the end.
    putU64(body, fnv1a(body.data(), body.size()));
    body.append(kEndMagic, 8);
    const auto path = folder / kJournalName;
    io::File f = io::File::open(path, io::OpenMode::CreateAlways);
    f.writeAt(body.data(), body.size(), 0);
    f.sync();
    f.close();
    // Syncing the folder makes the new journal's name durable as well as its bytes.
    io::syncDirectory(folder);
}

bool journalExists(const std::filesystem::path& folder) {
    return io::statPath(folder / kJournalName).inode != 0;
}

void removeJournal(const std::filesystem::path& folder) {
    io::removeFile(folder / kJournalName);
    // The removal is the commit: once it is done the unit has happened, and reporting a
    // failure now would make a clerk repeat a payment that was recorded. Making the
    // removal durable is best effort.
    try {
        io::syncDirectory(folder);
    } catch (const std::exception&) {
    }
}

bool rollbackJournal(const std::filesystem::path& folder) {
    const auto path = folder / kJournalName;
    if (!journalExists(folder)) return false;
    const std::string data = io::readWholeFile(path);
    // 28 bytes is the smallest complete journal: marker 8, count 4, hash 8, ending marker 8, with
    // no entries; a missing ending marker means the writer stopped partway.
    const bool complete = data.size() >= 8 + 4 + 16 && std::memcmp(data.data(), kMagic, 8) == 0 &&
                          std::memcmp(data.data() + data.size() - 8, kEndMagic, 8) == 0;
    if (complete) {
        // E.g. in a 28-byte journal the body is 12 bytes, the hash is bytes 12 to 19 and the
        // ending marker is bytes 20 to 27.
        const size_t bodySize = data.size() - 16;
        std::uint64_t stored = 0;
        for (int i = 0; i < 8; ++i)
            stored |= static_cast<std::uint64_t>(
                          static_cast<unsigned char>(data[bodySize + static_cast<size_t>(i)]))
                      << (8 * i);
        // A mismatch throws before any table file is touched, and the journal stays in place
        // because removeJournal is not reached.
        if (stored != fnv1a(data.data(), bodySize))
            throw FormatError("Jurnalul " + path.string() +
                              " este deteriorat; datele nu pot fi refacute automat");
        Reader rd(data);
        std::uint32_t count = 0;
        if (!rd.u32(count)) throw FormatError("Jurnal deteriorat: " + path.string());
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t nameLen = 0, regions = 0;
            std::uint64_t originalSize = 0;
            std::string name;
            if (!rd.u32(nameLen) || !rd.bytes(name, nameLen) || !rd.u64(originalSize) ||
                !rd.u32(regions))
                throw FormatError("Jurnal deteriorat: " + path.string());
            if (!plainFileName(name))
                throw FormatError("Jurnal cu nume de fisier nepermis: " + name);
            io::File f = io::File::open(folder / name, io::OpenMode::ReadWrite);
            for (std::uint32_t k = 0; k < regions; ++k) {
                std::uint64_t offset = 0;
                std::uint32_t len = 0;
                std::string bytes;
                if (!rd.u64(offset) || !rd.u32(len) || !rd.bytes(bytes, len))
                    throw FormatError("Jurnal deteriorat: " + path.string());
                // Each region puts the original bytes back at the offset they were taken from.
                f.writeAt(bytes.data(), bytes.size(), offset);
            }
            // Truncating after the writes sets each file back to its recorded length, which drops
            // anything appended past it.
            f.truncate(originalSize);
            // Each file is synced before the journal is deleted; if rollback stops partway,
            // running it again writes the same bytes.
            f.sync();
        }
    }
    // An incomplete journal was being written when its writer died: no table had changed.
    removeJournal(folder);
    // True only reports that a journal was found, whether it was replayed or just deleted.
    return true;
}

}  // namespace rarove::db
