#include "db/counters.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>
#include <system_error>
#include <vector>

#include "db/errors.h"
#include "db/lock_file.h"

namespace rarove::db {

namespace {

bool sameNameIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

std::string lockedMessage(const std::string& holder) {
    std::string who;
    std::istringstream in(holder);
    std::string host, pid;
    if (in >> host >> pid) who = " (calculatorul " + host + ", procesul " + pid + ")";
    return std::string("Fisierul de contoare ") + CounterFile::kFileName +
           " este blocat de alt utilizator" + who + ". Incercati din nou.";
}

// The integer value of a counter text: optional sign, then decimal digits only.
bool parseCounter(std::string_view text, std::int64_t& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || (text.front() == '-' && text.size() == 1)) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Reads the counter's text ("1" when empty or missing) and its integer value, which
// must leave room for `count` more. Throws ValueError naming section, key and value.
std::string counterValue(const IniFile& ini, const std::filesystem::path& file,
                         std::string_view section, std::string_view key, std::int64_t count,
                         std::int64_t& value) {
    std::string text = ini.get(section, key).value_or("");
    if (text.empty()) text = "1";
    bool ok = parseCounter(text, value);
    if (!ok || value > std::numeric_limits<std::int64_t>::max() - count)
        throw ValueError("Valoarea \"" + text + "\" a contorului " + std::string(key) +
                         " din sectiunea [" + std::string(section) + "] a fisierului " +
                         file.filename().string() +
                         (ok ? " este prea mare." : " nu este un numar intreg."));
    return text;
}

}  // namespace

CounterFile::CounterFile(std::filesystem::path dataFolder) : folder_(std::move(dataFolder)) {}

std::filesystem::path CounterFile::path() const {
    std::error_code ec;
    std::vector<std::string> found;
    std::filesystem::directory_iterator it(folder_, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return folder_ / kFileName;
        throw IoError("Nu se poate citi folderul \"" + folder_.string() + "\": " + ec.message());
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (sameNameIgnoreCase(name, kFileName)) found.push_back(name);
    }
    if (ec)
        throw IoError("Nu se poate citi folderul \"" + folder_.string() + "\": " + ec.message());
    if (found.empty() || std::find(found.begin(), found.end(), kFileName) != found.end())
        return folder_ / kFileName;
    return folder_ / *std::min_element(found.begin(), found.end());
}

template <typename Fn>
auto CounterFile::locked(Fn&& fn) {
    LockFile lock(lockPath());
    if (!lock.acquire(lockWait_, staleAfter_)) throw LockedError(lockedMessage(lock.holder()));
    std::filesystem::path file = path();
    IniFile ini = IniFile::load(file);
    return fn(ini, file);  // the lock is released when `lock` goes out of scope
}

std::string CounterFile::allocate(std::string_view section, std::string_view key) {
    return locked([&](IniFile& ini, const std::filesystem::path& file) {
        std::int64_t value = 0;
        std::string text = counterValue(ini, file, section, key, 1, value);
        ini.set(section, key, std::to_string(value + 1));
        ini.save(file);
        return text;
    });
}

std::int64_t CounterFile::allocateBlock(std::string_view section, std::string_view key,
                                        std::int64_t count) {
    if (count < 1)
        throw ValueError("Numarul de valori cerute din contorul " + std::string(key) +
                         " trebuie sa fie cel putin 1.");
    return locked([&](IniFile& ini, const std::filesystem::path& file) {
        std::int64_t value = 0;
        counterValue(ini, file, section, key, count, value);
        ini.set(section, key, std::to_string(value + count));
        ini.save(file);
        return value;
    });
}

std::string CounterFile::peek(std::string_view section, std::string_view key) {
    std::string text = get(section, key).value_or("");
    return text.empty() ? "1" : text;
}

void CounterFile::set(std::string_view section, std::string_view key, std::string_view value) {
    update([&](IniFile& ini) { ini.set(section, key, value); });
}

std::optional<std::string> CounterFile::get(std::string_view section, std::string_view key) {
    return locked(
        [&](IniFile& ini, const std::filesystem::path&) { return ini.get(section, key); });
}

IniFile CounterFile::read() {
    return locked([](IniFile& ini, const std::filesystem::path&) { return std::move(ini); });
}

void CounterFile::update(const std::function<void(IniFile&)>& change) {
    locked([&](IniFile& ini, const std::filesystem::path& file) {
        std::string before = ini.text();
        change(ini);
        if (ini.text() != before) ini.save(file);
        return 0;
    });
}

}  // namespace rarove::db
