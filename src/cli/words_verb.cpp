// rarove-cli words AMOUNT: prints the amount in Romanian words, as on the documents.
#include <ostream>

#include "cli/verbs.h"
#include "collect/amount_words.h"

namespace rarove::cli {
namespace {

int runWords(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError("expected exactly one amount");
    *ctx.out << collect::SumaInLitere(ctx.args[0]) << "\n";
    return 0;
}

const Registration registration("words", "words AMOUNT  (amount in Romanian words)", runWords);

}  // namespace
}  // namespace rarove::cli
