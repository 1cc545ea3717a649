// A child process for the cancellation's crash test.
//   receipt_cancel DATA IDCHIT IDGOS   cancels the document as ADMIN (IDGOS -1: a document
//                                      without debit)
// Prints the number of write-side file operations the cancellation took.
#include <cstdlib>
#include <iostream>
#include <string>

#include "collect/receipt_history.h"
#include "db/database.h"
#include "db/file_io.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::filesystem::path data = argv[1];
    const std::int64_t idchit = std::atoll(argv[2]);
    const std::int64_t idgos = std::atoll(argv[3]);
    try {
        rarove::db::Database db(data, data / "work");
        const long before = rarove::db::io::writeOperationCount();
        const auto scope = idgos == -1 ? rarove::collect::HistoryScope::withoutDebit()
                                       : rarove::collect::HistoryScope::ofHousehold(idgos);
        rarove::collect::cancelDocument(db, rarove::app::Role::Admin, scope, idchit);
        std::cout << rarove::db::io::writeOperationCount() - before << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
