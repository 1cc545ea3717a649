// A fresh folder for one test, removed when the test ends.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace rarove::test {

class TempDir {
public:
    TempDir() {
        // Shared by every TempDir in the process; with the pid it also keeps names apart across
        // concurrent test processes.
        static std::atomic<int> counter{0};
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base /
                    ("rarove-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
            // create_directory returns false when the name already exists, so the loop moves on to
            // the next number.
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace rarove::test
