/*
 * Keeps the user accounts in a flat file of fixed-size records and checks logins against it. Texts
 * are stored as code page 1250 bytes behind a length byte and converted to and from UTF-8 at the
 * edges. A password field holds either clear text or an Argon2id hash with its salt, told apart by
 * the field's first byte. readAccounts parses the records; writeAccounts hashes every clear-text
 * password and replaces the whole file. login and updateOwnAccount both read, match by name and
 * password, then write. A login with no accounts file first creates an ADMIN account, and any
 * successful login rewrites the file while clear-text passwords remain.
 */
#include "app/accounts.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "db/lock_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rarove::app {

namespace fs = std::filesystem;

namespace {

// ---- libsodium --------------------------------------------------------------------------

void ensureSodium() {
    // The function-local static runs sodium_init once, on first use, whichever caller comes first;
    // a failed init makes every later call throw too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw AccountsError("Biblioteca criptografica nu poate fi initializata.");
}

// Parameters of the hashed form marked kHashedPasswordMarker. They are part of the stored
// format: a change of parameters needs a new marker, never a change of these.
constexpr std::size_t kSaltBytes = 16;
// Byte 0 of the field is the marker, bytes 1 to 16 the salt and bytes 17 to 32 the hash, which the
// static_assert on kAccountFieldSize checks. crypto_verify_16 in matches relies on the hash being
// 16 bytes.
constexpr std::size_t kHashBytes = 16;
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 64u * 1024u * 1024u;
static_assert(1 + kSaltBytes + kHashBytes == kAccountFieldSize);
static_assert(kSaltBytes == crypto_pwhash_argon2id_SALTBYTES);
static_assert(kHashBytes >= crypto_pwhash_argon2id_BYTES_MIN);
// Byte 0 of a password field is a text length when clear text, so the marker must be above any
// length for the two forms to be told apart.
static_assert(kHashedPasswordMarker > kAccountTextChars);

// Derives the same 16 bytes for the same password and salt, which is how matches checks a typed
// password against a stored hash. crypto_pwhash fails when the 64 MiB it needs cannot be had,
// reported as too little memory.
std::array<unsigned char, kHashBytes> hashPassword(const std::string& cp1250,
                                                   const unsigned char* salt) {
    ensureSodium();
    std::array<unsigned char, kHashBytes> out{};
    if (crypto_pwhash(out.data(), out.size(), cp1250.data(), cp1250.size(), salt, kOpsLimit,
                      kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw AccountsError("Memorie insuficienta pentru verificarea parolei.");
    }
    return out;
}

// ---- code page 1250 ---------------------------------------------------------------------

// Unicode code points of the bytes 0x80 to 0xFF. The five bytes the code page leaves
// undefined map to the control characters of the same value, so every file reads and
// writes back unchanged.
constexpr char32_t kCp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Three bytes at most are enough here, since every value passed comes from the byte range below
// 0x80 or from kCp1250High. Worked case: 0x0103 is below 0x800, giving 0xC0|4 = 0xC4 and then
// 0x80|3 = 0x83.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One CP1250 byte always yields one character. Bytes below 0x80 pass through as ASCII and the rest
// are looked up at b - 0x80, so this never fails.
std::string cp1250ToUtf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, b < 0x80 ? char32_t{b} : kCp1250High[b - 0x80]);
    }
    return out;
}

// Decodes one UTF-8 character at text[i], advancing i; false for a malformed sequence.
bool nextCodePoint(std::string_view text, std::size_t& i, char32_t& c) {
    // The lead byte gives the count of continuation bytes: 110xxxxx has one, 1110xxxx two,
    // 11110xxx three. A stray continuation byte or 11111xxx is refused.
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (b >= 0x80) {
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
        } else {
            return false;
        }
    }
    // Refuses a sequence cut off by the end of the text. For a single byte, extra is 0 and size -
    // i is at least 1 because the caller keeps i below the size.
    if (text.size() - i <= extra) return false;
    // Keeps the lead byte's payload bits, using mask 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes. For C4 83 this gives 0xC4 & 0x1F = 4, then (4 << 6) | 3 = 0x103.
    c = extra == 0 ? b : (b & (0x7Fu >> (extra + 1)));
    for (std::size_t k = 1; k <= extra; ++k) {
        auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont & 0xC0) != 0x80) return false;
        c = (c << 6) | (cont & 0x3Fu);
    }
    // The caller's index moves only on success. On failure the caller gives up on the whole text,
    // so a stale index is never reused.
    i += 1 + extra;
    return true;
}

