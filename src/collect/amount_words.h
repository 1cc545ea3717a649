// Amounts in Romanian words, as written on the payment notices and the debit confirmations.
#pragma once

#include <string>
#include <string_view>

namespace rarove::collect {

// The Romanian words of the whole part of an amount written with the program's separators
// ("," for thousands, "." for decimals), lower case and without spaces: "1,234.56" gives
// "unamiidouasutetreizecisipatru". The fraction is not spelled. An empty text reads "0"
// ("zero"). Blanks around the amount are ignored.
//
// Throws std::invalid_argument when the whole part holds anything but digits (a sign
// included), and std::out_of_range when it has more than twelve significant digits: the
// group words stop at "miliarde", so larger amounts cannot be spelled.
std::string SumaInLitere(std::string_view amountText);

// An amount split into lei and bani the way the words are built: thousands separators
// removed, an empty text read as "0", a leading decimal separator read as "0."; the bani
// are the first two digits after the decimal separator, padded on the right with "0"
// ("0" when there is no decimal separator).
struct AmountParts {
    std::string lei;
    std::string bani;
};
AmountParts splitAmount(std::string_view amountText);

// The amount in words of the shared helpers: splits the amount into lei and bani and spells
// them with SumaInLitere, which spells the lei only, so the result is the same text
// SumaInLitere gives for the whole amount.
std::string amountInWords(std::string_view amountText);

}  // namespace rarove::collect
