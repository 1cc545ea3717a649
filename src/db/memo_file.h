// The memo file beside a table other programs wrote: ".dbt" of dBase III (blocks of 512
// bytes, text ending at 0x1A), ".dbt" of dBase IV and 7 (blocks with a length header) and
// ".fpt" of FoxPro (block size in the file header, big-endian type and length). Read only:
// the engine never writes a memo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "db/file_io.h"

namespace rarove::db {

class MemoFile {
public:
    enum class Format { Dbase3, Dbase4, FoxPro };

    // The memo file of a table: the same name with ".fpt" or ".dbt", in any letter case
    // (the one a FoxPro table uses first when foxPro is set). nullptr when there is none.
    // dbase3 says the table announces dBase III memos (version byte 0x83).
    static std::unique_ptr<MemoFile> openBeside(const std::filesystem::path& table, bool foxPro,
                                                bool dbase3);

    struct Memo {
        bool text = true;  // FoxPro marks pictures and objects as such
        std::string bytes;
    };
    // The memo stored from a block (block 0 is the header and holds none); nullopt when the
    // block lies beyond the end of the file or its header is damaged.
    std::optional<Memo> read(std::uint64_t block) const;

    const std::filesystem::path& path() const { return file_.path(); }
    Format format() const { return format_; }

private:
    MemoFile() = default;
    io::File file_;
    std::uint64_t size_ = 0;
    std::uint32_t blockSize_ = 512;
    Format format_ = Format::Dbase3;
};

}  // namespace rarove::db