// The code page 1250 bytes of a UTF-8 text; none when a character has no such byte.
// Romanian letters with a comma below are stored as their cedilla forms.
std::optional<std::string> utf8ToCp1250(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!nextCodePoint(text, i, c)) return std::nullopt;
        switch (c) {
            case 0x0218:
                c = 0x015E;
                break;
            case 0x0219:
                c = 0x015F;
                break;
            case 0x021A:
                c = 0x0162;
                break;
            case 0x021B:
                c = 0x0163;
                break;
            default:
                break;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const auto* end = std::end(kCp1250High);
        // A linear search over the 128-entry table. The matching byte is 0x80 plus the entry's
        // index, the inverse of the lookup in cp1250ToUtf8.
        const auto* hit = std::find(std::begin(kCp1250High), end, c);
        // Any character outside ASCII and the table, including one beyond three UTF-8 bytes, makes
        // the whole text unencodable rather than dropping that character.
        if (hit == end) return std::nullopt;
        out += static_cast<char>(0x80 + (hit - std::begin(kCp1250High)));
    }
    return out;
}

// ---- texts ------------------------------------------------------------------------------

// At most `chars` characters of a UTF-8 text.
std::string cutChars(std::string_view text, std::size_t chars) {
    // Counts characters by their non-continuation bytes and cuts just before the lead byte of
    // character number chars + 1, so a multi-byte character is never split. With "ăbc" (C4 83 62
    // 63) and chars = 2, the cut falls at byte 3 and leaves "ăb".
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == chars) return std::string(text.substr(0, i));
            ++count;
        }
    }
    return std::string(text);
}

