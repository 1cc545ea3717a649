// Table files as other programs write them, byte by byte: dBase III, IV, 5 and 7, FoxPro and
// Visual FoxPro headers, records of binary fields, and memo files.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rarove::db::testing {

struct RawDescriptor {
    std::string name;  // the name bytes as the other program wrote them
    char type;
    int length;
    int decimals = 0;
    unsigned char flags = 0;  // Visual FoxPro: 0x01 system, 0x02 nullable, 0x04 binary
};

struct RawTable {
    unsigned char version = 0x03;
    unsigned char languageDriver = 0x00;
    std::vector<RawDescriptor> fields;
    std::vector<std::string> records;  // deletion flag and field bytes
    long count = -1;                   // header record count; -1 for the number of records
    std::string afterTerminator;       // Visual FoxPro backlink, dBase 7 properties
};

inline std::string le(std::uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
inline std::string be(std::uint64_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
inline std::string leDouble(double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return le(bits, 8);
}
inline std::string padded(std::string s, size_t n, char fill = ' ') {
    s.resize(n, fill);
    return s;
}
inline std::string rightAligned(const std::string& s, size_t n) {
    return std::string(n - s.size(), ' ') + s;
}

// dBase 7 (version 0x04 or 0x8C) gets its 68-byte header and 48-byte descriptors.
inline std::string tableBytes(const RawTable& t) {
    const bool dbase7 = (t.version & 0x07) == 0x04;
    const size_t first = dbase7 ? 68 : 32;
    const size_t step = dbase7 ? 48 : 32;
    int recordLength = 1;
    for (const auto& f : t.fields)
        recordLength += f.length;
    const size_t header = first + step * t.fields.size() + 1 + t.afterTerminator.size();
    std::string b(first, '\0');
    b[0] = static_cast<char>(t.version);
    b[1] = 124;
    b[2] = 3;
    b[3] = 31;
    const auto count = static_cast<std::uint32_t>(t.count < 0 ? t.records.size() : t.count);
    b.replace(4, 4, le(count, 4));
    b.replace(8, 2, le(header, 2));
    b.replace(10, 2, le(static_cast<std::uint64_t>(recordLength), 2));
    b[29] = static_cast<char>(t.languageDriver);
    if (dbase7) b.replace(32, 8, "DBWINUS0");
    for (const auto& f : t.fields) {
        std::string d(step, '\0');
        const size_t nameBytes = dbase7 ? 32 : 11;
        d.replace(0, std::min(f.name.size(), nameBytes), f.name.substr(0, nameBytes));
        d[dbase7 ? 32 : 11] = f.type;
        d[dbase7 ? 33 : 16] = static_cast<char>(f.length & 0xFF);
        d[dbase7 ? 34 : 17] = static_cast<char>(f.decimals);
        if (!dbase7) d[18] = static_cast<char>(f.flags);
        b += d;
    }
    b += '\x0D';
    b += t.afterTerminator;
    for (const auto& r : t.records)
        b += r;
    b += '\x1A';
    return b;
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A FoxPro memo file: blocks of blockSize bytes, each memo a type, a length and the bytes.
struct FptMemo {
    std::uint32_t type = 1;  // 0 picture, 1 text, 2 object
    std::string bytes;
    long claimedLength = -1;  // the length the block header says; -1 for the real one
};
// The block number of each memo goes to blocks.
inline std::string fptBytes(std::uint32_t blockSize, const std::vector<FptMemo>& memos,
                            std::vector<std::uint32_t>* blocks = nullptr) {
    std::string b(blockSize < 512 ? 512 : blockSize, '\0');
    b.replace(6, 2, be(blockSize, 2));
    for (const auto& m : memos) {
        b.resize((b.size() + blockSize - 1) / blockSize * blockSize, '\0');
        if (blocks) blocks->push_back(static_cast<std::uint32_t>(b.size() / blockSize));
        const auto length =
            static_cast<std::uint32_t>(m.claimedLength < 0 ? m.bytes.size() : m.claimedLength);
        b += be(m.type, 4) + be(length, 4) + m.bytes;
    }
    b.replace(0, 4, be((b.size() + blockSize - 1) / blockSize, 4));
    return b;
}

// A dBase IV/7 memo file: each memo in a block with the FF FF 08 00 header and a length
// that counts those eight bytes.
inline std::string dbt4Bytes(std::uint32_t blockSize, const std::vector<std::string>& memos,
                             std::vector<std::uint32_t>* blocks = nullptr) {
    std::string b(blockSize < 512 ? 512 : blockSize, '\0');
    b.replace(20, 2, le(blockSize, 2));
    for (const auto& m : memos) {
        b.resize((b.size() + blockSize - 1) / blockSize * blockSize, '\0');
        if (blocks) blocks->push_back(static_cast<std::uint32_t>(b.size() / blockSize));
        b += std::string("\xFF\xFF\x08\x00", 4) + le(m.size() + 8, 4) + m;
    }
    b.replace(0, 4, le((b.size() + blockSize - 1) / blockSize, 4));
    return b;
}

}  // namespace rarove::db::testing
