/*
 * Finds a table's memo file and reads single memos from it. openBeside matches the file name in
 * any letter case, picks the format from the extension it found and the table's dBase III flag,
 * and takes the block size from the file header. read turns a block number into a byte offset,
 * then decodes either a length-prefixed block (FoxPro, or dBase IV when its block marker is
 * present) or text that runs to a 0x1A byte.
 */
#include "db/memo_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace rarove::db {
namespace {

// A memo longer than this is taken for a damaged length, not read into memory.
constexpr std::uint64_t kMaxMemo = 64ull << 20;

// FoxPro block headers store type and length most significant byte first.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Both names are lower-cased, so table "TAX.DBF" finds "tax.FPT". A table path with no folder part
// searches the current directory, and a folder that cannot be listed yields nullopt.
std::optional<std::filesystem::path> findBeside(const std::filesystem::path& table,
                                                const std::string& extension) {
    const std::string want = lower(table.stem().string() + extension);
    std::error_code ec;
    auto dir = table.parent_path();
    if (dir.empty()) dir = ".";
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (lower(entry.path().filename().string()) == want && entry.is_regular_file(ec))
            return entry.path();
    return std::nullopt;
}

}  // namespace

std::unique_ptr<MemoFile> MemoFile::openBeside(const std::filesystem::path& table, bool foxPro,
                                               bool dbase3) {
    auto path = findBeside(table, foxPro ? ".fpt" : ".dbt");
    // The other extension is the fallback, so a FoxPro table that has only a ".dbt" beside it
    // still gets a memo file.
    if (!path) path = findBeside(table, foxPro ? ".dbt" : ".fpt");
    if (!path) return nullptr;
    std::unique_ptr<MemoFile> m(new MemoFile());
    try {
        m->file_ = io::File::open(*path, io::OpenMode::Read);
    } catch (const std::exception&) {
        return nullptr;
    }
    m->size_ = m->file_.size();
    // The buffer is zero-filled first, so a file shorter than 32 bytes reads as zeros: an ".fpt"
    // then gets block size 0 and a ".dbt" gets the default of 512.
    unsigned char head[32] = {};
    m->file_.readAt(head, sizeof head, 0);
    if (lower(path->extension().string()) == ".fpt") {
        m->format_ = Format::FoxPro;
        m->blockSize_ = (std::uint32_t{head[6]} << 8) | head[7];  // 0: every read fails
    } else {
        // dBase III leaves the header unused; dBase IV and 7 keep the block size at 20.
        const std::uint32_t size = std::uint32_t{head[20]} | (std::uint32_t{head[21]} << 8);
        m->format_ = dbase3 ? Format::Dbase3 : Format::Dbase4;
        // Example: bytes 20 and 21 holding 0x00 0x01 give 256 for dBase IV, and 0x00 0x02 give
        // 512; any value below 8 falls back to 512.
        m->blockSize_ = dbase3 || size < 8 ? 512 : size;
    }
    return m;
}

std::optional<MemoFile::Memo> MemoFile::read(std::uint64_t block) const {
    if (blockSize_ == 0 || block == 0) return std::nullopt;
    // Example: block 3 with 512-byte blocks starts at byte 1536.
    const std::uint64_t offset = block * blockSize_;
    if (offset >= size_) return std::nullopt;
    unsigned char head[8] = {};
    const std::size_t got = file_.readAt(head, sizeof head, offset);
    Memo memo;
    // A Dbase4 file whose block lacks the marker bytes is read as dBase III text, while a FoxPro
    // file always takes the length-header path.
    if (format_ == Format::FoxPro ||
        (got == 8 && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00)) {
        if (got < 8) return std::nullopt;
        std::uint64_t length = 0;
        if (format_ == Format::FoxPro) {
            memo.text = be32(head) == 1;
            length = be32(head + 4);
        } else {
            // dBase IV: the length counts the eight bytes of the block header.
            length = le32(head + 4);
            if (length < 8) return std::nullopt;
            length -= 8;
        }
        // Rejects lengths above kMaxMemo and memos that would run past the end of the file.
        if (length > kMaxMemo || offset + 8 + length > size_) return std::nullopt;
        memo.bytes.resize(static_cast<std::size_t>(length));
        if (file_.readAt(memo.bytes.data(), memo.bytes.size(), offset + 8) != memo.bytes.size())
            return std::nullopt;
        return memo;
    }
    // dBase III: the text runs to the first 0x1A (written twice), or to the end of the file.
    std::string chunk(512, '\0');
    // Reads 512 bytes at a time and checks the size limit after each chunk is appended. Reaching
    // the end of the file without a 0x1A returns what was gathered.
    for (std::uint64_t at = offset; at < size_;) {
        const std::size_t n = file_.readAt(chunk.data(), chunk.size(), at);
        if (n == 0) break;
        const auto end = std::find(chunk.begin(), chunk.begin() + static_cast<long>(n), '\x1A');
        memo.bytes.append(chunk.begin(), end);
        if (end != chunk.begin() + static_cast<long>(n)) return memo;
        if (memo.bytes.size() > kMaxMemo) return std::nullopt;
        at += n;
    }
    return memo;
}

}  // namespace rarove::db
