/*
 * Reads INI text into a list of lines, each holding its raw text with its kind, trimmed name and
 * value, so lines nobody changes are written back byte for byte. load reads the whole file with
 * POSIX calls and passes the text to parse. get, set, remove, sections and keys find headers and
 * entries by case-insensitive name and always take the first match. save serialises with text()
 * and hands the bytes to replaceFile, which writes a uniquely named temporary file, syncs it,
 * renames it over the target and syncs the folder.
 */
#include "db/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "db/errors.h"

namespace rarove::db {

namespace {

// Only spaces and tabs count as blanks, so a stray CR or form feed stays part of a name or value.
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Returns a view into the same text, valid only while that text lives; an empty or all-blank input
// gives an empty view.
std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// Only A to Z are folded; every other byte, including bytes above 127, is compared unchanged.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool hasAny(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

// The explicit length of three puts the NUL byte into the set; a plain literal would end before
// it.
const std::string_view kLineBreaks("\r\n\0", 3);

// A ']' inside a name would cut the header short when reread, because parse ends the name at the
// first ']'.
void checkSection(std::string_view section) {
    if (section.empty() || hasAny(section, kLineBreaks) || hasAny(section, "]"))
        throw ValueError("Numele de sectiune \"" + std::string(section) +
                         "\" nu poate fi scris intr-un fisier INI.");
}

// When reread, a key containing '=' would split in the wrong place, and a key starting with '[' or
// ';' would read back as a header or a comment.
void checkKey(std::string_view key) {
    if (key.empty() || hasAny(key, kLineBreaks) || hasAny(key, "=") || key.front() == '[' ||
        key.front() == ';')
        throw ValueError("Numele de cheie \"" + std::string(key) +
                         "\" nu poate fi scris intr-un fisier INI.");
}

// '=' and ';' are allowed in values, because parse splits only at the first '=' and treats ';'
// specially only at the start of a line.
void checkValue(std::string_view key, std::string_view value) {
    if (hasAny(value, kLineBreaks))
        throw ValueError("Valoarea cheii " + std::string(key) +
                         " contine un sfarsit de rand si nu poate fi scrisa intr-un fisier INI.");
}

// ---- Operating-system part (POSIX): whole-file read and atomic replace. ----

[[noreturn]] void throwIo(const std::string& what, const std::filesystem::path& path, int err) {
    throw IoError(what + " \"" + path.string() + "\": " + std::system_category().message(err));
}

// Returns false when the file does not exist.
bool readWholeFile(const std::filesystem::path& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file is reported as false; any other open failure, such as a permission
        // error, throws.
        if (errno == ENOENT) return false;
        throwIo("Nu se poate deschide fisierul", path, errno);
    }
    out.clear();
    char buf[16384];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            // A read interrupted by a signal is retried instead of being reported as an error.
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throwIo("Eroare la citirea fisierului", path, err);
        }
        if (got == 0) break;
        out.append(buf, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            throwIo("Eroare la scrierea fisierului", path, errno);
        }
        // write may take fewer bytes than it was given, so the loop goes on with the remainder
        // until all of it is written.
        bytes.remove_prefix(static_cast<size_t>(put));
    }
}

void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throwIo("Nu se poate deschide folderul", folder, errno);
    // Some file systems (network shares among them) cannot sync a folder: not an error.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
        int err = errno;
        ::close(fd);
        throwIo("Eroare la sincronizarea folderului", folder, err);
    }
    ::close(fd);
}

