// A child process for the engine's crash and concurrency tests.
//   engine_writer unit DATA       one unit of work touching three tables (see below)
//   engine_writer increment DATA K   K units, each reading the largest N and adding N+1
// Prints the number of write-side file operations the work took.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "db/database.h"
#include "db/file_io.h"

using rarove::db::Database;

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    const std::filesystem::path data = argv[2];
    try {
        Database db(data, data / "work");
        const long before = rarove::db::io::writeOperationCount();
        if (mode == "unit") {
            // Changes rows in place, appends rows and deletes a row, in three files.
            db.transaction([&] {
                db.execute("UPDATE Alfa SET SUMA = SUMA + 1000, NUME = ? WHERE ID <= 3",
                           {std::string("schimbat")});
                for (int i = 0; i < 40; ++i)
                    db.execute(
                        "INSERT INTO Beta (ID, SUMA, DATA) VALUES (?, ?, ?)",
                        {std::int64_t{100 + i}, std::int64_t{i * 7}, std::string("2010-06-15")});
                db.execute("DELETE FROM Gama WHERE ID = ?", {std::int64_t{2}});
                db.execute("UPDATE Gama SET NUME = ? WHERE ID = ?",
                           {std::string("ultimul"), std::int64_t{5}});
            });
        } else if (mode == "increment") {
            const int k = argc > 3 ? std::atoi(argv[3]) : 10;
            for (int i = 0; i < k; ++i) {
                db.transaction([&] {
                    auto rs = db.query("SELECT MAX(N) AS M FROM Numar");
                    std::int64_t n = 0;
                    if (!rs.empty() && std::holds_alternative<std::int64_t>(rs.rows[0][0]))
                        n = std::get<std::int64_t>(rs.rows[0][0]);
                    db.execute("INSERT INTO Numar (N, PID) VALUES (?, ?)",
                               {n + 1, std::int64_t{static_cast<std::int64_t>(getpid())}});
                });
            }
        } else if (mode == "transfer") {
            // Each unit moves 1 from table Unu to table Doi: their total never changes.
            const int k = argc > 3 ? std::atoi(argv[3]) : 10;
            for (int i = 0; i < k; ++i) {
                db.transaction([&] {
                    db.execute("UPDATE Unu SET V = V - 1");
                    db.execute("UPDATE Doi SET V = V + 1");
                });
            }
        } else if (mode == "audit") {
            // Reads the total K times; prints how often it was not the expected one.
            const int k = argc > 3 ? std::atoi(argv[3]) : 10;
            const long expected = argc > 4 ? std::atol(argv[4]) : 0;
            int wrong = 0;
            for (int i = 0; i < k; ++i) {
                auto rs = db.query("SELECT (SELECT SUM(V) FROM Unu) + (SELECT SUM(V) FROM Doi)");
                if (rs.rows[0][0] != rarove::db::Value(std::int64_t{expected})) ++wrong;
            }
            std::cout << wrong << "\n";
            return 0;
        } else {
            return 2;
        }
        std::cout << rarove::db::io::writeOperationCount() - before << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