// Trims blanks and control characters at both ends and makes every run of spaces one space.
std::string tidyName(std::string_view text) {
    // The cast keeps UTF-8 bytes from 0x80 up, which are negative as plain char, from counting as
    // blanks. Only ASCII space and control bytes are trimmed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::string out;
    for (char c : text) {
        // Only runs of the space character collapse; a tab or other control byte inside the name
        // is kept. For example, "  Ion   Pop\t" becomes "Ion Pop".
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// The code page 1250 bytes of a text field's value; throws for a value the field cannot hold.
std::string encodeText(std::string_view text, std::string_view what) {
    auto bytes = utf8ToCp1250(text);
    if (!bytes) {
        throw AccountsError(std::string(what) +
                            " contine caractere care nu pot fi memorate: " + std::string(text));
    }
    // The length is checked on the converted bytes. Code page 1250 has one byte per character, so
    // this is also the character limit, and putText can rely on the text fitting its field.
    if (bytes->size() > kAccountTextChars) {
        throw AccountsError(std::string(what) +
                            " are mai mult de 32 de caractere: " + std::string(text));
    }
    return *bytes;
}

using Record = std::array<unsigned char, kAccountRecordSize>;

void putText(Record& rec, std::size_t offset, const std::string& bytes) {
    // A text field is a length byte followed by the bytes. Bytes past the length stay zero because
    // callers start from a zero-initialised Record.
    rec[offset] = static_cast<unsigned char>(bytes.size());
    std::memcpy(rec.data() + offset + 1, bytes.data(), bytes.size());
}

std::string getText(const Record& rec, std::size_t offset) {
    // Clamps the length byte so a damaged record can never make the read run past the text field
    // into the next one.
    std::size_t n = std::min<std::size_t>(rec[offset], kAccountTextChars);
    return cp1250ToUtf8(
        std::string_view(reinterpret_cast<const char*>(rec.data() + offset + 1), n));
}

// ---- file -------------------------------------------------------------------------------

[[noreturn]] void throwIo(const std::string& what, const fs::path& path, int err) {
    // Turns an errno value into its generic system message appended to the path; the Romanian
    // prefix names the operation.
    throw db::IoError(what + " " + path.string() + ": " + std::generic_category().message(err));
}

#ifndef _WIN32
void writeAll(int fd, const std::string& bytes, const fs::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may store fewer bytes than asked, so the loop continues from the offset reached. A
        // call interrupted by a signal is retried instead of being reported as a failure.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwIo("Nu pot scrie fisierul", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}
#endif

// Replaces `target` with `bytes`: a temporary file in the same folder, synced, renamed
// over the target, then the folder synced, so the target is always either old or new.
void replaceFileAtomically(const fs::path& target, const std::string& bytes) {
    const fs::path folder = target.parent_path();
    // Needed before randombytes_random picks the temporary file's suffix.
    ensureSodium();
#ifndef _WIN32
    fs::path tmp;
    int fd = -1;
    // O_EXCL makes creation fail if the name already exists, so another file is never reused or
    // truncated. A clash picks a new random suffix, up to 102 opens in all; any other error throws
    // at once.
    for (int attempt = 0; fd < 0; ++attempt) {
        tmp = folder /
              ("." + target.filename().string() + ".tmp-" + std::to_string(randombytes_random()));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) {
            throwIo("Nu pot crea fisierul", tmp, errno);
        }
    }
    try {
        struct stat st {};
        // Gives the new file the target's permission bits so the replacement keeps them. With no
        // existing target, it keeps 0666 as reduced by the umask.
        if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
        writeAll(fd, bytes, tmp);
        // The data is synced before the rename, so the name can only ever point at fully written
        // contents.
        if (::fsync(fd) != 0) throwIo("Nu pot scrie fisierul", tmp, errno);
        int rc = ::close(fd);
        fd = -1;
        if (rc != 0) throwIo("Nu pot scrie fisierul", tmp, errno);
        if (::rename(tmp.c_str(), target.c_str()) != 0) {
            throwIo("Nu pot inlocui fisierul", target, errno);
        }
    } catch (...) {
        // On any failure the temporary file is closed if still open and unlinked, then the error
        // is rethrown, so no temporary is left behind.
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    // Syncing the folder makes the rename itself durable. Failure to open or sync the folder is
    // not reported, since the new contents are already in place.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#else
    fs::path tmp = folder / ("." + target.filename().string() + ".tmp-" +
                             std::to_string(randombytes_random()));
    {
        // This branch has no explicit sync. A write or flush failure removes the temporary file
        // before throwing.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throwIo("Nu pot scrie fisierul", tmp, EIO);
        }
    }
    std::error_code ec;
    // fs::rename replaces an existing target here; on failure the temporary file is removed and
    // the error code is reported.
    fs::rename(tmp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throwIo("Nu pot inlocui fisierul", target, ec.value());
    }
#endif
}

}  // namespace

// ---- roles ------------------------------------------------------------------------------

std::string_view roleName(Role role) {
    // These names are also what roleFromName accepts back, so changing a spelling changes which
    // names parse.
    switch (role) {
        case Role::Admin:
            return "ADMIN";
        case Role::OperatorDeRol:
            return "OPERATOR DE ROL";
        case Role::Casier:
            return "CASIER";
        case Role::Necunoscut:
            break;
    }
    return "NECUNOSCUT";
}

std::optional<Role> roleFromName(std::string_view name) {
    // Only an exact, case-sensitive match is accepted. "NECUNOSCUT" gives Role::Necunoscut, and
    // any other text gives no role at all.
    for (Role r : {Role::Admin, Role::OperatorDeRol, Role::Casier, Role::Necunoscut}) {
        if (roleName(r) == name) return r;
    }
    return std::nullopt;
}

Role roleFromCode(std::uint8_t code) {
    // A stored role byte above 3 reads as Necunoscut. An account with that role can match a
    // password, but isLoggedIn is false for it.
    return code <= 3 ? static_cast<Role>(code) : Role::Necunoscut;
}

bool isLoggedIn(Role role) {
    return role != Role::Necunoscut;
}
bool canAdminister(Role role) {
    return role == Role::Admin;
}
bool canImportAgriculturalRegister(Role role) {
    return role == Role::Admin;
}
bool canVerifyDatabase(Role role) {
    return role == Role::Admin;
}
bool canRestoreBackup(Role role) {
    return role == Role::Admin;
}
bool canImportPreviousYear(Role role) {
    return role == Role::Admin;
}
bool canChangeCashRegisterEntries(Role role) {
    // Operators of roles share with the administrator the right to change cash register entries,
    // while a cashier is limited by seesOnlyOwnCashRegisterEntries.
    return role == Role::Admin || role == Role::OperatorDeRol;
}
bool seesOnlyOwnCashRegisterEntries(Role role) {
    return role == Role::Casier;
}

// ---- stored password --------------------------------------------------------------------

StoredPassword::StoredPassword() = default;

StoredPassword StoredPassword::fromClearText(std::string_view text) {
    StoredPassword p;
    p.kind_ = Kind::ClearText;
    // Converts and checks now, so a password that cannot be stored throws here rather than when
    // the file is written.
    p.clear_ = encodeText(text, "Parola");
    return p;
}

StoredPassword StoredPassword::fromField(const Field& field) {
    StoredPassword p;
    // A first byte no greater than the text limit is a clear-text length, kept as raw CP1250 bytes
    // for matching. A byte above the limit is either the hash marker or unknown, and the whole
    // field is kept as read.
    if (field[0] <= kAccountTextChars) {
        p.kind_ = Kind::ClearText;
        p.clear_.assign(reinterpret_cast<const char*>(field.data() + 1), field[0]);
    } else {
        // An Unknown field never matches any password, but hashed() and field() pass it through,
        // so writeAccounts stores it back unchanged.
        p.kind_ = field[0] == kHashedPasswordMarker ? Kind::Hashed : Kind::Unknown;
        p.field_ = field;
    }
    return p;
}

bool StoredPassword::matches(std::string_view typed) const {
    // The typed UTF-8 text is converted first, so both forms are compared as code page 1250 bytes.
    // Text with no such bytes can never match.
    auto bytes = utf8ToCp1250(typed);
    if (!bytes) return false;
    switch (kind_) {
        case Kind::ClearText:
            return *bytes == clear_;
        case Kind::Hashed: {
            // Too long a text cannot be a stored password, since fromClearText refuses it; this
            // skips the costly hash for it.
            if (bytes->size() > kAccountTextChars) return false;
            auto h = hashPassword(*bytes, field_.data() + 1);
            // Recomputes the hash with the stored salt at bytes 1 to 16 and compares it with bytes
            // 17 to 32 in constant time.
            return crypto_verify_16(h.data(), field_.data() + 1 + kSaltBytes) == 0;
        }
        case Kind::Unknown:
            break;
    }
    return false;
}

StoredPassword StoredPassword::hashed() const {
    // Hashed and Unknown fields come back unchanged, so saving an account never rehashes or alters
    // a password that is already stored.
    if (kind_ != Kind::ClearText) return *this;
    ensureSodium();
    StoredPassword p;
    p.kind_ = Kind::Hashed;
    p.field_[0] = kHashedPasswordMarker;
    // Each call draws a fresh random salt, so hashing the same password twice gives different
    // fields that both match it.
    randombytes_buf(p.field_.data() + 1, kSaltBytes);
    auto h = hashPassword(clear_, p.field_.data() + 1);
    std::copy(h.begin(), h.end(), p.field_.begin() + 1 + kSaltBytes);
    return p;
}

StoredPassword::Field StoredPassword::field() const {
    // writeAccounts always calls hashed() before field(), so reaching this throw means a caller
    // skipped that step.
    if (kind_ == Kind::ClearText) {
        throw std::logic_error("a clear-text password must be hashed before it is stored");
    }
    return field_;
}

// ---- accounts file ----------------------------------------------------------------------

std::optional<fs::path> findAccountsFile(const fs::path& dataFolder) {
    std::error_code ec;
    fs::path exact = dataFolder / kAccountsFileName;
    // The exact name is tried first. The folder scan after it compares names case-insensitively,
    // for ASCII letters only.
    if (fs::is_regular_file(exact, ec)) return exact;
    auto lower = [](std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return s;
    };
    // Errors are kept in ec, not thrown. An unreadable folder or an iteration error ends the
    // search and gives no file.
    for (fs::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == kAccountsFileName && it->is_regular_file(ec)) {
            return it->path();
        }
    }
    return std::nullopt;
}

