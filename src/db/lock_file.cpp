// POSIX implementation of LockFile (see lock_file.h for the protocol).
#include "db/lock_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include "db/errors.h"

namespace rarove::db {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void throwIo(const std::string& what, const std::filesystem::path& path, int err) {
    throw IoError(what + " \"" + path.string() + "\": " + std::system_category().message(err));
}

// One mutex per lock path for the whole process; entries are never removed.
std::shared_ptr<std::timed_mutex> processMutex(const std::filesystem::path& path) {
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<std::timed_mutex>> all;
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    std::string key = (ec ? path : abs).lexically_normal().string();
    std::lock_guard<std::mutex> lock(guard);
    auto& m = all[key];
    if (!m) m = std::make_shared<std::timed_mutex>();
    return m;
}

std::string hostName() {
    char buf[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == 0) return "necunoscut";
    std::string h(buf);
    for (char& c : h)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
    return h;
}

bool processAlive(long pid) {
    if (pid <= 0) return true;                               // unknown: assume alive
    if (pid == static_cast<long>(::getpid())) return false;  // a leftover with our id: not us
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

enum class ByteLock { Taken, Busy, Unsupported };

// Takes an exclusive byte-range lock on the whole file without waiting. Open file
// description locks where the system has them (they belong to this descriptor, not to
// the process), classic POSIX record locks otherwise.
ByteLock tryByteLock(int fd, const std::filesystem::path& path) {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    int r;
#ifdef F_OFD_SETLK
    r = ::fcntl(fd, F_OFD_SETLK, &fl);
    if (r != 0 && errno == EINVAL) {
        fl.l_pid = 0;
        r = ::fcntl(fd, F_SETLK, &fl);
    }
#else
    r = ::fcntl(fd, F_SETLK, &fl);
#endif
    if (r == 0) return ByteLock::Taken;
    if (errno == EACCES || errno == EAGAIN) return ByteLock::Busy;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)
        return ByteLock::Unsupported;
    throwIo("Nu se poate bloca fisierul", path, errno);
}

std::string readRecord(int fd) {
    char buf[512];
    ssize_t got;
    do {
        got = ::pread(fd, buf, sizeof buf - 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return {};
    std::string s(buf, static_cast<size_t>(got));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

struct Record {
    std::string host;
    long pid = 0;
};

Record parseRecord(const std::string& line) {
    Record r;
    std::istringstream in(line);
    std::string pid;
    in >> r.host >> pid;
    try {
        r.pid = pid.empty() ? 0 : std::stol(pid);
    } catch (...) {
        r.pid = 0;
    }
    return r;
}

bool sameFile(int fd, const std::filesystem::path& path) {
    struct stat a, b;
    if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::mutex& userGuard() {
    static std::mutex m;
    return m;
}

std::string& programUser() {
    static std::string user;
    return user;
}

// The operating system's account name of this process, blanks made '_'.
std::string accountName() {
    std::string name;
    if (const struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) name = pw->pw_name;
    if (name.empty())
        if (const char* env = std::getenv("USER")) name = env;
    return name;
}

}  // namespace

void setLockHolderUser(std::string name) {
    for (char& c : name)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    std::lock_guard<std::mutex> lock(userGuard());
    programUser() = std::move(name);
}

std::string lockHolderUser() {
    {
        std::lock_guard<std::mutex> lock(userGuard());
        if (!programUser().empty()) return programUser();
    }
    return accountName();
}

LockFile::LockFile(std::filesystem::path path) : path_(std::move(path)) {}

LockFile::~LockFile() {
    release();
}

std::string LockFile::ownRecord() {
    std::time_t now = std::time(nullptr);
    std::tm tm = {};
    ::localtime_r(&now, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    std::string record = hostName() + " " + std::to_string(::getpid()) + " " + when;
    if (const std::string user = lockHolderUser(); !user.empty()) record += " " + user;
    return record;
}

bool LockFile::acquire(std::chrono::milliseconds wait, std::chrono::milliseconds staleAfter) {
    if (held()) return true;
    const auto deadline = Clock::now() + wait;
    // A brand-new lock file is empty for a moment: never judge one abandoned at once.
    staleAfter = std::max<std::chrono::milliseconds>(staleAfter, std::chrono::milliseconds(100));
    holder_.clear();

    auto mutex = processMutex(path_);
    if (!mutex->try_lock_until(deadline)) {
        holder_ = ownRecord();  // another thread of this process holds it
        return false;
    }
    std::unique_lock<std::timed_mutex> inProcess(*mutex, std::adopt_lock);

    const std::string ownHost = hostName();
    thread_local std::minstd_rand jitter{
        static_cast<unsigned>(std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
                              static_cast<unsigned>(::getpid()))};
    auto pause = std::chrono::microseconds(500);
    auto sleepABit = [&] {
        auto extra = std::chrono::microseconds(jitter() % (pause.count() + 1));
        std::this_thread::sleep_for(pause + extra);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(25));
    };

    // What this waiter has seen of an abandoned-looking lock file: which file, which
    // holder line, since when.
    struct {
        dev_t dev = 0;
        ino_t ino = 0;
        std::string record;
        Clock::time_point since;
        bool valid = false;
    } watched;

    // After a release seen or a lock file broken, one more attempt even past the deadline.
    bool retryNow = true;
    for (;;) {
        if (!retryNow && Clock::now() >= deadline) return false;
        retryNow = false;

        // 1. Try to create the lock file.
        int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            (void)::fchmod(fd, 0666);
            // A waiter may be inspecting the brand-new file for a moment.
            ByteLock bl;
            while ((bl = tryByteLock(fd, path_)) == ByteLock::Busy) {
                if (Clock::now() >= deadline) {
                    if (sameFile(fd, path_)) ::unlink(path_.c_str());
                    ::close(fd);
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // A waiter that judged the file abandoned before we locked it may have
            // deleted it: then it is not the lock file any more.
            if (!sameFile(fd, path_)) {
                ::close(fd);
                continue;
            }
            std::string line = ownRecord() + "\r\n";
            ssize_t put = ::pwrite(fd, line.data(), line.size(), 0);
            if (put != static_cast<ssize_t>(line.size())) {
                int err = put < 0 ? errno : EIO;
                if (sameFile(fd, path_)) ::unlink(path_.c_str());
                ::close(fd);
                throwIo("Eroare la scrierea fisierului", path_, err);
            }
            fd_ = fd;
            inProcess.release();
            inProcess_ = mutex;
            return true;
        }
        if (errno != EEXIST) throwIo("Nu se poate crea fisierul", path_, errno);

        // 2. It exists: is its holder alive?
        fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) {  // just released
                retryNow = true;
                continue;
            }
            throwIo("Nu se poate deschide fisierul", path_, errno);
        }
        ByteLock bl = tryByteLock(fd, path_);
        if (bl == ByteLock::Busy) {  // the holder is alive and working
            std::string rec = readRecord(fd);
            if (!rec.empty()) holder_ = rec;
            ::close(fd);
            watched.valid = false;
            sleepABit();
            continue;
        }
        // The byte-range lock is ours (or unsupported): the holder may be gone.
        struct stat st;
        if (!sameFile(fd, path_) || ::fstat(fd, &st) != 0) {
            ::close(fd);  // replaced or deleted meanwhile
            continue;
        }
        std::string rec = readRecord(fd);
        if (!rec.empty()) holder_ = rec;
        auto now = Clock::now();
        bool stale = false;
        if (watched.valid && watched.dev == st.st_dev && watched.ino == st.st_ino &&
            watched.record == rec) {
            stale = now - watched.since >= staleAfter;
        } else {
            watched = {st.st_dev, st.st_ino, rec, now, true};
        }
        Record r = parseRecord(rec);
        if (!rec.empty() && r.host == ownHost && r.pid > 0 && !processAlive(r.pid)) stale = true;
        // Nobody holds an empty file's byte-range lock: its creator died before writing
        // its line (a live creator locks first, and re-checks the file after locking).
        // Where byte-range locks do not work, only the stale age can tell.
        if (rec.empty() && bl == ByteLock::Taken) stale = true;
        if (stale) {
            if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
                int err = errno;
                ::close(fd);
                throwIo("Nu se poate sterge fisierul", path_, err);
            }
            ::close(fd);
            watched.valid = false;
            retryNow = true;
            continue;
        }
        ::close(fd);
        sleepABit();
    }
}

void LockFile::release() {
    if (fd_ < 0) return;
    // Delete only our own file (a waiter that judged us abandoned may have replaced it).
    if (sameFile(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);  // drops the byte-range lock
    fd_ = -1;
    if (inProcess_) {
        inProcess_->unlock();
        inProcess_.reset();
    }
}

}  // namespace rarove::db
