// A child process for the payment commit's crash test:
//   payment_writer DATA WORK
// computes the account of household 1 on 31.03.2010, pays its building tax, its guard fee
// and its debit in full as cashier CASIER1 and commits the receipt. Prints the number of
// write-side file operations the process made.
#include <iostream>

#include "collect/payment_commit.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/file_io.h"

using namespace rarove;

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    try {
        db::Database db(argv[1], argv[2]);
        db::CounterFile counters(argv[1]);
        auto rs = db.query("SELECT IDGOS, SATUL, ROL, NUMEP, TIP FROM Gospodar WHERE IDGOS = 1");
        reg::Household h;
        h.id = 1;
        h.village = db::toText(rs.rows.at(0)[1]);
        h.rol = db::toText(rs.rows[0][2]);
        h.name = db::toText(rs.rows[0][3]);
        h.type = db::toText(rs.rows[0][4]);
        const collect::Date date{std::chrono::year{2010}, std::chrono::March, std::chrono::day{31}};
        auto account = collect::HouseholdAccount::compute(db, h, date, collect::AccountRules{});
        account.enter(collect::Grid::Taxes, 0, account.taxes.at(0).DEPLATA);
        account.enter(collect::Grid::Fees, 0, account.fees.at(0).DEPLATA);
        account.enter(collect::Grid::Debits, 0, account.debits.at(0).DEPLATA);
        const app::CurrentUser user{"CASIER1", "", app::Role::Casier, "BV 123456"};
        auto posting = collect::postPayment(db, counters, account, user.name);
        const auto confirmation = collect::openConfirmation(posting, account);
        collect::commitPosting(db, counters, account, posting, confirmation, user);
        std::cout << db::io::writeOperationCount() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
