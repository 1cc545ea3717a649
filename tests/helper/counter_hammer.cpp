// Child program of the counter tests.
//
//   counter_hammer allocate <folder> <section> <key> <count> [<wait-ms>]
//       allocates <count> values and prints each on its own line;
//   counter_hammer hold <folder> <ms> [<user>]
//       takes the counter file's lock (as the program user <user>), prints "held", keeps
//       it <ms> and exits.
//
// Exit status: 0 done, 2 wrong arguments, 3 LockedError, 4 any other error (the
// message on standard error).
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "db/counters.h"
#include "db/errors.h"
#include "db/lock_file.h"

int main(int argc, char** argv) {
    using namespace rarove::db;
    std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "allocate" && (argc == 6 || argc == 7)) {
            CounterFile counters(argv[2]);
            if (argc == 7) counters.setLockWait(std::chrono::milliseconds(std::stol(argv[6])));
            long count = std::stol(argv[5]);
            std::string out;
            for (long i = 0; i < count; ++i) {
                out += counters.allocate(argv[3], argv[4]) + "\n";
                // A short pause between allocations, as a clerk's workstation has, lets the
                // other processes take turns instead of one running through all its values.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            std::fwrite(out.data(), 1, out.size(), stdout);
            return 0;
        }
        if (mode == "hold" && (argc == 4 || argc == 5)) {
            if (argc == 5) setLockHolderUser(argv[4]);
            CounterFile counters(argv[2]);
            long ms = std::stol(argv[3]);
            counters.update([&](IniFile&) {
                std::puts("held");
                std::fflush(stdout);
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            });
            return 0;
        }
    } catch (const LockedError& e) {
        std::cerr << e.what() << "\n";
        return 3;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 4;
    }
    std::cerr << "usage: counter_hammer allocate <folder> <section> <key> <count> [<wait-ms>]\n"
                 "       counter_hammer hold <folder> <ms> [<user>]\n";
    return 2;
}