std::vector<Account> readAccounts(const fs::path& dataFolder) {
    auto path = findAccountsFile(dataFolder);
    // A missing file is not an error: the caller gets no accounts, and login treats that case as a
    // first run.
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    if (!in) throwIo("Nu pot citi fisierul", *path, errno ? errno : EIO);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throwIo("Nu pot citi fisierul", *path, EIO);
    // A partial record means damage, so the file is refused outright rather than read up to its
    // last whole record.
    if (bytes.size() % kAccountRecordSize != 0) {
        throw AccountsError("Fisierul " + path->string() +
                            " este deteriorat: lungimea nu este un multiplu de 100 de octeti.");
    }
    std::vector<Account> accounts;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kAccountRecordSize) {
        Record rec{};
        std::memcpy(rec.data(), bytes.data() + pos, kAccountRecordSize);
        StoredPassword::Field pw{};
        std::copy_n(rec.begin() + kPasswordOffset, kAccountFieldSize, pw.begin());
        // Each record is split at fixed offsets: name, password field, role byte and identity
        // document. Both texts go through getText's clamp and conversion.
        accounts.push_back(Account{getText(rec, kNameOffset), StoredPassword::fromField(pw),
                                   roleFromCode(rec[kRoleOffset]),
                                   getText(rec, kIdentityDocumentOffset)});
    }
    return accounts;
}

