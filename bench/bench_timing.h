// Timing of the benchmarks' cases: wall and processor time, and the figures of each case's
// iterations, kept by name for the summary the benchmark prints at the end.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace rarove::bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The process's processor time in milliseconds: on a machine shared with other work the
// wall time of a case measures the others as much as the case.
inline double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Of a case's iterations: wall times (mean, worst, best, median) and processor time per
// iteration.
struct Figures {
    double mean = 0, worst = 0, best = 0, median = 0, cpu = 0;
};

inline std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> f;
    return f;
}

// The figures of a case, or null when it did not run (filtered out).
inline const Figures* figuresOf(const std::string& name) {
    const auto it = figures().find(name);
    return it == figures().end() ? nullptr : &it->second;
}

// Wall times of the iterations, and their processor time in all when measured.
inline void note(const std::string& name, const std::vector<double>& times, double cpu = 0) {
    Figures f;
    if (!times.empty()) {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        for (double t : sorted)
            f.mean += t;
        f.mean /= static_cast<double>(sorted.size());
        f.best = sorted.front();
        f.worst = sorted.back();
        f.median = sorted[sorted.size() / 2];
        f.cpu = cpu / static_cast<double>(sorted.size());
    }
    figures()[name] = f;
}

}  // namespace rarove::bench