void replaceFile(const std::filesystem::path& path, std::string_view bytes) {
    // The process id keeps concurrent processes apart, and this counter keeps threads and repeated
    // saves apart, so O_EXCL never meets another save's temporary; e.g. the third save of "a.ini"
    // in process 812 uses "a.ini.tmp812-2".
    static std::atomic<unsigned> serial{0};
    std::filesystem::path folder = path.parent_path();
    // A bare file name has an empty parent; "." puts the temporary and the folder sync in the
    // current directory.
    if (folder.empty()) folder = ".";
    std::filesystem::path tmp =
        folder / (path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                  std::to_string(serial++));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throwIo("Nu se poate crea fisierul", tmp, errno);
    try {
        struct stat st;
        // The temporary copies the permission bits of the file it replaces; with no existing file
        // it keeps the creation mode less the umask.
        if (::stat(path.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
        writeAll(fd, bytes, tmp);
        if (::fsync(fd) != 0) throwIo("Eroare la sincronizarea fisierului", tmp, errno);
        int fdClosed = fd;
        // The descriptor is marked closed before close runs, so a failing close does not make the
        // catch block close it a second time.
        fd = -1;
        if (::close(fdClosed) != 0) throwIo("Eroare la inchiderea fisierului", tmp, errno);
        // Creating the temporary beside the target keeps rename within one folder, where it
        // replaces the target in one step.
        if (::rename(tmp.c_str(), path.c_str()) != 0)
            throwIo("Nu se poate inlocui fisierul", path, errno);
    } catch (...) {
        // On any failure the temporary is removed and the error rethrown, leaving the original
        // file untouched.
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    // This runs outside the try, so a failure here throws after the file has already been
    // replaced.
    syncFolder(folder);
}

}  // namespace

// ---- IniFile ----

IniFile IniFile::load(const std::filesystem::path& path) {
    std::string text;
    // A missing file gives an INI with no lines and no mark, whose text() is empty.
    if (!readWholeFile(path, text)) return {};
    return parse(text);
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // The mark is recognised only at the very start; the flag makes text() write it back.
    if (text.substr(0, kBom.size()) == kBom) {
        ini.bom_ = true;
        text.remove_prefix(kBom.size());
    }
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // With no '\n' left, the rest of the text is the last line; a final '\n' ends the loop
        // without an extra empty line, e.g. "a\r\nb\n" gives the lines "a" and "b".
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Removing one CR before the LF is what lets LF and CR LF line ends both be read.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        Line line;
        line.raw = std::string(raw);
        std::string_view t = trim(raw);
        // E.g. "  [ Server ] ; x" finds ']' at index 9 of the trimmed text and names the section
        // "Server", ignoring what follows; "[]" or "[abc" stays Kind::Other and is kept only as
        // raw text.
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            std::string_view name =
                close == std::string_view::npos ? std::string_view{} : trim(t.substr(1, close - 1));
            if (!name.empty()) {
                line.kind = Kind::Section;
                line.name = std::string(name);
            }
        } else if (!t.empty() && t.front() != ';') {
            // The split is at the first '=', so "a = b=c" gives key "a" and value "b=c"; "note" or
            // "=5" stays Kind::Other.
            size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                std::string_view key = trim(t.substr(0, eq));
                if (!key.empty()) {
                    line.kind = Kind::Entry;
                    line.name = std::string(key);
                    line.value = std::string(trim(t.substr(eq + 1)));
                }
            }
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

std::string IniFile::text() const {
    std::string out;
    if (bom_) out += kBom;
    for (const Line& l : lines_) {
        out += l.raw;
        // Every line, the last included, ends with CR LF, so a file read without a final line end
        // gains one when written.
        out += "\r\n";
    }
    return out;
}

size_t IniFile::findSection(std::string_view section) const {
    section = trim(section);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, section)) return i;
    return std::string::npos;
}

size_t IniFile::sectionEnd(size_t s) const {
    size_t i = s + 1;
    // Comments and unknown lines before the next header count as part of this section; for the
    // last section the end is lines_.size().
    while (i < lines_.size() && lines_[i].kind != Kind::Section)
        ++i;
    return i;
}

size_t IniFile::findEntry(size_t s, std::string_view key) const {
    key = trim(key);
    size_t end = sectionEnd(s);
    // Only lines up to the next header are searched, so a key under a later header with the same
    // name is never seen.
    for (size_t i = s + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Entry && sameName(lines_[i].name, key)) return i;
    return std::string::npos;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    size_t s = findSection(section);
    if (s == std::string::npos) return std::nullopt;
    size_t e = findEntry(s, key);
    if (e == std::string::npos) return std::nullopt;
    return lines_[e].value;
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    // Trimming comes before the checks, so a name made only of blanks becomes empty and is
    // rejected.
    section = trim(section);
    key = trim(key);
    value = trim(value);
    checkSection(section);
    checkKey(key);
    checkValue(key, value);

    Line entry;
    entry.kind = Kind::Entry;
    entry.name = std::string(key);
    entry.value = std::string(value);
    entry.raw = entry.name + "=" + entry.value;

    size_t s = findSection(section);
    if (s == std::string::npos) {
        Line header;
        header.kind = Kind::Section;
        header.name = std::string(section);
        header.raw = "[" + header.name + "]";
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(entry));
        return;
    }
    size_t e = findEntry(s, key);
    if (e != std::string::npos) {
        Line& l = lines_[e];
        // Values are compared exactly, with case; a different value rewrites the raw line as
        // name=value, keeping the key's spelling but dropping any spacing around '='.
        if (l.value == value) return;  // unchanged: keep the line exactly as it was
        l.value = std::string(value);
        l.raw = l.name + "=" + l.value;
        return;
    }
    // E.g. with the lines "[A]", "x=1", ";note", "[B]", the entry goes in at index 2, before
    // ";note"; in a section with no keys it goes right after the header.
    size_t at = s + 1;
    size_t end = sectionEnd(s);
    for (size_t i = s + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Entry) at = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

bool IniFile::remove(std::string_view section, std::string_view key) {
    size_t s = findSection(section);
    if (s == std::string::npos) return false;
    size_t e = findEntry(s, key);
    if (e == std::string::npos) return false;
    // Only the first matching line is removed, so a later duplicate key in the same section
    // becomes the one get returns.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(e));
    return true;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (l.kind != Kind::Section) continue;
        // Matching ignores case and keeps the first spelling, so "[Server]" followed later by
        // "[SERVER]" yields the single name "Server".
        bool seen = false;
        for (const auto& n : out)
            seen = seen || sameName(n, l.name);
        if (!seen) out.push_back(l.name);
    }
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    // Keys are listed only from the first header of the section, matching what get and set can
    // reach.
    size_t s = findSection(section);
    if (s == std::string::npos) return out;
    size_t end = sectionEnd(s);
    for (size_t i = s + 1; i < end; ++i) {
        if (lines_[i].kind != Kind::Entry) continue;
        bool seen = false;
        for (const auto& n : out)
            seen = seen || sameName(n, lines_[i].name);
        if (!seen) out.push_back(lines_[i].name);
    }
    return out;
}

void IniFile::save(const std::filesystem::path& path) const {
    replaceFile(path, text());
}

}  // namespace rarove::db
