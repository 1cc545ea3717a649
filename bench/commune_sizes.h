// The two commune sizes the benchmarks compare and the folder they generate them in:
// RAROVE_BENCH_SMALL (default 500) and RAROVE_BENCH_LARGE (default 5000) households, under
// RAROVE_BENCH_DIR (default: the temporary folder).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rarove::bench {

inline int sizeFromEnv(const char* name, int fallback) {
    if (const char* e = std::getenv(name)) {
        const int n = std::atoi(e);
        if (n > 0) return n;
    }
    return fallback;
}
inline int smallSize() {
    return sizeFromEnv("RAROVE_BENCH_SMALL", 500);
}
inline int largeSize() {
    return sizeFromEnv("RAROVE_BENCH_LARGE", 5000);
}

// <base>/rarove-<name>-bench-<process>-<households>.
inline std::filesystem::path benchFolder(const std::string& name, int households) {
    const char* e = std::getenv("RAROVE_BENCH_DIR");
    std::filesystem::path base =
        e && *e ? std::filesystem::path(e) : std::filesystem::temp_directory_path();
    return base / ("rarove-" + name + "-bench-" + std::to_string(::getpid()) + "-" +
                   std::to_string(households));
}

}  // namespace rarove::bench