void writeAccounts(const fs::path& dataFolder, std::vector<Account> accounts) {
    std::string bytes;
    // The whole file is built in memory first, so a name or document that cannot be encoded throws
    // before the file on disk is touched.
    bytes.reserve(accounts.size() * kAccountRecordSize);
    for (auto& a : accounts) {
        Record rec{};
        putText(rec, kNameOffset, encodeText(a.name, "Numele"));
        putText(rec, kIdentityDocumentOffset, encodeText(a.identityDocument, "Legitimatia"));
        // Clear-text passwords are hashed with a fresh salt here. Hashed and unknown fields are
        // copied as they were read.
        auto pw = a.password.hashed().field();
        std::copy(pw.begin(), pw.end(), rec.begin() + kPasswordOffset);
        rec[kRoleOffset] = static_cast<unsigned char>(a.role);
        bytes.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    }
    // Writes back under the name the file already has, whatever its letter case, and falls back to
    // the standard name for a new file.
    auto target = findAccountsFile(dataFolder).value_or(dataFolder / kAccountsFileName);
    replaceFileAtomically(target, bytes);
}

// ---- login ------------------------------------------------------------------------------

LoginResult login(const fs::path& dataFolder, std::string_view typedName,
                  std::string_view typedPassword, std::string_view firstRunPassword) {
    LoginResult result;
    result.tidiedName = tidyName(typedName);
    // Name and password are cut to the field limit in characters, the same limit a stored text
    // has, before being compared.
    CurrentUser user{cutChars(result.tidiedName, kAccountTextChars),
                     cutChars(typedPassword, kAccountTextChars),
                     Role::Necunoscut,
                     {}};

    // With no accounts file, a single ADMIN account with the first-run password is created. The
    // typed name and password are then replaced by that account's, so this login succeeds whatever
    // was typed.
    if (!findAccountsFile(dataFolder)) {
        Account admin{"ADMIN", StoredPassword::fromClearText(firstRunPassword), Role::Admin, {}};
        writeAccounts(dataFolder, {admin});
        result.firstRun = true;
        user = CurrentUser{admin.name, std::string(firstRunPassword), admin.role, {}};
    }

    auto accounts = readAccounts(dataFolder);
    // The loop does not stop at the first match. If several accounts match the name and password,
    // the last one gives the role and identity document.
    for (const auto& a : accounts) {
        if (a.name == user.name && a.password.matches(user.password)) {
            user.role = a.role;
            user.identityDocument = a.identityDocument;
        }
    }
    result.ok = user.loggedIn();

    // Any successful login, by any user, rewrites the file while any account still has a
    // clear-text password, which hashes them all. A failure there does not undo the login; it is
    // only reported in upgradeError.
    if (result.ok && std::any_of(accounts.begin(), accounts.end(),
                                 [](const Account& a) { return a.password.isClearText(); })) {
        try {
            writeAccounts(dataFolder, std::move(accounts));
        } catch (const std::exception& e) {
            result.upgradeError = e.what();
        }
    }
    // From now on the locks this process takes name the user to other workstations.
    if (result.ok) db::setLockHolderUser(user.name);
    result.user = std::move(user);
    return result;
}

std::string firstRunMessage(std::string_view firstRunPassword) {
    return "Aceasta este prima pornire a programului.\n"
           "Intrati cu numele ADMIN si parola " +
           std::string(firstRunPassword) +
           ".\n"
           "Puteti modifica parola de la Utilitare > Contul meu";
}

// ---- own account ------------------------------------------------------------------------

std::optional<std::string_view> checkNewPassword(std::string_view password,
                                                 std::string_view repeated) {
    // An empty password is refused even when repeated identically.
    if (password.empty() || password != repeated) return kPasswordMismatchComplaint;
    return std::nullopt;
}

bool updateOwnAccount(const fs::path& dataFolder, CurrentUser& user, std::string_view newPassword,
                      std::string_view newIdentityDocument) {
    // Building the account converts the new password first, so one that cannot be stored throws
    // before the file is read.
    Account updated{user.name, StoredPassword::fromClearText(newPassword), user.role,
                    std::string(newIdentityDocument)};
    encodeText(updated.identityDocument, "Legitimatia");  // refuse before searching

    auto accounts = readAccounts(dataFolder);
    // The account is found by the current name and password held in memory. If the password was
    // changed elsewhere meanwhile, nothing matches and false is returned without writing.
    auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) {
        return a.name == user.name && a.password.matches(user.password);
    });
    if (it == accounts.end()) return false;
    *it = std::move(updated);
    writeAccounts(dataFolder, std::move(accounts));
    // The in-memory user gets the new password only after the file is written, so a later matches
    // check against the file still succeeds.
    user.password = std::string(newPassword);
    user.identityDocument = std::string(newIdentityDocument);
    return true;
}

}  // namespace rarove::app
