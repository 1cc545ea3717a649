// How long one unit of work may still wait for locks, all its waits together: the writer
// lock, the counter file's lock and the apply lock each take from the same allowance, so a
// unit queued behind other workstations gives up within the promised time, not within a
// multiple of it.
#pragma once

#include <algorithm>
#include <chrono>

namespace rarove::db {

class WaitBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit WaitBudget(std::chrono::milliseconds total) : left_(total) {}

    // What is left (never negative; zero still allows one attempt).
    std::chrono::milliseconds remaining() const {
        return std::max(std::chrono::milliseconds(0), left_);
    }

    // Runs wait(remaining()) and charges the time it took, also when it throws.
    template <typename Wait>
    decltype(auto) spend(Wait&& wait) {
        struct Charge {
            WaitBudget& budget;
            Clock::time_point start = Clock::now();
            ~Charge() {
                budget.left_ -=
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            }
        } charge{*this};
        return wait(remaining());
    }

private:
    std::chrono::milliseconds left_;
};

}  // namespace rarove::db
